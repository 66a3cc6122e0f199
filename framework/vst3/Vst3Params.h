// The plug-in's parameters as a VST3 host sees them: ids, information, normalised values and
// texts both ways. Ids 0..N-1 are the parameters by index; the description's list controls follow
// with their own ids. The bypass parameter's host value is the inverse of the plug-in's normalised
// value (the host's 1 is "bypassed").
// Texts of the parameters come from framework/ParamDisplayText.h, shared with the other formats.
#pragma once

#include <string>

#include "framework/vst3/Vst3Description.h"

class IParam;
class IPlugAPIBase;

namespace vst3 {

class ParamMap {
 public:
  ParamMap(const PlugDescription& description, int nParams)
      : mDescription(description), mNParams(nParams) {}

  int Count() const;
  // Information for the parameter at position `index` (0..Count()-1); false outside.
  bool Info(const IPlugAPIBase& plug, int index, v3_param_info& info) const;
  bool Known(v3_param_id id) const;

  // The plug-in's normalised value for the host's; false for NaN or a value outside [0, 1].
  bool PlugNormalized(v3_param_id id, double hostNormalized, double& plugNormalized) const;
  double HostNormalized(v3_param_id id, double plugNormalized) const;

  // Sets parameter or list control `id` from the host's normalised value; false when unknown or
  // the value is not a number.
  bool Apply(IPlugAPIBase& plug, v3_param_id id, double hostNormalized, int source) const;
  // The host's normalised value now (0 for an unknown id).
  double Current(const IPlugAPIBase& plug, v3_param_id id) const;
  // The display text of a host's normalised value.
  bool Text(const IPlugAPIBase& plug, v3_param_id id, double hostNormalized,
            std::string& text) const;
  bool FromText(const IPlugAPIBase& plug, v3_param_id id, const std::string& text,
                double& hostNormalized) const;
  // Plain values: the parameter's units (the bypass parameter: 1 bypassed), a list's value.
  double ToPlain(const IPlugAPIBase& plug, v3_param_id id, double hostNormalized) const;
  double FromPlain(const IPlugAPIBase& plug, v3_param_id id, double plain) const;

  const ListControl* List(v3_param_id id) const;
  bool IsBypass(v3_param_id id) const {
    return mDescription.bypassParam >= 0 && id == static_cast<v3_param_id>(mDescription.bypassParam);
  }

 private:
  static int ListIndex(const ListControl& list, double hostNormalized);
  static double ListNormalized(const ListControl& list, int index);

  const PlugDescription& mDescription;
  int mNParams;
};

}  // namespace vst3
