// The VST3 edit controller of one plug-in instance: parameter information, values and texts,
// the state the component saved (which it follows on load), the host's handler for edits and
// restarts, and the pedal panel as its view.
//
// The controller holds an instance of the plug-in that never processes (like the LV2 UI): its
// parameters mirror the host's values, and the editor draws them. Panel edits go to the host as
// begin/perform/end edit; a gesture still open when the view goes is ended then. When a value
// changes the latency (the oversampling factor), the host is asked to restart for it.
//
// Threads: every call on the host's main (user-interface) thread, the view's included.
#pragma once

#include <vector>

#include "framework/IGEditorDelegate.h"
#include "framework/vst3/Vst3Description.h"
#include "framework/vst3/Vst3Params.h"
#include "framework/vst3/Vst3Unknown.h"

namespace vst3 {

class View;

class Controller final : public Unknown, public IGEditorDelegate {
 public:
  static Controller* Create(const PlugDescription& description);
  ~Controller() override;

  v3_result Initialize();
  v3_result Terminate();
  v3_result SetComponentState(v3_bstream** stream);
  int32_t ParameterCount() const { return mParams.Count(); }
  v3_result ParameterInfo(int32_t index, v3_param_info* info) const;
  v3_result StringForValue(v3_param_id id, double normalized, int16_t* out) const;
  v3_result ValueForString(v3_param_id id, const int16_t* text, double* out) const;
  double ToPlain(v3_param_id id, double normalized) const;
  double FromPlain(v3_param_id id, double plain) const;
  double Normalized(v3_param_id id) const;
  v3_result SetNormalized(v3_param_id id, double normalized);
  v3_result SetHandler(v3_component_handler** handler);
  v3_plugin_view** CreateView(const char* name);

  // The view's end (called by it when it goes).
  void ViewGone(View* view);
  // Ends every gesture still open.
  void EndOpenGestures();

  // IGEditorDelegate: the model's parameters, and the panel's edits sent to the host.
  IParam* GetParam(int paramIdx) override;
  const IParam* GetParam(int paramIdx) const override;
  int NParams() const override;
  const Config& GetConfig() const override;
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override;
  void SendParameterValueFromUI(int paramIdx, double normalized) override;
  void EndInformHostOfParamChangeFromUI(int paramIdx) override;

 protected:
  void* FacetFor(const v3_tuid iid) override;

 private:
  Controller(const PlugDescription& description, PlugInstance model);
  // Asks the host to restart when the latency differs from what it was last told.
  void CheckLatency();

  const PlugDescription& mDescription;
  PlugInstance mModel;
  ParamMap mParams;
  Facet mEditController;
  v3_component_handler** mHandler = nullptr;
  View* mView = nullptr;
  int mLatency = 0;
  std::vector<int> mOpenGestures;
};

}  // namespace vst3
