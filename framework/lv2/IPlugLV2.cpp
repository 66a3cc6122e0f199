#include "framework/lv2/IPlugLV2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "framework/IPlugAPIBase.h"
#include "framework/IPlugProcessor.h"

namespace {

// The parameter value a port's float stands for: its shortest decimal form read as a double, so
// that a host's 3.3 is the same 3.3 a command line gives (plain widening would give 3.2999999523).
double UnitsFromPortValue(float value) {
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  double units = static_cast<double>(value);
  if (written.ec == std::errc{}) std::from_chars(text, written.ptr, units);
  return units;
}

}  // namespace

std::unique_ptr<IPlugLV2> IPlugLV2::Create(const LV2PlugDescription& description, double sampleRate,
                                           const LV2_Feature* const* /*features*/) {
  if (!std::isfinite(sampleRate) || sampleRate < description.minSampleRate ||
      sampleRate > description.maxSampleRate)
    return nullptr;
  try {
    LV2PlugInstance instance = description.factory();
    if (!instance.plug || !instance.processor) return nullptr;
    std::unique_ptr<IPlugLV2> lv2(new IPlugLV2(description, sampleRate, std::move(instance)));
    if (!lv2->Prepare(lv2->mInstance)) return nullptr;
    return lv2;
  } catch (const std::exception&) {
    return nullptr;  // nothing may cross into the host
  }
}

IPlugLV2::IPlugLV2(const LV2PlugDescription& description, double sampleRate,
                   LV2PlugInstance instance)
    : mDescription(description), mSampleRate(sampleRate), mInstance(std::move(instance)) {
  mNParams = mInstance.plug->NParams();
  const size_t nControls = static_cast<size_t>(mNParams) + description.controlInputs.size();
  mControls.assign(nControls, nullptr);
  mLastValues.assign(nControls, 0.0f);
  mAudio.assign(static_cast<size_t>(description.nAudioInputs + description.nAudioOutputs), nullptr);
  mControlOutputs.assign(description.controlOutputs.size(), nullptr);
  mInputPieces.assign(static_cast<size_t>(description.nAudioInputs), nullptr);
  mOutputPieces.assign(static_cast<size_t>(description.nAudioOutputs), nullptr);
  mFadeFrames = std::max(1, static_cast<int>(std::lround(sampleRate * kEnableFadeSeconds)));
  mWetFrames = mFadeFrames;
  if (description.enabledParam >= 0 && description.enabledParam < mNParams) {
    mDryInputs.assign(static_cast<size_t>(description.nAudioInputs),
                      std::vector<float>(static_cast<size_t>(kFadePieceFrames)));
    mDryDelays.resize(static_cast<size_t>(description.nAudioInputs));
  }
}

IPlugLV2::~IPlugLV2() = default;

bool IPlugLV2::Prepare(LV2PlugInstance& instance) const {
  if (instance.plug->NParams() != mNParams) return false;
  instance.processor->Prepare(mSampleRate);
  return true;
}

void IPlugLV2::ConnectPort(uint32_t port, void* data) {
  if (port < static_cast<uint32_t>(mNParams)) {
    mControls[port] = static_cast<const float*>(data);
    return;
  }
  uint32_t rest = port - static_cast<uint32_t>(mNParams);
  if (rest < mAudio.size()) {
    mAudio[rest] = static_cast<float*>(data);
    return;
  }
  rest -= static_cast<uint32_t>(mAudio.size());
  const size_t nControlInputs = mDescription.controlInputs.size();
  if (rest < nControlInputs) {
    mControls[static_cast<size_t>(mNParams) + rest] = static_cast<const float*>(data);
    return;
  }
  rest -= static_cast<uint32_t>(nControlInputs);
  if (rest < mControlOutputs.size()) mControlOutputs[rest] = static_cast<float*>(data);
}

