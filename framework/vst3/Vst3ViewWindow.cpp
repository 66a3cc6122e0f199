// The X11 form: the editor in an X11Window inside the host's window id.
#include "framework/vst3/Vst3ViewWindow.h"

#include <cstring>

#include "framework/IGEditorDelegate.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/X11Window.h"
#include "framework/vst3/Vst3Api.h"

namespace vst3 {

namespace {

X11Window* WindowOf(const IGEditorDelegate& delegate) {
  IGraphics* graphics = delegate.GetUI();
  return graphics ? dynamic_cast<X11Window*>(graphics->GetPlatform()) : nullptr;
}

}  // namespace

bool SupportsPlatformType(const char* type) {
  return std::strcmp(type, V3_VIEW_PLATFORM_TYPE_X11) == 0;
}

void* OpenViewWindow(IGEditorDelegate& delegate, void* parent, float hostScale) {
  // The host gives the window id itself, not a pointer to one.
  void* handle = delegate.OpenWindow(parent);
  if (handle && hostScale > 0.0f) SetViewWindowScale(delegate, hostScale);
  return handle;
}

void SetViewWindowScale(IGEditorDelegate& delegate, float hostScale) {
  IGraphics* graphics = delegate.GetUI();
  if (!graphics) return;
  if (X11Window* window = WindowOf(delegate)) window->SetHostScreenScale(hostScale);
  graphics->SetScreenScale(hostScale);
  delegate.OnEditorResized({graphics->Width(), graphics->Height(), graphics->GetDrawScale()});
}

void IdleViewWindow(IGEditorDelegate& delegate) {
  if (X11Window* window = WindowOf(delegate)) window->Idle();
}

PixelSize ViewWindowSize(const IGEditorDelegate& delegate, float hostScale) {
  if (IGraphics* graphics = delegate.GetUI()) {
    const X11Window* window = WindowOf(delegate);
    const int width = graphics->DeviceWidth();
    const int height = graphics->DeviceHeight();
    return window ? PixelSize{window->InHostPixels(width), window->InHostPixels(height)}
                  : PixelSize{width, height};
  }
  IGEditorDelegate::EditorState state = delegate.CurrentEditorState();
  const Config& config = delegate.GetConfig();
  if (!state.IsSet()) state = {config.plugWidth, config.plugHeight, 1.0f};
  // As the editor will count: the window at its draw scale, then times the screen's.
  const float screen = hostScale > 0.0f ? hostScale : 1.0f;
  auto device = [&](int size) {
    const int window = static_cast<int>(static_cast<float>(size) * state.scale);
    return static_cast<int>(static_cast<float>(window) * screen);
  };
  return {device(state.width), device(state.height)};
}

}  // namespace vst3
