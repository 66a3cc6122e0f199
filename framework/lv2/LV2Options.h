// What a host tells an LV2 plug-in or UI through its features: the URID map and the options it
// passes at instantiation (block lengths, the UI's scale factor). Instantiation thread.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <optional>

struct LV2HostOptions {
  std::optional<int> maxBlockLength;      // bufsz:maxBlockLength
  std::optional<int> nominalBlockLength;  // bufsz:nominalBlockLength
  std::optional<float> scaleFactor;       // ui:scaleFactor
};

// The feature with this URI's data, or nullptr.
const void* FindLV2Feature(const LV2_Feature* const* features, const char* uri);

// Reads the options the host passed. Options need the host's URID map to be understood; without
// it, or for values of another type or out of range, the fields stay empty.
LV2HostOptions ReadLV2HostOptions(const LV2_Feature* const* features);
