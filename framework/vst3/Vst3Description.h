// What a VST3 module says about its one plug-in, and how it makes the plug-in class: the VST3
// counterpart of LV2PlugDescription (framework/lv2/IPlugLV2.h). Keep it in static storage.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "framework/HostListSetting.h"
#include "framework/PlugInstance.h"
#include "framework/vst3/Vst3Api.h"

class IGEditorDelegate;
class IPlugAPIBase;
class IPlugProcessor;

namespace vst3 {

// A host setting beyond the parameters, shown as a list control (not automatable).
using ListControl = HostListSetting;

struct PlugDescription {
  PlugInstance (*factory)();  // a new instance, or an empty one when it cannot be made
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
