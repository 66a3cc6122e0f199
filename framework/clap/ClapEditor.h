// A plug-in's editor inside a CLAP host's X11 window. The editor shows the processing instance's
// own parameters (their values are atomic); an edit on the panel is applied to the instance at
// once and queued for the host as a parameter gesture (begin, values, end), the host being asked
// to flush; a gesture still open when the window goes is ended then. Changes from the host reach
// the controls through the delegate's handoff. Scale: the host's set_scale when given, else the X
// server's DPI; sizes are in the window's device pixels.
//
// Threads: the host's main thread for everything but SendParameterValueFromDelegate and
// OnRestoreState, which any thread may call. No thread or event loop of our own: the host's timer
// drives Idle.
#pragma once

#include <optional>
#include <vector>

#include "clap/host.h"
#include "clap/ext/params.h"
#include "framework/IGEditorDelegate.h"
#include "framework/clap/ClapGestureQueue.h"

class IPlugAPIBase;
class X11Window;

class ClapEditor final : public IGEditorDelegate {
 public:
  ClapEditor(IPlugAPIBase& plug, ClapGestureQueue& edits, const clap_host_t* host,
             const clap_host_params_t* hostParams);
  ~ClapEditor() override;
  ClapEditor(const ClapEditor&) = delete;
  ClapEditor& operator=(const ClapEditor&) = delete;

  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const override;
  int NParams() const override;
  const Config& GetConfig() const override;

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalized) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // Opens the panel inside the X window `parent`; false when it cannot be shown there.
  bool Open(unsigned long parent);
  // Closes the window and ends the gestures still open.
  void Close();
  bool IsOpen() const { return GetUI() != nullptr; }
  // One round of the window's work (events, a redraw when due); false once it has been closed.
  bool Idle();
  // The host's scale (0.25 to 8), applied now when open and at every opening.
  bool SetHostScale(double scale);
  // The open panel's size in the host's pixels; when closed, the size it will open at, given the
  // configured size and draw scale.
  void Size(float defaultDrawScale, uint32_t& width, uint32_t& height) const;

 private:
  X11Window* Window() const;
  void Queue(const ClapEdit& edit);

  IPlugAPIBase& mPlug;
  ClapGestureQueue& mEdits;
  const clap_host_t* mHost;
  const clap_host_params_t* mHostParams;
  std::optional<float> mHostScale;
  std::vector<int> mOpenGestures;  // parameters whose gesture began and has not ended
};
