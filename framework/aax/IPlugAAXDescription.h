// The framework's description function: fills a host's description collection with one effect
// built from a plug-in's description record (names, codes, channel configurations, creation
// procedures). Runs on the host's scanning thread, once per scan; allocates only inside the
// host's collection.
#pragma once

#include <span>

#include "framework/aaxlib/AAX_ICollection.h"

// The plug-in type codes of one channel configuration.
struct IPlugAAXTypeCodes {
  AAX_CTypeID native;
  AAX_CTypeID second;  // AAX_cTypeID_None adds no property 14
};

struct IPlugAAXDescription {
  const char* effectID = "";
  const char* effectName = "";  // split at line breaks into the effect's names
  const char* mfrName = "";
  uint32_t packageVersion = 0;
  uint32_t category = 0;
  const char* channelIO = "";  // e.g. "1-1 2-2"; one component per configuration, in order
  int latency = 0;
  AAX_CTypeID mfrID = 0;
  AAX_CTypeID uniqueID = 0;
  std::span<const IPlugAAXTypeCodes> typeCodes;  // by configuration
  bool canBypass = true;
  bool usesTransport = true;
  bool midiIn = false;
  bool midiOut = false;
  const char* midiNodeName = "";
  uint32_t midiChannelMask = 0;
  AAX_CCreateObjectProc createEffectParameters = nullptr;
  AAX_CCreateObjectProc createEffectGUI = nullptr;
};

// Returns AAX_SUCCESS, AAX_ERROR_NULL_OBJECT when the collection gives no descriptor, or the
// bitwise or of every failed step's code (each failure is also reported to the host's assertion
// handler as "err == AAX_SUCCESS"; the effect is added only when nothing failed before).
// Side-chain configurations (more than one input bus) are not offered: AAX_ERROR_UNIMPLEMENTED.
AAX_Result IPlugAAXDescribe(AAX_ICollection* collection, const IPlugAAXDescription& description);
