/*
 * Merges a freshly made configuration record with the header's host-only constants into one AAX
 * description, returned by value; the two creation procedures are stored here, not called.
 */
#include "host/aax/GrindlHostDescription.h"

#include "plugin/GrindlConfig.h"

namespace grindl_host {

IPlugAAXDescription MakeDescription(AAX_CCreateObjectProc createEffectParameters,
                                    AAX_CCreateObjectProc createEffectGUI) {
  const Config config = MakeGrindlConfig();
  IPlugAAXDescription d;
  d.effectID = kEffectID;
  d.effectName = config.pluginName;
  d.mfrName = config.mfrName;
  d.packageVersion = config.vendorVersion;
  d.category = kCategory;
  d.channelIO = config.channelIOStr;
  d.latency = config.latency;
  d.mfrID = config.mfrID;
  d.uniqueID = config.uniqueID;
  // Matched to channelIO by position: the header's compile-time checks read kGrindlChannelIO, so
  // the configuration's text must list the same layouts in the same order.
  d.typeCodes = kTypeCodes;
  d.canBypass = kCanBypass;
  d.usesTransport = kUsesTransport;
  d.midiIn = config.plugDoesMidiIn;
  d.midiOut = config.plugDoesMidiOut;
  d.midiNodeName = kMidiNodeName;
  d.midiChannelMask = kMidiChannelMask;
  d.createEffectParameters = createEffectParameters;
  d.createEffectGUI = createEffectGUI;
  return d;
}

}  // namespace grindl_host
