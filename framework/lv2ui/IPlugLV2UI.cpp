/*
 * Runs a plug-in's panel inside an LV2 host, with a plug-in instance as the model of the parameter
 * values. The C callbacks at the end turn the host's handle back into an IPlugLV2UI and forward
 * each call. Values from the host go from PortEvent into the model and on to the controls; values
 * from the panel go into the model and then out through mWrite, framed by touch calls. Open, Idle
 * and Close carry the window through its life, and mClosed tells a window the user closed from one
 * that is not shown.
 */
#include "framework/lv2ui/IPlugLV2UI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "framework/IPlugAPIBase.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/X11Window.h"
#include "framework/lv2/LV2Options.h"

std::unique_ptr<IPlugLV2UI> IPlugLV2UI::Create(const LV2UIDescription& description,
                                               LV2UI_Write_Function write,
                                               LV2UI_Controller controller,
                                               const LV2_Feature* const* features,
                                               LV2UI_Widget* widget) {
  try {
    LV2PlugInstance model = description.model();
    if (!model.plug) return nullptr;
    std::unique_ptr<IPlugLV2UI> ui(
        new IPlugLV2UI(description, std::move(model), write, controller));
    // The features are read before Open, which already uses the host's scale and its resize
    // function.
    ui->mHostResize = static_cast<const LV2UI_Resize*>(FindLV2Feature(features, LV2_UI__resize));
    ui->mTouch = static_cast<const LV2UI_Touch*>(FindLV2Feature(features, LV2_UI__touch));
    ui->mHostScale = ReadLV2HostOptions(features).scaleFactor;
    void* parent = const_cast<void*>(FindLV2Feature(features, LV2_UI__parent));
    // Cleared first, so that the host finds no window id when there is no parent or when opening
    // fails.
    if (widget) *widget = nullptr;
    // Without a parent the window waits for the host's show().
    if (parent) {
      void* handle = ui->Open(parent);
      if (!handle) return nullptr;
      if (widget) *widget = handle;
    }
    return ui;
  } catch (const std::exception&) {
    return nullptr;  // nothing may cross into the host
  }
}

IPlugLV2UI::IPlugLV2UI(const LV2UIDescription& description, LV2PlugInstance model,
                       LV2UI_Write_Function write, LV2UI_Controller controller)
    : mModel(std::move(model)), mWrite(write), mController(controller) {
  description.attachEditor(*this);
}

IPlugLV2UI::~IPlugLV2UI() {
  Close();
}

// A knob held when the window goes is let go: the host hears the end of every gesture it was
// told began, so that none stays grabbed in its automation.
void IPlugLV2UI::Close() {
  // The loop ends because each call removes its parameter from the list. That relies on gestures
  // being listed only after the same checks that the ending call makes.
  CloseWindow();
  while (!mOpenGestures.empty()) EndInformHostOfParamChangeFromUI(mOpenGestures.back());
}

IParam* IPlugLV2UI::GetParam(int paramIdx) {
  return mModel.plug->GetParam(paramIdx);
}

const IParam* IPlugLV2UI::GetParam(int paramIdx) const {
  return static_cast<const IPlugAPIBase&>(*mModel.plug).GetParam(paramIdx);
}

int IPlugLV2UI::NParams() const {
  return mModel.plug->NParams();
}

const Config& IPlugLV2UI::GetConfig() const {
  return mModel.plug->GetConfig();
}

void* IPlugLV2UI::Open(void* parent) {
  void* handle = OpenWindow(parent);
  if (!handle) return nullptr;
  // The scale needs an existing window and graphics, so it comes after OpenWindow, and before
  // ReportSize so that the first size the host hears already includes it.
  if (mHostScale) {
    if (X11Window* window = Window()) window->SetHostScreenScale(*mHostScale);
    GetUI()->SetScreenScale(*mHostScale);
    OnEditorResized({GetUI()->Width(), GetUI()->Height(), GetUI()->GetDrawScale()});
  }
  // A window opened again after the user closed an earlier one makes Idle answer 0 again.
  mClosed = false;
  ReportSize();
  return handle;
}

