/*
 * Connects the editor's controls to the parameters and to the CLAP host. A control move sets the
 * parameter and is queued as an edit, framed by gesture begin and end events; Queue then asks the
 * host for a flush. The list of open gestures keeps begins and ends paired, and Close empties it.
 * A host scale may arrive before or after Open, so it is stored as well as applied to a window
 * that exists.
 */
#include "framework/clap/ClapEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "clap/events.h"
#include "framework/IPlugAPIBase.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/X11Window.h"

ClapEditor::ClapEditor(IPlugAPIBase& plug, ClapGestureQueue& edits, const clap_host_t* host,
                       const clap_host_params_t* hostParams)
    : mPlug(plug), mEdits(edits), mHost(host), mHostParams(hostParams) {
  // One slot per parameter is enough, since a gesture already open is not added again.
  mOpenGestures.reserve(static_cast<size_t>(plug.NParams()));
}

// The plug-in is being destroyed: the host is not called back from inside its destroy.
ClapEditor::~ClapEditor() {
  // Must precede Close, which queues the outstanding gesture ends: they are still pushed, but
  // Queue then skips the flush request.
  mHostParams = nullptr;
  Close();
}

IParam* ClapEditor::GetParam(int paramIdx) {
  return mPlug.GetParam(paramIdx);
}

const IParam* ClapEditor::GetParam(int paramIdx) const {
  return static_cast<const IPlugAPIBase&>(mPlug).GetParam(paramIdx);
}

int ClapEditor::NParams() const {
  return mPlug.NParams();
}

const Config& ClapEditor::GetConfig() const {
  return mPlug.GetConfig();
}

void ClapEditor::Queue(const ClapEdit& edit) {
  // Pushed before the request, so the edit is already waiting if the host flushes at once.
  mEdits.Push(edit);
  if (mHostParams && mHostParams->request_flush) mHostParams->request_flush(mHost);
}

void ClapEditor::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  if (!GetParam(paramIdx)) return;
  if (std::find(mOpenGestures.begin(), mOpenGestures.end(), paramIdx) != mOpenGestures.end())
    return;
  mOpenGestures.push_back(paramIdx);
  Queue({CLAP_EVENT_PARAM_GESTURE_BEGIN, static_cast<uint32_t>(paramIdx), 0.0});
}

void ClapEditor::SendParameterValueFromUI(int paramIdx, double normalized) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  mPlug.SetParameterValue(paramIdx, normalized, kUI);
  // Read after the set, so the host gets the value the parameter now holds, not the normalized
  // position.
  Queue({CLAP_EVENT_PARAM_VALUE, static_cast<uint32_t>(paramIdx), param->Value()});
}

void ClapEditor::EndInformHostOfParamChangeFromUI(int paramIdx) {
  const auto open = std::find(mOpenGestures.begin(), mOpenGestures.end(), paramIdx);
  if (open == mOpenGestures.end()) return;
  mOpenGestures.erase(open);
  Queue({CLAP_EVENT_PARAM_GESTURE_END, static_cast<uint32_t>(paramIdx), 0.0});
}

X11Window* ClapEditor::Window() const {
  return GetUI() ? dynamic_cast<X11Window*>(GetUI()->GetPlatform()) : nullptr;
}

bool ClapEditor::Open(unsigned long parent) {
  if (IsOpen() || parent == 0) return false;
  if (!OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)))) return false;
  // A scale given before the window existed was only stored; it takes effect here.
  if (mHostScale) {
    if (X11Window* window = Window()) window->SetHostScreenScale(*mHostScale);
    GetUI()->SetScreenScale(*mHostScale);
    OnEditorResized({GetUI()->Width(), GetUI()->Height(), GetUI()->GetDrawScale()});
  }
  return true;
}

// A knob held when the window goes is let go: the host hears the end of every gesture it was told
// began, so that none stays grabbed in its automation.
void ClapEditor::Close() {
  // The loop below ends because each call erases the entry it was given.
  if (IsOpen()) CloseWindow();
  while (!mOpenGestures.empty()) EndInformHostOfParamChangeFromUI(mOpenGestures.back());
}

bool ClapEditor::Idle() {
  X11Window* window = Window();
  if (!window) return false;
  // A false result from the window closes the editor here, which also ends held gestures.
  if (window->Idle()) return true;
  Close();
  return false;
}

bool ClapEditor::SetHostScale(double scale) {
  // The finite test is needed for NaN, which would pass both comparisons; 0.25 and 8.0 themselves
  // are accepted.
  if (!std::isfinite(scale) || scale < 0.25 || scale > 8.0) return false;
  mHostScale = static_cast<float>(scale);
  if (IGraphics* graphics = GetUI()) {
    if (X11Window* window = Window()) window->SetHostScreenScale(*mHostScale);
    graphics->SetScreenScale(*mHostScale);
    OnEditorResized({graphics->Width(), graphics->Height(), graphics->GetDrawScale()});
  }
  return true;
}

void ClapEditor::Size(float defaultDrawScale, uint32_t& width, uint32_t& height) const {
  if (const IGraphics* graphics = GetUI()) {
    const X11Window* window = Window();
    width = static_cast<uint32_t>(window ? window->InHostPixels(graphics->DeviceWidth())
                                         : graphics->DeviceWidth());
    height = static_cast<uint32_t>(window ? window->InHostPixels(graphics->DeviceHeight())
                                          : graphics->DeviceHeight());
    return;
  }
  const EditorState remembered = RememberedEditorState();
  const float draw = remembered.IsSet() ? remembered.scale : defaultDrawScale;
  const float screen = mHostScale.value_or(1.0f);
  const Config& config = GetConfig();
  // As the graphics context measures its window: whole pixels at the draw scale, then the screen.
  const auto device = [&](int size) {
    // Truncates after each factor: size 101 at draw scale 1.5 gives 151, and at screen scale 1.5
    // then 226, where a single truncation at the end would give 227.
    const auto window = static_cast<int>(static_cast<float>(size) * draw);
    return static_cast<uint32_t>(static_cast<float>(window) * screen);
  };
  width = device(config.plugWidth);
  height = device(config.plugHeight);
}
