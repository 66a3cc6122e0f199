// The format-independent part of a plug-in: its configuration, names, version and identifiers,
// its parameters, the preset slots, the parameter-change dispatch and parameter (de)serialisation.
// Constructed on the host's instantiation thread; afterwards only parameter values change.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ChannelIO.h"
#include "framework/IByteChunk.h"
#include "framework/IGEditorDelegate.h"
#include "framework/IParam.h"
#include "framework/IPlugConfig.h"

// Who caused a parameter change.
enum EParamSource {
  kReset = 0,
  kHost = 1,
  kPresetRecall = 2,  // a recalled preset or saved state
  kUI = 3,
  kDelegate = 4,
  kUnknown = 5,
};

class IPluginBase : public IGEditorDelegate {
 public:
  explicit IPluginBase(const Config& config);
  ~IPluginBase() override = default;
  IPluginBase(const IPluginBase&) = delete;
  IPluginBase& operator=(const IPluginBase&) = delete;

  // The plug-in's hook, called after a parameter's value changed (any thread, no lock).
  virtual void OnParamChange(int /*paramIdx*/) {}
  // Dispatches a change of one parameter to the hook; indices out of range are ignored.
  void DispatchParamChange(int paramIdx, EParamSource source);
  // Calls the hook for every parameter in index order, e.g. after a state restore.
  void OnParamReset(EParamSource source);

  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;

  // Appends every parameter's value as a 64-bit float, in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads values in index order while the position stays valid; the first value that is not all
  // there sets its parameter to 0 (clamped) and ends the read. Returns the position, or -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // The whole saved state; plug-ins that store more override both.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) {
    return UnserializeParams(chunk, startPos);
  }

  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  // The packed version (major << 16 | minor << 8 | patch), or with `decimal`
  // major*10000+minor*100+patch.
  int GetPluginVersion(bool decimal) const;
  // "v2.2.0"
  std::string GetPluginVersionStr() const;
  uint32_t GetUniqueID() const { return mConfig.uniqueID; }
  uint32_t GetMfrID() const { return mConfig.mfrID; }
  int GetLatency() const { return mConfig.latency; }
  bool HasUI() const { return mConfig.plugHasUI; }
  const std::vector<IOConfig>& GetIOConfigs() const { return mIOConfigs; }

  int NPresets() const { return static_cast<int>(mPresetNames.size()); }
  const char* GetPresetName(int idx) const;

 private:
  Config mConfig;
  std::string mPluginName;
  std::string mProductName;
  std::string mMfrName;
  std::string mBundleID;
  std::vector<IOConfig> mIOConfigs;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::vector<std::string> mPresetNames;
};