void IPlugLV2::Activate() {
  if (mHasRun) {
    try {
      LV2PlugInstance fresh = mDescription.factory();
      if (fresh.plug && fresh.processor && Prepare(fresh)) {
        mInstance = std::move(fresh);
        for (auto& delay : mDryDelays) delay.clear();  // as the fresh plug-in's own
      }
    } catch (const std::exception&) {
      // Keep the instance we have: its history stays, but it still plays.
    }
  }
  mApplyAll = true;
  mHasRun = false;
}

void IPlugLV2::ApplyControlPorts() {
  IPlugAPIBase& plug = *mInstance.plug;
  for (size_t i = 0; i < mControls.size(); ++i) {
    const float* port = mControls[i];
    if (!port) continue;
    const float value = *port;
    float& last = mLastValues[i];
    // An infinite value names no setting and is ignored; NaN gives the parameter's default, as
    // on every other host path. Values are compared by their bits, so a NaN is applied once.
    if (std::isinf(value) || (!mApplyAll && std::memcmp(&value, &last, sizeof value) == 0))
      continue;
    last = value;
    const int param = static_cast<int>(i);
    if (param < mNParams) {
      const double units =
          std::isnan(value) ? plug.GetParam(param)->GetDefault() : UnitsFromPortValue(value);
      if (param == mDescription.enabledParam && !mDryInputs.empty())
        ApplyEnabled(units);
      else
        plug.SetParameterValueInUnits(param, units, kHost);
    } else {
      const LV2ControlInput& input = mDescription.controlInputs[i - static_cast<size_t>(mNParams)];
      input.apply(plug, std::isnan(value) ? input.defaultValue : value);
    }
  }
  if (mApplyAll) {
    // Start on these values, without a glide (Prepare allocates nothing).
    mInstance.processor->Prepare(mSampleRate);
    mApplyAll = false;
  }
}

void IPlugLV2::ApplyEnabled(double units) {
  IPlugAPIBase& plug = *mInstance.plug;
  const int index = mDescription.enabledParam;
  plug.SetParameterValueInUnits(index, units, kHost);
  const IParam& param = *plug.GetParam(index);
  mEnabled = param.Value() > param.GetMin();
  // At activation there is nothing to fade from.
  if (mApplyAll) {
    mWetFrames = mEnabled ? mFadeFrames : 0;
    return;
  }
  // The processed signal is needed until the fade towards the input has ended.
  if (!mEnabled && mWetFrames > 0) plug.SetParameterValueInUnits(index, param.GetMax(), kHost);
}

void IPlugLV2::WriteControlOutputs() {
  for (size_t i = 0; i < mControlOutputs.size(); ++i)
    if (float* port = mControlOutputs[i])
      *port = mDescription.controlOutputs[i].read(*mInstance.plug);
}

void IPlugLV2::Run(uint32_t nFrames) {
  ApplyControlPorts();
  WriteControlOutputs();
  mHasRun = true;
  if (std::find(mAudio.begin(), mAudio.end(), nullptr) != mAudio.end()) {
    // What the buffers held would play on: the host hears silence instead.
    for (size_t c = static_cast<size_t>(mDescription.nAudioInputs); c < mAudio.size(); ++c)
      if (mAudio[c]) std::fill_n(mAudio[c], nFrames, 0.0f);
    return;
  }

  uint32_t done = 0;
  do {
    const int target = mEnabled ? mFadeFrames : 0;
    if (mDryInputs.empty() || mWetFrames == target) {
      // The rest at once: the processor takes a run longer than its buffers in pieces itself.
      RememberInputs(done, nFrames - done);
      ProcessPiece(done, nFrames - done);
      return;
    }
    // A fading piece fits the saved input and ends where the fade ends, so that the plug-in
    // leaves circuit at that frame.
    const uint32_t frames = std::min({nFrames - done, static_cast<uint32_t>(kFadePieceFrames),
                                      static_cast<uint32_t>(std::abs(target - mWetFrames))});
    ProcessFadingPiece(done, frames);
    if (mWetFrames == 0) {
      const int index = mDescription.enabledParam;
      mInstance.plug->SetParameterValueInUnits(index, mInstance.plug->GetParam(index)->GetMin(),
                                               kHost);
    }
    done += frames;
  } while (done < nFrames);
}

