/*
 * Holds the module's one host services pointer and routes assertions, log lines and description
 * exceptions to it.
 */
#include "framework/aaxlib/AAX_Registration.h"

#include <atomic>
#include <exception>
#include <string>

namespace {

std::atomic<AAX_IHostServices*> gHostServices{nullptr};

}  // namespace

void AAX_SetHostServices(AAX_IHostServices* services) {
  gHostServices.store(services);
}

void AAX_ReportAssertion(const char* expression, const char* file, int line) {
  // Loaded once into a local, so a shutdown on another thread cannot null the pointer between test
  // and call.
  if (AAX_IHostServices* services = gHostServices.load())
    services->HandleAssertion(expression, file, line);
}

void AAX_Log(const char* message) {
  if (AAX_IHostServices* services = gHostServices.load()) services->Log(message);
}

AAX_Result AAX_RegisterPlugin(AAX_ICollection* collection, AAX_CDescribeProc describe) {
  if (!collection || !describe) return AAX_ERROR_INVALID_ARGUMENT;
  try {
    // An error code returned by the description passes through unchanged; a throw leads to the
    // final return.
    return describe(collection);
  } catch (const std::exception& e) {
    AAX_Log((std::string("AAXRegisterPlugin exception caught: ") + e.what()).c_str());
  } catch (...) {
    AAX_Log("AAXRegisterPlugin exception caught: unknown");
  }
  return AAX_ERROR_PLUGIN_EXCEPTION;
}