// Null while no panel is open, and also when the platform window is not an X11Window; callers then
// work in plain device pixels.
X11Window* IPlugLV2UI::Window() const {
  return GetUI() ? dynamic_cast<X11Window*>(GetUI()->GetPlatform()) : nullptr;
}

// Tells the host the size the panel wants, once per change.
void IPlugLV2UI::ReportSize() {
  IGraphics* graphics = GetUI();
  if (!graphics || !mHostResize || !mHostResize->ui_resize) return;
  const X11Window* window = Window();
  const int width =
      window ? window->InHostPixels(graphics->DeviceWidth()) : graphics->DeviceWidth();
  const int height =
      window ? window->InHostPixels(graphics->DeviceHeight()) : graphics->DeviceHeight();
  if (width == mReportedWidth && height == mReportedHeight) return;
  // Stored before the call, so that a host which runs the idle callback from inside ui_resize
  // finds nothing new to report. Both start at 0, so the first real size is always sent.
  mReportedWidth = width;
  mReportedHeight = height;
  mHostResize->ui_resize(mHostResize->handle, width, height);
}

void IPlugLV2UI::BeginInformHostOfParamChangeFromUI(int paramIdx) {
  if (!mTouch || !mTouch->touch || !GetParam(paramIdx)) return;
  // A repeated begin is listed once, though the host is still told of it. Without a usable touch
  // feature nothing is listed, and so nothing is left to end.
  if (std::find(mOpenGestures.begin(), mOpenGestures.end(), paramIdx) == mOpenGestures.end())
    mOpenGestures.push_back(paramIdx);
  mTouch->touch(mTouch->handle, static_cast<uint32_t>(paramIdx), true);
}

void IPlugLV2UI::EndInformHostOfParamChangeFromUI(int paramIdx) {
  if (!mTouch || !mTouch->touch || !GetParam(paramIdx)) return;
  std::erase(mOpenGestures, paramIdx);
  mTouch->touch(mTouch->handle, static_cast<uint32_t>(paramIdx), false);
}

void IPlugLV2UI::SendParameterValueFromUI(int paramIdx, double normalized) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // The parameter is set first and its value read back, so the host gets what the model holds, in
  // the parameter's units and not the 0 to 1 of the control. Format 0 means a plain float.
  param->SetNormalized(normalized);
  const auto value = static_cast<float>(param->Value());
  if (mWrite) mWrite(mController, static_cast<uint32_t>(paramIdx), sizeof value, 0, &value);
}

void IPlugLV2UI::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  // Parameters occupy the first port indices, so a port at or above NParams() is an audio port or
  // one of the plug-in's other controls and has no knob here.
  if (format != 0 || size != sizeof(float) || !buffer || port >= static_cast<uint32_t>(NParams()))
    return;
  float value = 0.0f;
  // Copied bytewise because the host's buffer is untyped and need not be aligned for a float.
  std::memcpy(&value, buffer, sizeof value);
  if (!std::isfinite(value)) return;
  IParam* param = GetParam(static_cast<int>(port));
  param->Set(static_cast<double>(value));
  // The controls get the normalized value read back from the parameter, so they show what the
  // model holds after Set.
  SendParameterValueFromDelegate(static_cast<int>(port), param->GetNormalized());
}

int IPlugLV2UI::Idle() {
  X11Window* window = Window();
  // Without a window the answer depends on why: 0 when it was never shown or the host hid it, 1
  // when the user closed it.
  if (!window) return mClosed ? 1 : 0;
  if (!window->Idle()) {
    // Close also ends a gesture that was under way. mClosed then keeps later idle calls at 1 until
    // Open clears it.
    Close();
    mClosed = true;
    return 1;
  }
  ReportSize();
  return 0;
}

