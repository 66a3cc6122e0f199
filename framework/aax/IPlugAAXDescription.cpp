/*
 * Translates a plug-in's description record into calls on the host's descriptor interfaces.
 * IPlugAAXDescribe adds names and category, parses the channel text into configurations, has
 * DescribeComponent build a component for each, then adds the creation procedures and last the
 * effect itself. Result codes are or-ed into err and later steps still run after a failed one, so
 * a non-zero err may be a mix of codes and does not tell which step failed.
 */
#include "framework/aax/IPlugAAXDescription.h"

#include <string>
#include <string_view>

#include "framework/ChannelIO.h"
#include "framework/aax/AAX_CIPlugParameters.h"
#include "framework/aaxlib/AAX_Registration.h"

namespace {

AAX_Result DescribeComponent(AAX_IEffectDescriptor& descriptor, const IPlugAAXDescription& d,
                             const IOConfig& io, const IPlugAAXTypeCodes& codes) {
  AAX_IComponentDescriptor* component = descriptor.NewComponentDescriptor();
  if (!component) return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = AAX_SUCCESS;
  // The numbers declared here are the slots StaticRenderAudio reads, so both sides must use the
  // same IPlugAAXField values.
  err |= component->AddField(kIPlugField_AudioIn, AAX_EFieldKind::AudioInput);
  err |= component->AddField(kIPlugField_AudioOut, AAX_EFieldKind::AudioOutput);
  err |= component->AddField(kIPlugField_BufferLength, AAX_EFieldKind::BufferLength);
  err |= component->AddField(kIPlugField_InputChannels, AAX_EFieldKind::InputChannelCount);
  err |= component->AddField(kIPlugField_OutputChannels, AAX_EFieldKind::OutputChannelCount);
  err |= component->AddField(kIPlugField_PrivateData, AAX_EFieldKind::PrivateData);
  err |= component->AddField(kIPlugField_Transport, AAX_EFieldKind::TransportNode, "Transport",
                             0xffff);
  if (d.midiIn)
    err |= component->AddField(kIPlugField_MIDIIn, AAX_EFieldKind::MIDIInputNode, d.midiNodeName,
                               d.midiChannelMask);
  if (d.midiOut)
    err |= component->AddField(kIPlugField_MIDIOut, AAX_EFieldKind::MIDIOutputNode, d.midiNodeName,
                               d.midiChannelMask);

  AAX_IPropertyMap* properties = component->NewPropertyMap();
  if (!properties) return err | AAX_ERROR_NULL_OBJECT;
  const auto id = [](AAX_CTypeID code) { return static_cast<AAX_CPropertyValue>(code); };
  err |= properties->AddProperty(AAX_eProperty_LatencyContribution, d.latency);
  // Only the first bus in each direction counts, and at(0) throws if a configuration has none.
  err |= properties->AddProperty(AAX_eProperty_InputStemFormat,
                                 AAX_StemFormatForChannels(io.inputBuses.at(0)));
  err |= properties->AddProperty(AAX_eProperty_OutputStemFormat,
                                 AAX_StemFormatForChannels(io.outputBuses.at(0)));
  if (d.canBypass) err |= properties->AddProperty(AAX_eProperty_CanBypass, 1);
  err |= properties->AddProperty(AAX_eProperty_Property300, 1);
  if (d.usesTransport) err |= properties->AddProperty(AAX_eProperty_UsesTransport, 1);
  err |= properties->AddProperty(AAX_eProperty_ManufacturerID, id(d.mfrID));
  err |= properties->AddProperty(AAX_eProperty_ProductID, id(d.uniqueID));
  err |= properties->AddProperty(AAX_eProperty_PlugInID_Native, id(codes.native));
  if (codes.second != AAX_cTypeID_None)
    err |= properties->AddProperty(AAX_eProperty_PlugInID_Second, id(codes.second));

  // The procedure has to be set before AddComponent, because a descriptor may refuse a component
  // without one, as AAX_CEffectDescriptor does.
  err |= component->AddProcessProc(&AAX_CIPlugParameters::StaticRenderAudio, properties);
  err |= descriptor.AddComponent(component);
  return err;
}

}  // namespace

AAX_Result IPlugAAXDescribe(AAX_ICollection* collection, const IPlugAAXDescription& d) {
  if (!collection) return AAX_ERROR_INVALID_ARGUMENT;
  AAX_IEffectDescriptor* descriptor = collection->NewDescriptor();
  if (!descriptor) return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = AAX_SUCCESS;
  std::string_view names = d.effectName ? d.effectName : "";
  while (true) {
    // Without a line break, substr takes the whole rest and the loop ends after this round. Two
    // lines give two names, a trailing break adds an empty last name, and an empty text gives one
    // empty name.
    const size_t lineBreak = names.find('\n');
    const std::string name(names.substr(0, lineBreak));
    err |= descriptor->AddName(name.c_str());
    err |= collection->AddPackageName(name.c_str());
    if (lineBreak == std::string_view::npos) break;
    names.remove_prefix(lineBreak + 1);
  }
  err |= descriptor->AddCategory(d.category);

  const std::vector<IOConfig> configs = ParseChannelIO(d.channelIO ? d.channelIO : "");
  bool sideChain = false;
  for (const IOConfig& io : configs) sideChain = sideChain || io.inputBuses.size() > 1;
  // A single side-chain configuration, or three configurations with only two entries in typeCodes,
  // means that no component is described at all. Surplus type codes are ignored.
  if (sideChain || configs.empty() || configs.size() > d.typeCodes.size()) {
    err |= sideChain ? AAX_ERROR_UNIMPLEMENTED : AAX_ERROR_INVALID_ARGUMENT;
    AAX_ASSERT_REPORT(err == AAX_SUCCESS);
  } else {
    for (size_t i = 0; i < configs.size(); ++i) {
      err |= DescribeComponent(*descriptor, d, configs[i], d.typeCodes[i]);
      // Because err keeps earlier failures, this check fails for each later component too once one
      // has failed.
      AAX_ASSERT_REPORT(err == AAX_SUCCESS);
    }
  }

  err |= descriptor->AddProcPtr(d.createEffectParameters, AAX_eProcPtrID_Create_EffectParameters);
  err |= descriptor->AddProcPtr(d.createEffectGUI, AAX_eProcPtrID_Create_EffectGUI);

  // A partly described effect is not offered to the host, though its package names, the
  // manufacturer and the version are still passed to the collection.
  if (err == AAX_SUCCESS) err |= collection->AddEffect(d.effectID, descriptor);
  AAX_ASSERT_REPORT(err == AAX_SUCCESS);

  collection->SetManufacturerName(d.mfrName);
  collection->SetPackageVersion(d.packageVersion);
  return err;
}
