/*
 * Translates between the host's view of a parameter (an id and a value from 0 to 1) and the
 * plug-in's. Calls that take a host value first pass it through PlugNormalized, which checks the
 * range and inverts the bypass; results go back through HostNormalized or ListNormalized. Ids
 * below mNParams go to the plug-in's IParam objects, and other ids are looked up among the list
 * controls. The map holds no values itself: the plug-in is passed in and remains the one place
 * where they live.
 */
#include "framework/vst3/Vst3Params.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "framework/IPlugAPIBase.h"
#include "framework/ParamDisplayText.h"

namespace vst3 {

// Units outside ASCII become '?', so a surrogate pair gives two of them. The cast to unsigned
// matters: a unit of 0x8000 or more would otherwise be negative and pass the test below 128. A
// null text gives an empty string.
std::string FromUtf16(const int16_t* text, size_t limit) {
  std::string out;
  for (size_t i = 0; text && i < limit && text[i] != 0; ++i) {
    const auto unit = static_cast<uint16_t>(text[i]);
    out += unit < 128 ? static_cast<char>(unit) : '?';
  }
  return out;
}

int ParamMap::Count() const {
  return mNParams + static_cast<int>(mDescription.listControls.size());
}

// The other methods test for a parameter index first, so a list control whose id is below mNParams
// would not be reached.
const ListControl* ParamMap::List(v3_param_id id) const {
  for (const ListControl& list : mDescription.listControls)
    if (list.id == id) return &list;
  return nullptr;
}

bool ParamMap::Known(v3_param_id id) const {
  return id < static_cast<v3_param_id>(mNParams) || List(id);
}

// Rounds to the nearest entry: with five values, last is 4, and 0.3 gives 1.2, so index 1. The
// list must hold at least one value, or the clamp's bounds would cross.
int ParamMap::ListIndex(const ListControl& list, double hostNormalized) {
  const int last = static_cast<int>(list.values.size()) - 1;
  return std::clamp(static_cast<int>(std::lround(hostNormalized * last)), 0, last);
}

// The inverse of ListIndex: index 1 of five values gives 0.25. A list of one value has no range to
// divide by and gives 0.
double ParamMap::ListNormalized(const ListControl& list, int index) {
  const int last = static_cast<int>(list.values.size()) - 1;
  return last > 0 ? static_cast<double>(index) / last : 0.0;
}

bool ParamMap::Info(const IPlugAPIBase& plug, int index, v3_param_info& info) const {
  info = {};
  if (index < 0 || index >= Count()) return false;
  if (index < mNParams) {
    const IParam& param = *plug.GetParam(index);
    const auto id = static_cast<v3_param_id>(index);
    info.param_id = id;
    const std::string title =
        mDescription.paramTitle ? mDescription.paramTitle(index) : param.GetName();
    CopyUtf16(info.title, title);
    CopyUtf16(info.short_title, title);
    CopyUtf16(info.units, param.GetLabel());
    // Counts steps, not positions: a stepped range from 0 to 4 gives 4, meaning five positions. 0
    // tells the host that the parameter is continuous.
    info.step_count = param.GetStepped() ? static_cast<int32_t>(std::lround(param.GetRange())) : 0;
    // Goes through the inversion too: a bypass parameter whose default is in circuit (1) is
    // reported as 0, not bypassed.
    info.default_normalised_value = HostNormalized(id, param.GetDefault(true));
    info.unit_id = 0;  // the root unit
    info.flags = param.GetCanAutomate() ? V3_PARAM_CAN_AUTOMATE : 0;
    // The bypass is kept from being marked a list even when it has display texts; it gets its own
    // flag below.
    if (param.NDisplayTexts() > 0 && !IsBypass(id)) info.flags |= V3_PARAM_IS_LIST;
    if (IsBypass(id)) info.flags |= V3_PARAM_IS_BYPASS;
    return true;
  }
  const ListControl& list = mDescription.listControls[static_cast<size_t>(index - mNParams)];
  info.param_id = list.id;
  CopyUtf16(info.title, list.title);
  CopyUtf16(info.short_title, list.title);
  info.step_count = static_cast<int32_t>(list.values.size()) - 1;
  info.default_normalised_value = ListNormalized(list, list.defaultIndex);
  info.flags = V3_PARAM_IS_LIST;  // a setting, not automated
  return true;
}

// The range test is written as a negation so that NaN, for which both comparisons are false, is
// refused as well.
bool ParamMap::PlugNormalized(v3_param_id id, double hostNormalized,
                              double& plugNormalized) const {
  // Outside [0, 1] the value names no position: ignored rather than taken as the range's end.
  if (!(hostNormalized >= 0.0 && hostNormalized <= 1.0)) return false;
  plugNormalized = IsBypass(id) ? 1.0 - hostNormalized : hostNormalized;
  return true;
}

double ParamMap::HostNormalized(v3_param_id id, double plugNormalized) const {
  return IsBypass(id) ? 1.0 - plugNormalized : plugNormalized;
}

// The value is checked before the id, so a bad value changes nothing. The bypass arrives inverted:
// host 1 sets the plug-in's parameter to 0.
bool ParamMap::Apply(IPlugAPIBase& plug, v3_param_id id, double hostNormalized,
                     int source) const {
  double n = 0.0;
  if (!PlugNormalized(id, hostNormalized, n)) return false;
  if (id < static_cast<v3_param_id>(mNParams)) {
    plug.SetParameterValue(static_cast<int>(id), n, static_cast<EParamSource>(source));
    return true;
  }
  const ListControl* list = List(id);
  if (!list) return false;
  list->apply(plug, list->values[static_cast<size_t>(ListIndex(*list, n))]);
  return true;
}

double ParamMap::Current(const IPlugAPIBase& plug, v3_param_id id) const {
  if (id < static_cast<v3_param_id>(mNParams))
    return HostNormalized(id, plug.GetParam(static_cast<int>(id))->GetNormalized());
  const ListControl* list = List(id);
  if (!list) return 0.0;
  // The plug-in may hold a value that the list does not offer; the host is then shown the first
  // entry.
  const int value = list->read(plug);
  const auto found = std::find(list->values.begin(), list->values.end(), value);
  return ListNormalized(*list, static_cast<int>(found == list->values.end()
                                                    ? 0
                                                    : found - list->values.begin()));
}

bool ParamMap::Text(const IPlugAPIBase& plug, v3_param_id id, double hostNormalized,
                    std::string& text) const {
  double n = 0.0;
  if (!PlugNormalized(id, hostNormalized, n)) return false;
  if (id < static_cast<v3_param_id>(mNParams)) {
    const IParam& param = *plug.GetParam(static_cast<int>(id));
    text = ParamDisplayText(param, {}, param.FromNormalized(n));
    return true;
  }
  const ListControl* list = List(id);
  if (!list) return false;
  text = list->Text(ListIndex(*list, n));
  return true;
}

bool ParamMap::FromText(const IPlugAPIBase& plug, v3_param_id id, const std::string& text,
                        double& hostNormalized) const {
  if (id < static_cast<v3_param_id>(mNParams)) {
    const IParam& param = *plug.GetParam(static_cast<int>(id));
    const std::optional<double> value = ParamValueOfText(param, {}, text);
    if (!value) return false;
    hostNormalized = HostNormalized(id, param.ToNormalized(*value));
    return true;
  }
  const ListControl* list = List(id);
  // An unknown id and a text that matches no entry both end as an empty index, so one test covers
  // them.
  const std::optional<int> index = list ? list->IndexOfText(text) : std::nullopt;
  if (!index) return false;
  hostNormalized = ListNormalized(*list, *index);
  return true;
}

double ParamMap::ToPlain(const IPlugAPIBase& plug, v3_param_id id, double hostNormalized) const {
  double n = 0.0;
  if (!PlugNormalized(id, hostNormalized, n)) return 0.0;
  // Undoes the inversion, so the bypass's plain value equals the host's: host 1 gives n = 0 and
  // plain 1.
  if (IsBypass(id)) return 1.0 - n;
  if (id < static_cast<v3_param_id>(mNParams))
    return plug.GetParam(static_cast<int>(id))->FromNormalized(n);
  const ListControl* list = List(id);
  return list ? list->values[static_cast<size_t>(ListIndex(*list, n))] : 0.0;
}

double ParamMap::FromPlain(const IPlugAPIBase& plug, v3_param_id id, double plain) const {
  if (!std::isfinite(plain)) return 0.0;
  if (IsBypass(id)) return std::clamp(plain, 0.0, 1.0);
  if (id < static_cast<v3_param_id>(mNParams)) {
    const IParam& param = *plug.GetParam(static_cast<int>(id));
    // Constrained first, so a plain value beyond the parameter's range lands on its limit.
    return param.ToNormalized(param.Constrain(plain));
  }
  const ListControl* list = List(id);
  if (!list) return 0.0;
  // Needs an exact match: a plain value between two entries is not rounded to one but gives 0, the
  // first entry.
  for (size_t i = 0; i < list->values.size(); ++i)
    if (list->values[i] == plain) return ListNormalized(*list, static_cast<int>(i));
  return 0.0;
}

}  // namespace vst3
