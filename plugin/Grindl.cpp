#include "plugin/Grindl.h"

#include <cmath>

#include "editor/GrindlLayout.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/ClipModels.h"
#include "plugin/GrindlConfig.h"

Grindl::Grindl(const InstanceInfo& info) : IPlugAAX(info, MakeGrindlConfig()) {
  // Provisional coefficients (a 100 Hz corner at 24 kHz); processing refreshes them from the
  // real rate before any smoother steps.
  for (OnePoleSmoother& smoother : mSmoothers) {
    smoother.a = std::exp(-0.02617993877991494);
    smoother.b = 1.0 - smoother.a;
    smoother.state = 0.0;
  }

  for (int c = 0; c < 2; ++c) {
    mPreTone[c] = PreToneFilter{};
    mToneStack[c].clear();
    mDcBlocker[c] = DcBlocker{};
  }

  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec& spec = kParamSpecs[static_cast<size_t>(i)];
    IParam* param = GetParam(i);
    if (spec.isInteger) {
      param->InitInt(spec.name, static_cast<int>(spec.defaultValue),
                     static_cast<int>(spec.minValue), static_cast<int>(spec.maxValue));
    } else if (spec.powExponent != 0.0) {
      param->InitDouble(spec.name, spec.defaultValue, spec.minValue, spec.maxValue, spec.step, "",
                        IParam::kFlagsNone, "", IParam::ShapePowCurve{spec.powExponent});
    } else {
      param->InitDouble(spec.name, spec.defaultValue, spec.minValue, spec.maxValue, spec.step);
    }
    if (i == kModel)
      for (int m = 0; m < kNumModels; ++m) param->SetDisplayText(m, kModelNames[static_cast<size_t>(m)]);
  }

  SetEditorFactory([this] {
    return std::make_unique<IGraphics>(*this, kEditorWidth, kEditorHeight, kEditorFps, kEditorDrawScale);
  });
  SetLayoutFunction([](IGraphics* graphics) { GrindlLayout(graphics); });
}

void Grindl::OnParamChange(int paramIdx) {
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double value = param->Value();
  switch (paramIdx) {
    case kGain: Store(mGainTarget, value); break;
    case kModel: Store(mModelIndex, static_cast<int>(value)); break;
    case kTone: Store(mToneTarget, value / 10.0); break;
    case kBass: Store(mBassTarget, value / 10.0); break;
    case kTreble: Store(mTrebleTarget, value / 10.0); break;
    case kOut: Store(mOutTarget, value / 10.0); break;
    case kBypass: {
      // Only a value that truncates to exactly 0 or 1 moves the flag.
      const int n = static_cast<int>(value);
      if (n == 0 || n == 1) Store(mBypassFlag, n);
      break;
    }
    default: break;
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
  mToneStack[0].setup(fs);
  mToneStack[1].setup(fs);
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
    mPreTone[0].setup(fs, tone.step(Load(mToneTarget)));
    mPreTone[1].setup(fs, tone.step(Load(mToneTarget)));
    const double xL = mDcBlocker[0].step(mPreTone[0].step(inL[i]));
    const double xR = mDcBlocker[1].step(mPreTone[1].step(inR[i]));

    const int model = Load(mModelIndex);
    const double clippedL = ClipSample(model, Load(mGainTarget), xL);
    const double clippedR = ClipSample(model, Load(mGainTarget), xR);

    const double h1 = treble.step(Load(mTrebleTarget));
    const double d1 = bass.step(Load(mBassTarget));
    const double yL = mToneStack[0].step(clippedL, 0.25, 0.25, d1, 0.5, h1);
    const double h2 = treble.step(Load(mTrebleTarget));
    const double d2 = bass.step(Load(mBassTarget));
    const double yR = mToneStack[1].step(clippedR, 0.25, 0.25, d2, 0.5, h2);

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
    if (mPreTone[c].finite() && mDcBlocker[c].finite() && mToneStack[c].finite()) continue;
    mPreTone[c].clear();
    mDcBlocker[c].clear();
    mToneStack[c].clear();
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
  return {Load(mGainTarget), Load(mModelIndex),   Load(mToneTarget), Load(mBassTarget),
          Load(mTrebleTarget), Load(mOutTarget), Load(mBypassFlag)};
}
