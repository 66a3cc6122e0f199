// The seven entry points of the Grindl module and its two creation procedures.
#include <exception>

#include "framework/aax/AAX_CEffectGUI_IPLUG.h"
#include "framework/aaxlib/AAX_EntryPoints.h"
#include "framework/aaxlib/AAX_Registration.h"
#include "host/aax/GrindlHostDescription.h"
#include "plugin/Grindl.h"

#define GRINDL_EXPORT __attribute__((visibility("default")))

namespace {

// Creation procedure 0: a new Grindl as its effect-parameters interface, or nullptr.
void* CreateEffectParameters() {
  try {
    Grindl* plug = MakePlug(InstanceInfo{});
    return plug ? static_cast<void*>(static_cast<AAX_IEffectParameters*>(plug)) : nullptr;
  } catch (const std::exception&) {
    return nullptr;  // the host gets no instance; nothing may cross the module boundary
  }
}

AAX_Result DescribeGrindl(AAX_ICollection* collection) {
  return IPlugAAXDescribe(collection, grindl_host::MakeDescription(CreateEffectParameters,
                                                                   &AAX_CEffectGUI_IPLUG::Create));
}

}  // namespace

extern "C" {

GRINDL_EXPORT AAX_Result ACFGetSDKVersion(uint64_t* version) {
  if (!version) return AAX_ERROR_INVALID_ARGUMENT;
  *version = AAX_LAYER_VERSION;
  return AAX_SUCCESS;
}

GRINDL_EXPORT AAX_Result ACFStartup(AAX_IHostServices* services) {
  AAX_SetHostServices(services);
  return AAX_SUCCESS;
}

GRINDL_EXPORT AAX_Result ACFRegisterPlugin(AAX_ICollection* collection) {
  return AAX_RegisterPlugin(collection, DescribeGrindl);
}

GRINDL_EXPORT AAX_Result ACFRegisterComponent(uint32_t /*index*/, void** definition) {
  if (definition) *definition = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

GRINDL_EXPORT AAX_Result ACFGetClassFactory(uint32_t /*classID*/, void** factory) {
  if (factory) *factory = nullptr;
  return AAX_ERROR_UNIMPLEMENTED;
}

GRINDL_EXPORT AAX_Result ACFCanUnloadNow() {
  return AAX_LiveObjectCount() == 0 ? AAX_SUCCESS : AAX_ERROR_OBJECTS_ALIVE;
}

GRINDL_EXPORT AAX_Result ACFShutdown() {
  AAX_SetHostServices(nullptr);
  return AAX_SUCCESS;
}

}  // extern "C"