int IPlugLV2UI::Show() {
  if (!GetUI() && !Open(nullptr)) return 1;
  return 0;
}

int IPlugLV2UI::Hide() {
  Close();
  return 0;
}

int IPlugLV2UI::HostResize(int width, int height) {
  IGraphics* graphics = GetUI();
  if (!graphics || width <= 0 || height <= 0) return 1;
  // In the host's pixels (see X11Window).
  if (const X11Window* window = Window()) {
    // Brings the host's size into device pixels, the unit of the comparison and the zoom below;
    // ReportSize converts the other way.
    width *= window->HostUnitScale();
    height *= window->HostUnitScale();
  }
  // The size we asked for ourselves needs no zoom.
  if (width == graphics->DeviceWidth() && height == graphics->DeviceHeight()) return 0;
  const float screen = graphics->GetScreenScale();
  // The smaller ratio wins, so the whole panel fits. An 800 by 600 panel at screen scale 1 given
  // 1200 by 600 has ratios 1.5 and 1.0 and is drawn at 1.0.
  const float scale = std::min(static_cast<float>(width) / (graphics->Width() * screen),
                               static_cast<float>(height) / (graphics->Height() * screen));
  graphics->Resize(graphics->Width(), graphics->Height(), scale);
  OnEditorResized({graphics->Width(), graphics->Height(), graphics->GetDrawScale()});
  return 0;
}

namespace {

IPlugLV2UI* Ui(LV2UI_Handle handle) {
  return static_cast<IPlugLV2UI*>(handle);
}

LV2UI_Handle InstantiateCallback(const LV2UI_Descriptor* descriptor, const char* /*pluginUri*/,
                                 const char* /*bundlePath*/, LV2UI_Write_Function write,
                                 LV2UI_Controller controller, LV2UI_Widget* widget,
                                 const LV2_Feature* const* features) {
  // The LV2 descriptor is the first member of ours.
  const auto* ours = reinterpret_cast<const IPlugLV2UIDescriptor*>(descriptor);
  // Ownership passes to the host as a raw handle until CleanupCallback deletes it. A failed
  // creation becomes a null handle.
  return IPlugLV2UI::Create(*ours->description, write, controller, features, widget).release();
}

void CleanupCallback(LV2UI_Handle handle) {
  delete Ui(handle);
}

void PortEventCallback(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
                       const void* buffer) {
  Ui(handle)->PortEvent(port, size, format, buffer);
}

int IdleCallback(LV2UI_Handle handle) {
  return Ui(handle)->Idle();
}

int ShowCallback(LV2UI_Handle handle) {
  return Ui(handle)->Show();
}

int HideCallback(LV2UI_Handle handle) {
  return Ui(handle)->Hide();
}

// A host that passes the struct's own handle (null) instead of the UI's is refused.
int ResizeCallback(LV2UI_Feature_Handle handle, int width, int height) {
  return handle ? Ui(handle)->HostResize(width, height) : 1;
}

const LV2UI_Idle_Interface kIdle{IdleCallback};
const LV2UI_Show_Interface kShow{ShowCallback, HideCallback};
const LV2UI_Resize kResize{nullptr, ResizeCallback};

// The returned tables are constants with static storage, so the host may keep the pointers. An
// unknown URI gets null.
const void* ExtensionDataCallback(const char* uri) {
  if (!uri) return nullptr;
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdle;
  if (std::strcmp(uri, LV2_UI__showInterface) == 0) return &kShow;
  if (std::strcmp(uri, LV2_UI__resize) == 0) return &kResize;
  return nullptr;
}

}  // namespace

IPlugLV2UIDescriptor MakeLV2UIDescriptor(const LV2UIDescription& description) {
  return {{description.uri, InstantiateCallback, CleanupCallback, PortEventCallback,
           ExtensionDataCallback},
          &description};
}
