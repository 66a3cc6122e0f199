// The plug-in's view: the controller's editor in a window inside the host's (an X11 window id on
// Linux), sized in the host's pixels at the host's content scale (or the screen's), its events and
// redraws driven by a timer on the host's run loop (which the frame gives), and its own size
// changes told to the frame.
//
// Threads: the host's user-interface thread only.
#pragma once

#include "framework/vst3/Vst3Unknown.h"

namespace vst3 {

class Controller;

class View final : public Unknown {
 public:
  // Ticks of the run loop's timer: events and the editor's redraws at up to 60 frames a second.
  static constexpr uint64_t kTimerMs = 16;

  explicit View(Controller& controller);
  ~View() override;

  v3_result IsPlatformTypeSupported(const char* type) const;
  v3_result Attached(void* parent, const char* type);
  v3_result Removed();
  v3_result GetSize(v3_view_rect* rect) const;
  v3_result OnSize(const v3_view_rect* rect);
  v3_result SetFrame(v3_plugin_frame** frame);
  v3_result CheckSizeConstraint(v3_view_rect* rect) const;
  v3_result SetContentScale(float factor);
  void OnTimer();

  v3_plugin_view** Handle() { return reinterpret_cast<v3_plugin_view**>(&mView); }
  // The controller ends: the view forgets it and shows nothing more.
  void Detach();

 protected:
  void* FacetFor(const v3_tuid iid) override;

 private:
  // Tells the frame the editor's size when it differs from what it was last told.
  void ReportSize();
  void StopTimer();

  Controller* mController;
  Facet mView;
  Facet mScale;
  Facet mTimer;
  v3_plugin_frame** mFrame = nullptr;
  v3_run_loop** mRunLoop = nullptr;
  float mHostScale = 0.0f;  // 0: the screen's
  bool mOpen = false;
  int mReportedWidth = 0;
  int mReportedHeight = 0;
};

}  // namespace vst3
