#include "plugin/Grindl.h"

#include <cmath>

#include "plugin/ClipModels.h"
#include "plugin/GrindlConfig.h"
#include "plugin/GrindlEditor.h"

Grindl::Grindl(const InstanceInfo& info) : IPlugAAX(info, MakeGrindlConfig()) {
  // Provisional coefficients (a 100 Hz corner at 24 kHz); processing refreshes them from the
  // real rate before any smoother steps.
  for (OnePoleSmoother& smoother : mSmoothers) {
    smoother.a = std::exp(-0.02617993877991494);
    smoother.b = 1.0 - smoother.a;
    smoother.state = 0.0;
  }

  mPreTone = StereoPreToneFilter{};
  mToneStack.clear();
  mDcBlocker = StereoDcBlocker{};

  for (int i = 0; i < kNumParams; ++i) {
    const ParamRow& row = kParamTable[static_cast<size_t>(i)];
    IParam* param = GetParam(i);
    if (row.isInteger) {
      param->InitInt(row.name, static_cast<int>(row.defaultValue), static_cast<int>(row.minValue),
                     static_cast<int>(row.maxValue));
    } else if (row.powExponent != 0.0) {
      param->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step, "",
                        IParam::kFlagsNone, "", IParam::ShapePowCurve{row.powExponent});
    } else {
      param->InitDouble(row.name, row.defaultValue, row.minValue, row.maxValue, row.step);
    }
    if (i == kModel)
      for (int m = 0; m < kNumModels; ++m)
        param->SetDisplayText(m, kModelNames[static_cast<size_t>(m)]);
  }

  AttachGrindlEditor(*this);
}

void Grindl::OnParamChange(int paramIdx) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double value = param->Value();
  switch (paramIdx) {
    case kGain:
      Store(mGainTarget, value);
      break;
    case kModel:
      Store(mModelIndex, static_cast<int>(value));
      break;
    case kTone:
      Store(mToneTarget, value / 10.0);
      break;
    case kBass:
      Store(mBassTarget, value / 10.0);
      break;
    case kTreble:
      Store(mTrebleTarget, value / 10.0);
      break;
    case kOut:
      Store(mOutTarget, value / 10.0);
      break;
    case kBypass: {
      // Only a value that truncates to exactly 0 or 1 moves the flag.
      const int n = static_cast<int>(value);
      if (n == 0 || n == 1) Store(mBypassFlag, n);
      break;
    }
    default:
      break;
  }
}

void Grindl::OnReset() {
  mSmoothers[kOutSmoother].snap(Load(mOutTarget));
  mSmoothers[kGainSmoother].snap(Load(mGainTarget));
  mSmoothers[kToneSmoother].snap(Load(mToneTarget));
  mSmoothers[kBassSmoother].snap(Load(mBassTarget));
  mSmoothers[kTrebleSmoother].snap(Load(mTrebleTarget));
}

// Audio thread. No allocation, no lock; targets are read at each use, Model and Bypass once per
// frame.
void Grindl::ProcessBlock(sample** inputs, sample** outputs, int nFrames) {
  const double fs = GetSampleRate();
  mToneStack.setup(fs);
  if (nFrames <= 0) return;

  OnePoleSmoother& tone = mSmoothers[kToneSmoother];
  OnePoleSmoother& bass = mSmoothers[kBassSmoother];
  OnePoleSmoother& treble = mSmoothers[kTrebleSmoother];
  OnePoleSmoother& out = mSmoothers[kOutSmoother];
  // The coefficient pairs depend on the rate alone: refreshing them when it changes gives the
  // same values as refreshing them every frame.
  if (fs != mSmootherRateHz) {
    for (OnePoleSmoother& smoother : mSmoothers) smoother.refresh(fs);
    mSmootherRateHz = fs;
  }

  const sample* inL = inputs[0];
  const sample* inR = inputs[1];
  sample* outL = outputs[0];
  sample* outR = outputs[1];
  for (int i = 0; i < nFrames; ++i) {
    mPreTone.setup(0, fs, tone.step(Load(mToneTarget)));
    mPreTone.setup(1, fs, tone.step(Load(mToneTarget)));
    const Lanes2 x = mDcBlocker.step(mPreTone.step(Lanes2{inL[i], inR[i]}));

    // The clip curves are table look-ups, one channel at a time.
    const int model = Load(mModelIndex);
    const double clippedL = ClipSample(model, Load(mGainTarget), x[0]);
    const double clippedR = ClipSample(model, Load(mGainTarget), x[1]);

    const double h1 = treble.step(Load(mTrebleTarget));
    const double d1 = bass.step(Load(mBassTarget));
    const double h2 = treble.step(Load(mTrebleTarget));
    const double d2 = bass.step(Load(mBassTarget));
    const Lanes2 y =
        mToneStack.step(Lanes2{clippedL, clippedR}, Lanes2{0.25, 0.25}, Lanes2{0.25, 0.25},
                        Lanes2{d1, d2}, Lanes2{0.5, 0.5}, Lanes2{h1, h2});
    const double yL = y[0];
    const double yR = y[1];

    if (Load(mBypassFlag) != 0) {
      outL[i] = out.step(Load(mOutTarget)) * yL;
      outR[i] = out.step(Load(mOutTarget)) * yR;
    } else {
      outL[i] = inL[i];
      outR[i] = inR[i];
    }
  }
  RecoverNonFiniteChannels();
}

void Grindl::RecoverNonFiniteChannels() {
  for (int c = 0; c < 2; ++c) {
    if (mPreTone.finite(c) && mDcBlocker.finite(c) && mToneStack.finite(c)) continue;
    mPreTone.clear(c);
    mDcBlocker.clear(c);
    mToneStack.clear(c);
  }
}

bool Grindl::SerializeState(IByteChunk& chunk) const {
  SerializeEditorState(chunk);
  SerializeParams(chunk);
  return true;
}

int Grindl::UnserializeState(const IByteChunk& chunk, int startPos) {
  const int pos = UnserializeEditorState(chunk, startPos);
  return UnserializeParams(chunk, pos);
}

Grindl::Targets Grindl::GetTargets() const {
  return {Load(mGainTarget),   Load(mModelIndex), Load(mToneTarget), Load(mBassTarget),
          Load(mTrebleTarget), Load(mOutTarget),  Load(mBypassFlag)};
}
