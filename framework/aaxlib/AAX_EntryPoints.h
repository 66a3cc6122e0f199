// The seven entry points a plug-in module exports (C linkage, and nothing else is exported), and
// the order a host calls them in:
//
//   dlopen -> ACFGetSDKVersion -> ACFStartup -> ACFRegisterPlugin (scan) -> creation procedures
//   from the description ... -> ACFCanUnloadNow -> ACFShutdown -> dlclose
//
// The C++ interfaces passed through them are this layer's (AAX_ICollection.h, AAX_IEffect.h), so
// a host only accepts a module whose ACFGetSDKVersion matches its own AAX_LAYER_VERSION.
// All of them run on the host's loading or scanning thread.
#pragma once

#include <cstdint>

#include "framework/aaxlib/AAX_ICollection.h"

// Bumped whenever an interface of the layer changes its layout.
inline constexpr uint64_t AAX_LAYER_VERSION = 1;

extern "C" {

// Writes the module's layer version. AAX_ERROR_INVALID_ARGUMENT for a null pointer.
AAX_Result ACFGetSDKVersion(uint64_t* version);

// Starts the module: keeps `services` (which must live until ACFShutdown) for assertion reports and
// log messages. Always AAX_SUCCESS.
AAX_Result ACFStartup(AAX_IHostServices* services);

// Fills the host's collection with the module's description (once per scan). AAX_SUCCESS, the
// description's combined error code, or AAX_ERROR_PLUGIN_EXCEPTION after a logged exception.
AAX_Result ACFRegisterPlugin(AAX_ICollection* collection);

// Asks for component definition number `index` besides the effects of the description. This
// layer has none: writes nullptr and answers AAX_ERROR_UNIMPLEMENTED.
AAX_Result ACFRegisterComponent(uint32_t index, void** definition);

// Asks for a class factory by class identifier. Objects are only made through the description's
// creation procedures: writes nullptr and answers AAX_ERROR_UNIMPLEMENTED.
AAX_Result ACFGetClassFactory(uint32_t classID, void** factory);

// AAX_SUCCESS when no object made by the module is alive, else AAX_ERROR_OBJECTS_ALIVE.
AAX_Result ACFCanUnloadNow();

// Stops the module: forgets the host services. Always AAX_SUCCESS.
AAX_Result ACFShutdown();

}  // extern "C"

// The function pointer types a host looks up with dlsym.
using ACFGetSDKVersionProc = AAX_Result (*)(uint64_t*);
using ACFStartupProc = AAX_Result (*)(AAX_IHostServices*);
using ACFRegisterPluginProc = AAX_Result (*)(AAX_ICollection*);
using ACFRegisterComponentProc = AAX_Result (*)(uint32_t, void**);
using ACFGetClassFactoryProc = AAX_Result (*)(uint32_t, void**);
using ACFCanUnloadNowProc = AAX_Result (*)();
using ACFShutdownProc = AAX_Result (*)();
