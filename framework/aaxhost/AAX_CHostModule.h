// A small host's handle on one plug-in module: loads it (AAX_SharedLibrary.h), checks its layer
// version, starts it with host services that record assertion reports and log messages, asks for
// its description, and on destruction shuts it down and unloads it (only when the module says no
// object of it is alive; otherwise it stays loaded). Host's loading thread; allocates.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/aaxlib/AAX_EntryPoints.h"
#include "framework/aaxhost/AAX_CCollection.h"

class AAX_CHostModule {
 public:
  // Records what a module reports; any thread (guarded by a lock: reports are rare).
  class Services final : public AAX_IHostServices {
   public:
    void HandleAssertion(const char* expression, const char* file, int line) override;
    void Log(const char* message) override;
    std::vector<std::string> Assertions() const;
    std::vector<std::string> LogMessages() const;

   private:
    mutable std::mutex mLock;
    std::vector<std::string> mAssertions;
    std::vector<std::string> mLog;
  };

  // Loads and starts the module at `path`. On failure returns nullptr and writes why to `error`.
  static std::unique_ptr<AAX_CHostModule> Load(const std::string& path, std::string* error);
  ~AAX_CHostModule();
  AAX_CHostModule(const AAX_CHostModule&) = delete;
  AAX_CHostModule& operator=(const AAX_CHostModule&) = delete;

  // ACFRegisterPlugin with `collection`.
  AAX_Result Describe(AAX_ICollection& collection) const;
  AAX_Result RegisterComponent(uint32_t index, void** definition) const;
  AAX_Result GetClassFactory(uint32_t classID, void** factory) const;
  AAX_Result CanUnloadNow() const;
  uint64_t LayerVersion() const { return mVersion; }
  const std::string& Path() const { return mPath; }
  const Services& HostServices() const { return mServices; }

 private:
  AAX_CHostModule() = default;

  std::string mPath;
  void* mHandle = nullptr;
  uint64_t mVersion = 0;
  Services mServices;
  ACFGetSDKVersionProc mGetSDKVersion = nullptr;
  ACFStartupProc mStartup = nullptr;
  ACFRegisterPluginProc mRegisterPlugin = nullptr;
  ACFRegisterComponentProc mRegisterComponent = nullptr;
  ACFGetClassFactoryProc mGetClassFactory = nullptr;
  ACFCanUnloadNowProc mCanUnloadNow = nullptr;
  ACFShutdownProc mShutdown = nullptr;
};
