/*
 * Binds a plug-in module's seven ACF entry points to typed function pointers and calls the module
 * through them. Load works in a fixed order: open the library, resolve the symbols, compare layer
 * versions, then start the module with a pointer to this object's Services. When a step fails it
 * returns nullptr and leaves the library to the partly built object's destructor. A non-null
 * mShutdown on destruction means the start succeeded, so each later failure path clears it.
 */
#include "framework/aaxhost/AAX_CHostModule.h"

#include <cstring>

#include "framework/aaxhost/AAX_SharedLibrary.h"

namespace {

// The loader answers a generic function pointer; the entry points are functions of the given
// types.
template <class Proc>
bool Lookup(AAX_LibraryHandle handle, const char* name, Proc* proc) {
  const AAX_LibrarySymbol symbol = AAX_FindSymbol(handle, name);
  static_assert(sizeof symbol == sizeof *proc);
  // The bits are copied instead of cast, and a missing symbol leaves a null pointer in `proc`.
  std::memcpy(proc, &symbol, sizeof symbol);
  return symbol != nullptr;
}

}  // namespace

void AAX_CHostModule::Services::HandleAssertion(const char* expression, const char* /*file*/,
                                                int /*line*/) {
  const std::lock_guard<std::mutex> lock(mLock);
  // A std::string can't be built from a null pointer, so a null expression is recorded as an empty
  // entry.
  mAssertions.emplace_back(expression ? expression : "");
}

void AAX_CHostModule::Services::Log(const char* message) {
  const std::lock_guard<std::mutex> lock(mLock);
  mLog.emplace_back(message ? message : "");
}

std::vector<std::string> AAX_CHostModule::Services::Assertions() const {
  const std::lock_guard<std::mutex> lock(mLock);
  // The copy is made before the lock is released, so callers can read it while the module goes on
  // reporting.
  return mAssertions;
}

std::vector<std::string> AAX_CHostModule::Services::LogMessages() const {
  const std::lock_guard<std::mutex> lock(mLock);
  return mLog;
}

std::unique_ptr<AAX_CHostModule> AAX_CHostModule::Load(const std::string& path,
                                                       std::string* error) {
  std::unique_ptr<AAX_CHostModule> module(new AAX_CHostModule());
  module->mPath = path;
  module->mHandle = AAX_OpenLibrary(path);
  if (!module->mHandle) {
    // Read before anything else can overwrite the loader's last error.
    const std::string reason = AAX_LastLibraryError(path);
    if (error) *error = "cannot load module '" + path + "': " + reason;
    return nullptr;
  }
  void* h = module->mHandle;
  AAX_CHostModule& m = *module;
  // The chain stops at the first missing name, so the pointers after it stay null.
  if (!Lookup(h, "ACFGetSDKVersion", &m.mGetSDKVersion) || !Lookup(h, "ACFStartup", &m.mStartup) ||
      !Lookup(h, "ACFRegisterPlugin", &m.mRegisterPlugin) ||
      !Lookup(h, "ACFRegisterComponent", &m.mRegisterComponent) ||
      !Lookup(h, "ACFGetClassFactory", &m.mGetClassFactory) ||
      !Lookup(h, "ACFCanUnloadNow", &m.mCanUnloadNow) || !Lookup(h, "ACFShutdown", &m.mShutdown)) {
    if (error) *error = "'" + path + "' is not a plug-in module: an entry point is missing";
    m.mShutdown = nullptr;  // never started
    return nullptr;
  }
  if (m.mGetSDKVersion(&m.mVersion) != AAX_SUCCESS || m.mVersion != AAX_LAYER_VERSION) {
    if (error)
      *error = "'" + path + "' was built for plug-in layer version " + std::to_string(m.mVersion) +
               ", this host speaks version " + std::to_string(AAX_LAYER_VERSION);
    m.mShutdown = nullptr;
    return nullptr;
  }
  // The module gets the address of a member, which stays valid because the object lives on the
  // heap and can't be copied.
  if (m.mStartup(&m.mServices) != AAX_SUCCESS) {
    if (error) *error = "'" + path + "' failed to start";
    m.mShutdown = nullptr;
    return nullptr;
  }
  return module;
}

AAX_CHostModule::~AAX_CHostModule() {
  if (!mHandle) return;
  // Asked before the shutdown call; a null pointer means the lookup ended early, and the library
  // may then be closed.
  const bool canUnload = !mCanUnloadNow || mCanUnloadNow() == AAX_SUCCESS;
  if (mShutdown) mShutdown();
  // A module with live objects keeps its code mapped; unloading would pull it from under them.
  if (canUnload) AAX_CloseLibrary(mHandle);
}

AAX_Result AAX_CHostModule::Describe(AAX_ICollection& collection) const {
  return mRegisterPlugin(&collection);
}

AAX_Result AAX_CHostModule::RegisterComponent(uint32_t index, void** definition) const {
  return mRegisterComponent(index, definition);
}

AAX_Result AAX_CHostModule::GetClassFactory(uint32_t classID, void** factory) const {
  return mGetClassFactory(classID, factory);
}

AAX_Result AAX_CHostModule::CanUnloadNow() const {
  return mCanUnloadNow();
}
