// The validator's driver for the module host in framework/aaxhost.
#include <string>

#include "framework/IPlugConfig.h"
#include "framework/aaxhost/AAX_CHostEffect.h"
#include "framework/aaxhost/AAX_CHostModule.h"
#include "tests/validator/PluginDriver.h"

namespace {

// Saving, restoring and comparing all pass this one identifier, so a chunk written by SaveState is
// the one the other two address.
constexpr AAX_CTypeID kStateChunk = FourCharCode("GRN1");

class AaxInstance final : public PluginInstance {
 public:
  explicit AaxInstance(std::unique_ptr<AAX_CHostEffect> effect) : mEffect(std::move(effect)) {}
  int Channels() const override { return mEffect->OutputChannels(); }
  void SetParameter(int idx, double normalized) override {
    // The interface counts parameters from 0 and the effect's IDs are decimal strings from 1:
    // index 0 becomes "1", index 6 becomes "7".
    mEffect->SetParameter(std::to_string(idx + 1), normalized);
  }
  void SetHostBypass(bool on) override { mEffect->SetParameter("", on ? 1.0 : 0.0); }
  void Render(float* const* inputs, float* const* outputs, int frames) override {
    mEffect->Render(inputs, outputs, frames);
  }
  std::vector<uint8_t> SaveState() override {
    std::vector<uint8_t> bytes;
    mEffect->ReadChunk(kStateChunk, &bytes);
    return bytes;
  }
  bool RestoreState(const std::vector<uint8_t>& bytes) override {
    return mEffect->WriteChunk(kStateChunk, bytes) == AAX_SUCCESS;
  }
  bool StateEquals(const std::vector<uint8_t>& bytes) override {
    bool equal = false;
    // Both the call's success and its answer are needed, so a comparison that fails reads as "not
    // equal".
    return mEffect->CompareChunk(kStateChunk, bytes, &equal) == AAX_SUCCESS && equal;
  }

 private:
  std::unique_ptr<AAX_CHostEffect> mEffect;
};

class AaxDriver final : public PluginDriver {
 public:
  ~AaxDriver() override { Unload(); }
  std::string Name() const override { return "module host"; }
  bool HasHostBypass() const override { return true; }  // the master bypass
  bool HasStateChunk() const override { return true; }
  // The module host announces no largest block: the framework sizes its buffers on the longest
  // block it has been given.
  bool TakesLargestBlock() const override { return false; }
  bool Load(std::string* error) override {
    mModule = AAX_CHostModule::Load(GRINDL_MODULE_PATH, error);
    if (!mModule) return false;
    mCollection = std::make_unique<AAX_CCollection>();
    // Describe has to run first, since it fills the list that is then checked. An empty list
    // counts as a failed load, which lets Create take entry 0.
    if (mModule->Describe(*mCollection) != AAX_SUCCESS || mCollection->Effects().empty()) {
      *error = "the module's description failed";
      return false;
    }
    return true;
  }
  void Unload() override {
    // The collection was filled by the module, so it goes first, while the module object still
    // exists. Resetting empty pointers does nothing, so the destructor may follow an explicit
    // Unload.
    mCollection.reset();
    mModule.reset();
  }
  std::unique_ptr<PluginInstance> Create(double sampleRate, int channels,
                                         int /*largestBlock*/) override {
    AAX_Result result = AAX_SUCCESS;
    // Needs a successful Load before it, as the collection is dereferenced unchecked. One channel
    // picks index 0, any other count index 1. A null effect alone signals failure to the caller;
    // the result code is not passed on.
    auto effect =
        AAX_CHostEffect::Create(*mCollection->Effects().at(0).descriptor, channels == 1 ? 0 : 1,
                                static_cast<float>(sampleRate), &result);
    if (!effect) return nullptr;
    return std::make_unique<AaxInstance>(std::move(effect));
  }

 private:
  std::unique_ptr<AAX_CHostModule> mModule;
  std::unique_ptr<AAX_CCollection> mCollection;
};

}  // namespace

std::unique_ptr<PluginDriver> MakeAaxDriver() {
  return std::make_unique<AaxDriver>();
}
