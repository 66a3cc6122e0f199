// What a VST3 module says about its one plug-in, and how it makes the plug-in class: the VST3
// counterpart of LV2PlugDescription (framework/lv2/IPlugLV2.h). Keep it in static storage.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "framework/vst3/Vst3Api.h"

class IGEditorDelegate;
class IPlugAPIBase;
class IPlugProcessor;

namespace vst3 {

// A new plug-in instance: the owner and its processor side (the same object, seen twice).
struct PlugInstance {
  std::unique_ptr<IPlugAPIBase> plug;
  IPlugProcessor* processor = nullptr;
};

// A host parameter of the plug-in's own beyond its parameters (a setting that is no parameter and
// has no place in the saved state), offered as a list of whole values.
struct ListControl {
  v3_param_id id;              // beyond the parameters' ids (which are their indices)
  const char* title;
  std::span<const int> values;  // the list, in the order the host's normalised value runs
  const char* valueSuffix;      // appended to a value's number in its display text
  int defaultIndex;
  // Any thread: takes the value (one of `values`).
  void (*apply)(IPlugAPIBase& plug, int value);
  // Any thread: the value in force.
  int (*read)(const IPlugAPIBase& plug);
};

struct PlugDescription {
  PlugInstance (*factory)();
  // Construction thread: gives a delegate the plug-in's editor (the controller shows it).
  void (*attachEditor)(IGEditorDelegate& delegate);
  v3_tuid processorId;
  v3_tuid controllerId;
  const char* name;
  const char* vendor;
  const char* url;
  const char* email;
  const char* version;
  const char* subCategories;  // "Fx|Distortion"
  double minSampleRate;
  double maxSampleRate;
  // The parameter that is the host's bypass switch (its maximum in circuit, its minimum
  // bypassed: the host's normalised value is its inverse), or -1.
  int bypassParam = -1;
  // The word a parameter is shown by in hosts (the panel's word).
  std::string (*paramTitle)(int paramIdx) = nullptr;
  std::span<const ListControl> listControls = {};
  // Any thread: the frames by which the output lags the input, or nullptr for none.
  int (*latencyFrames)(const IPlugAPIBase& plug) = nullptr;
};

}  // namespace vst3
