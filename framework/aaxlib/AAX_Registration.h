// The module-wide part of the component library: the host services a module was started with,
// the assertion report and log that go to them, the count of live objects behind ACFCanUnloadNow,
// and the guarded call of a module's description function behind ACFRegisterPlugin.
// All of it is safe on any thread (atomics only, no lock).
#pragma once

#include "framework/aaxlib/AAX_ICollection.h"

// Set by ACFStartup, cleared by ACFShutdown; reports made without services go nowhere.
void AAX_SetHostServices(AAX_IHostServices* services);
void AAX_ReportAssertion(const char* expression, const char* file, int line);
void AAX_Log(const char* message);

// Reports `expression` to the host's assertion handler when `condition` is false.
#define AAX_ASSERT_REPORT(condition) \
  ((condition) ? void(0) : AAX_ReportAssertion(#condition, __FILE__, __LINE__))

void AAX_CountLiveObject(int delta);
int AAX_LiveObjectCount();

using AAX_CDescribeProc = AAX_Result (*)(AAX_ICollection* collection);

// Calls `describe` once with the host's collection and returns its result. An exception is
// logged to the host ("AAXRegisterPlugin exception caught: ...") and answered with
// AAX_ERROR_PLUGIN_EXCEPTION. Host's scanning thread; the description allocates.
AAX_Result AAX_RegisterPlugin(AAX_ICollection* collection, AAX_CDescribeProc describe);
