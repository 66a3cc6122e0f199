/*
 * Holds a plug-in's configuration and its parameters, and serves lookups, change dispatch and
 * state transfer on them. The constructor fixes the number of parameters, and the bounds checks
 * and loops below rest on that number. Saved parameters are bare doubles in index order with no
 * names or count, so reordering parameters changes what an older state means. Reading them back
 * does not call the change hook; a caller follows it with OnParamReset.
 */
#include "framework/IPluginBase.h"

#include <cstdio>

namespace {

// Names are kept to the 128 characters a host is promised.
std::string Truncated(const char* text) {
  constexpr size_t kMaxNameLength = 128;
  std::string name = text ? text : "";
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  return name;
}

}  // namespace

IPluginBase::IPluginBase(const Config& config)
    : mConfig(config),
      mPluginName(Truncated(config.pluginName)),
      mProductName(Truncated(config.productName)),
      mMfrName(Truncated(config.mfrName)),
      mBundleID(config.bundleID ? config.bundleID : ""),
      mIOConfigs(ParseChannelIO(config.channelIOStr ? config.channelIOStr : "")) {
  // mConfig was copied with the caller's pointers. These aim it at our own strings, which live as
  // long as the object; since copying is deleted, they can't end up pointing into another
  // instance.
  mConfig.pluginName = mPluginName.c_str();
  mConfig.productName = mProductName.c_str();
  mConfig.mfrName = mMfrName.c_str();
  mConfig.bundleID = mBundleID.c_str();
  mConfig.channelIOStr = "";  // parsed above; the caller's text need not outlive us
  // Held by pointer because an IParam, with its atomic value and deleted copy, can't be moved into
  // a vector's storage.
  for (int i = 0; i < config.nParams; ++i) mParams.push_back(std::make_unique<IParam>());
  for (int i = 0; i < config.nPresets; ++i) mPresetNames.emplace_back("empty");
}

void IPluginBase::DispatchParamChange(int paramIdx, EParamSource /*source*/) {
  if (paramIdx >= 0 && paramIdx < NParams()) OnParamChange(paramIdx);
}

void IPluginBase::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) DispatchParamChange(i, source);
}

IParam* IPluginBase::GetParam(int paramIdx) {
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get()
                                               : nullptr;
}

const IParam* IPluginBase::GetParam(int paramIdx) const {
  return paramIdx >= 0 && paramIdx < NParams() ? mParams[static_cast<size_t>(paramIdx)].get()
                                               : nullptr;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
  for (const auto& param : mParams) {
    const double value = param->Value();
    chunk.Put(&value);
  }
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  int pos = startPos;
  // A negative position stops the loop, so parameters after a failed read keep their values, and a
  // negative startPos is returned with nothing read.
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    mParams[static_cast<size_t>(i)]->Exchange(value);
  }
  return pos;
}

int IPluginBase::GetPluginVersion(bool decimal) const {
  const int version = static_cast<int>(mConfig.vendorVersion);
  if (!decimal) return version;
  // Version 2.2.0 is packed as 0x00020200 (131584) and gives 2 * 10000 + 2 * 100 + 0 = 20200.
  return ((version >> 16) & 0xFFFF) * 10000 + ((version >> 8) & 0xFF) * 100 + (version & 0xFF);
}

std::string IPluginBase::GetPluginVersionStr() const {
  const int version = static_cast<int>(mConfig.vendorVersion);
  char text[32];
  std::snprintf(text, sizeof text, "v%d.%d.%d", (version >> 16) & 0xFFFF, (version >> 8) & 0xFF,
                version & 0xFF);
  return text;
}

const char* IPluginBase::GetPresetName(int idx) const {
  return idx >= 0 && idx < NPresets() ? mPresetNames[static_cast<size_t>(idx)].c_str() : "";
}
