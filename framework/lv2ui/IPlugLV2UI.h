// A plug-in's editor as an LV2 X11 UI: the same panel as everywhere, in a window inside the
// host's (ui:parent) or, for hosts that use ui:showInterface, a window of its own.
//
// The UI holds an instance of the plug-in that never processes: its parameters mirror the host's
// control ports. Knob moves are sent to the host with its write function (values in the
// parameters' units, as the ports take them) between the begin and end of a gesture (ui:touch);
// a gesture still open when the window closes or the UI goes is ended then. Port events from the
// host move the controls, except one the user holds. Size: the UI asks the host for its size
// (ui:resize) whenever it changes, and follows a size the host sets by zooming the panel. Scale:
// the host's ui:scaleFactor when given, else the X server's DPI.
//
// Threads: everything runs on the host's UI thread, from its calls (instantiate, port events,
// idle, show/hide, cleanup); there is no thread or event loop of our own.
#pragma once

#include <lv2/ui/ui.h>

#include <memory>
#include <optional>
#include <vector>

#include "framework/IGEditorDelegate.h"
#include "framework/lv2/IPlugLV2.h"

class X11Window;

struct LV2UIDescription {
  const char* uri;
  LV2PlugFactory model;                        // the plug-in whose parameters the UI mirrors
  void (*attachEditor)(IGEditorDelegate& ui);  // registers the editor on the UI
};

class IPlugLV2UI final : public IGEditorDelegate {
 public:
  // A new UI, its window already inside the host's parent when one is given (*widget is then the
  // window's id); nullptr when it cannot be made.
  static std::unique_ptr<IPlugLV2UI> Create(const LV2UIDescription& description,
                                            LV2UI_Write_Function write, LV2UI_Controller controller,
                                            const LV2_Feature* const* features,
                                            LV2UI_Widget* widget);
  ~IPlugLV2UI() override;

  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const override;
  int NParams() const override;
  const Config& GetConfig() const override;

  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalized) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

  // A control port's value from the host (format 0: one float).
  void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
  // The host's idle call: 0 while the UI is open, 1 once its window has been closed.
  int Idle();
  // ui:showInterface: a window of its own appears or goes.
  int Show();
  int Hide();
  // ui:resize from the host's side: the panel zooms to fit the size it is given.
  int HostResize(int width, int height);

 private:
  IPlugLV2UI(const LV2UIDescription& description, LV2PlugInstance model, LV2UI_Write_Function write,
             LV2UI_Controller controller);
  void* Open(void* parent);
  X11Window* Window() const;
  void ReportSize();
  // Closes the window and ends the gestures still open.
  void Close();

  LV2PlugInstance mModel;
  LV2UI_Write_Function mWrite;
  LV2UI_Controller mController;
  const LV2UI_Resize* mHostResize = nullptr;
  const LV2UI_Touch* mTouch = nullptr;
  std::optional<float> mHostScale;
  int mReportedWidth = 0;
  int mReportedHeight = 0;
  bool mClosed = false;
  std::vector<int> mOpenGestures;  // parameters whose gesture began and has not ended
};

// An LV2 UI descriptor whose callbacks drive IPlugLV2UI instances of `description` (keep both in
// static storage).
struct IPlugLV2UIDescriptor {
  LV2UI_Descriptor lv2;
  const LV2UIDescription* description;
};
IPlugLV2UIDescriptor MakeLV2UIDescriptor(const LV2UIDescription& description);