void IPlugLV2::ProcessPiece(uint32_t start, uint32_t frames) {
  const auto nInputs = static_cast<size_t>(mDescription.nAudioInputs);
  const auto nOutputs = static_cast<size_t>(mDescription.nAudioOutputs);
  for (size_t c = 0; c < nInputs; ++c) mInputPieces[c] = mAudio[c] + start;
  for (size_t c = 0; c < nOutputs; ++c) mOutputPieces[c] = mAudio[nInputs + c] + start;
  mInstance.processor->ProcessBuffers(mInputPieces.data(), static_cast<int>(nInputs),
                                      mOutputPieces.data(), static_cast<int>(nOutputs),
                                      static_cast<int>(frames));
}

void IPlugLV2::ProcessFadingPiece(uint32_t start, uint32_t frames) {
  const auto nInputs = static_cast<size_t>(mDescription.nAudioInputs);
  const auto nOutputs = static_cast<size_t>(mDescription.nAudioOutputs);
  // The host may process in place: the input is kept before the output overwrites it.
  const int latency = LatencyFrames();
  for (size_t c = 0; c < nInputs; ++c) {
    std::copy_n(mAudio[c] + start, frames, mDryInputs[c].begin());
    mDryDelays[c].delay(mDryInputs[c].data(), static_cast<int>(frames), latency);
  }
  ProcessPiece(start, frames);
  const int step = mEnabled ? 1 : -1;
  for (uint32_t i = 0; i < frames; ++i) {
    mWetFrames += step;
    const float wet = static_cast<float>(mWetFrames) / static_cast<float>(mFadeFrames);
    for (size_t c = 0; c < nOutputs; ++c) {
      float& out = mAudio[nInputs + c][start + i];
      const float dry = c < nInputs ? mDryInputs[c][i] : 0.0f;
      out = wet * out + (1.0f - wet) * dry;
    }
  }
}

void IPlugLV2::RememberInputs(uint32_t start, uint32_t frames) {
  for (size_t c = 0; c < mDryDelays.size(); ++c)
    mDryDelays[c].remember(mAudio[c] + start, static_cast<int>(frames));
}

int IPlugLV2::LatencyFrames() const {
  return mDescription.latencyFrames ? mDescription.latencyFrames(*mInstance.plug) : 0;
}

namespace {

IPlugLV2* Instance(LV2_Handle handle) {
  return static_cast<IPlugLV2*>(handle);
}

LV2_Handle InstantiateCallback(const LV2_Descriptor* descriptor, double sampleRate,
                               const char* /*bundlePath*/, const LV2_Feature* const* features) {
  // The LV2 descriptor is the first member of ours.
  const auto* ours = reinterpret_cast<const IPlugLV2Descriptor*>(descriptor);
  return IPlugLV2::Create(*ours->description, sampleRate, features).release();
}

void ConnectPortCallback(LV2_Handle handle, uint32_t port, void* data) {
  Instance(handle)->ConnectPort(port, data);
}

void ActivateCallback(LV2_Handle handle) {
  Instance(handle)->Activate();
}

void RunCallback(LV2_Handle handle, uint32_t nFrames) {
  Instance(handle)->Run(nFrames);
}

void DeactivateCallback(LV2_Handle /*handle*/) {}

void CleanupCallback(LV2_Handle handle) {
  delete Instance(handle);
}

const void* ExtensionDataCallback(const char* /*uri*/) {
  return nullptr;
}

}  // namespace

IPlugLV2Descriptor MakeLV2Descriptor(const LV2PlugDescription& description) {
  return {{description.uri, InstantiateCallback, ConnectPortCallback, ActivateCallback, RunCallback,
           DeactivateCallback, CleanupCallback, ExtensionDataCallback},
          &description};
}
