/*
 * Gives the host three interfaces on one view object and turns their C calls into methods of View.
 * Attached opens the editor window and registers a timer on the frame's run loop, so the frame has
 * to be set before it for ticks to arrive. Each tick lets the window handle its events and then
 * compares the editor's size with the last one reported. Removed undoes this, and both the
 * destructor and Detach go through it.
 */
#include "framework/vst3/Vst3View.h"

#include <cmath>

#include "framework/vst3/Vst3Controller.h"
#include "framework/vst3/Vst3ViewWindow.h"

namespace vst3 {

namespace {

View& Self(void* self) {
  return OwnerOf<View>(self);
}

v3_result V3_API IsPlatformTypeSupported(void* self, const char* type) {
  return Self(self).IsPlatformTypeSupported(type);
}
v3_result V3_API Attached(void* self, void* parent, const char* type) {
  return Self(self).Attached(parent, type);
}
v3_result V3_API Removed(void* self) {
  return Self(self).Removed();
}
// Keys and the wheel reach the panel through its own window.
v3_result V3_API OnWheel(void* /*self*/, float /*distance*/) {
  return V3_FALSE;
}
v3_result V3_API OnKey(void* /*self*/, int16_t /*c*/, int16_t /*code*/, int16_t /*mods*/) {
  return V3_FALSE;
}
v3_result V3_API GetSize(void* self, v3_view_rect* rect) {
  return Self(self).GetSize(rect);
}
v3_result V3_API OnSize(void* self, v3_view_rect* rect) {
  return Self(self).OnSize(rect);
}
v3_result V3_API OnFocus(void* /*self*/, v3_bool /*state*/) {
  return V3_OK;
}
v3_result V3_API SetFrame(void* self, v3_plugin_frame** frame) {
  return Self(self).SetFrame(frame);
}
// The panel sizes itself (its corner); the host does not drag it.
v3_result V3_API CanResize(void* /*self*/) {
  return V3_FALSE;
}
v3_result V3_API CheckSizeConstraint(void* self, v3_view_rect* rect) {
  return Self(self).CheckSizeConstraint(rect);
}
v3_result V3_API SetContentScaleFactor(void* self, float factor) {
  return Self(self).SetContentScale(factor);
}
void V3_API OnTimer(void* self) {
  Self(self).OnTimer();
}

// The order is that of the interface's function table. OnKey stands twice because key down and key
// up are separate entries with the same answer.
const v3_plugin_view_cpp kViewTable{
    kUnknownTable,
    {IsPlatformTypeSupported, Attached, Removed, OnWheel, OnKey, OnKey, GetSize, OnSize, OnFocus,
     SetFrame, CanResize, CheckSizeConstraint}};
const v3_plugin_view_content_scale_cpp kScaleTable{kUnknownTable, {SetContentScaleFactor}};
const v3_timer_handler_cpp kTimerTable{kUnknownTable, {OnTimer}};

}  // namespace

View::View(Controller& controller)
    : mController(&controller),
      mView{&kViewTable, this},
      mScale{&kScaleTable, this},
      mTimer{&kTimerTable, this} {
  mController->Ref();  // the controller lives as long as its view
}

// Removed runs first because closing the window needs the controller, which the Unref below may
// delete.
View::~View() {
  Removed();
  if (mController) {
    mController->ViewGone(this);
    mController->Unref();
  }
}

// Closes the window while the pointer is still set. Afterwards the null pointer makes Attached,
// GetSize and OnTimer return early.
void View::Detach() {
  Removed();
  mController = nullptr;
}

// Returns the address of the facet, not of the view, because OwnerOf reads the owner from it when
// the host calls back.
void* View::FacetFor(const v3_tuid iid) {
  if (SameId(iid, v3_funknown_iid) || SameId(iid, v3_plugin_view_iid)) return &mView;
  if (SameId(iid, v3_plugin_view_content_scale_iid)) return &mScale;
  if (SameId(iid, v3_timer_handler_iid)) return &mTimer;
  return nullptr;
}

v3_result View::IsPlatformTypeSupported(const char* type) const {
  return type && SupportsPlatformType(type) ? V3_TRUE : V3_FALSE;
}

v3_result View::Attached(void* parent, const char* type) {
  if (!mController || mOpen) return V3_FALSE;
  if (!parent || !type || !SupportsPlatformType(type)) return V3_INVALID_ARG;
  if (!OpenViewWindow(*mController, parent, mHostScale)) return V3_FALSE;
  mOpen = true;
  // Events and redraws come from the host's run loop, which the frame offers.
  if (mFrame && !mRunLoop) {
    v3_run_loop** loop = nullptr;
    if (v3_cpp_obj_query_interface(mFrame, v3_run_loop_iid, &loop) == V3_OK && loop)
      mRunLoop = loop;
  }
  if (mRunLoop) {
    auto** timer = reinterpret_cast<v3_timer_handler**>(&mTimer);
    // When registration fails the reference is given back at once, so a set mRunLoop always means
    // a registered timer that StopTimer has to remove. The view stays open without ticks.
    if (v3_cpp_obj(mRunLoop)->register_timer(mRunLoop, timer, kTimerMs) != V3_OK) {
      v3_cpp_obj_unref(mRunLoop);
      mRunLoop = nullptr;
    }
  }
  // Forgets the size told during an earlier attachment, so the frame hears the size again even if
  // it is unchanged.
  mReportedWidth = 0;
  mReportedHeight = 0;
  ReportSize();
  return V3_OK;
}

void View::StopTimer() {
  if (!mRunLoop) return;
  v3_cpp_obj(mRunLoop)->unregister_timer(mRunLoop, reinterpret_cast<v3_timer_handler**>(&mTimer));
  v3_cpp_obj_unref(mRunLoop);
  mRunLoop = nullptr;
}

// May be called repeatedly: the timer and the window are each released once. The timer stops
// first, so no tick reaches a closing window.
v3_result View::Removed() {
  StopTimer();
  if (!mOpen) return V3_OK;
  mOpen = false;
  if (mController) {
    mController->CloseWindow();
    mController->EndOpenGestures();
  }
  return V3_OK;
}

v3_result View::GetSize(v3_view_rect* rect) const {
  if (!rect) return V3_INVALID_ARG;
  if (!mController) return V3_FALSE;
  const PixelSize size = ViewWindowSize(*mController, mHostScale);
  *rect = {0, 0, size.width, size.height};
  return V3_OK;
}

v3_result View::OnSize(const v3_view_rect* rect) {
  return rect ? V3_OK : V3_INVALID_ARG;
}

v3_result View::SetFrame(v3_plugin_frame** frame) {
  // The run loop came from the old frame, so its timer and reference go before the frame is
  // replaced.
  if (frame != mFrame) StopTimer();
  mFrame = frame;  // the host's, kept as long as it says (no reference, as the format asks)
  return V3_OK;
}

v3_result View::CheckSizeConstraint(v3_view_rect* rect) const {
  if (!rect) return V3_INVALID_ARG;
  // Overwrites whatever size the host proposes with the editor's current one.
  return GetSize(rect);
}

v3_result View::SetContentScale(float factor) {
  if (!std::isfinite(factor) || factor <= 0.0f) return V3_INVALID_ARG;
  // Kept even while closed, since Attached and GetSize use it later.
  mHostScale = factor;
  if (mOpen && mController) {
    SetViewWindowScale(*mController, factor);
    ReportSize();
  }
  return V3_OK;
}

void View::OnTimer() {
  if (!mOpen || !mController) return;
  IdleViewWindow(*mController);
  ReportSize();
}

void View::ReportSize() {
  if (!mController) return;
  const PixelSize size = ViewWindowSize(*mController, mHostScale);
  if (size.width == mReportedWidth && size.height == mReportedHeight) return;
  // Stored before the call to the frame, so a nested report of the same size ends at the
  // comparison above. After 800 x 600 was told, a tick with 800 x 600 does nothing, while 1200 x
  // 900 calls resize_view once.
  mReportedWidth = size.width;
  mReportedHeight = size.height;
  if (!mFrame) return;
  v3_view_rect rect{0, 0, size.width, size.height};
  v3_cpp_obj(mFrame)->resize_view(mFrame, Handle(), &rect);
}

}  // namespace vst3
