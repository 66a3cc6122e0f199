#include "plugin/Grindl.h"

#include <cmath>

#include "editor/GrindlLayout.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/GrindlConfig.h"

Grindl::Grindl(const InstanceInfo& info) : IPlugAAX(info, MakeGrindlConfig()) {
  // Provisional coefficients (a 100 Hz corner at 24 kHz); processing refreshes them from the
  // real rate before any smoother steps.
  for (OnePoleSmoother& smoother : mSmoothers) {
    smoother.a = std::exp(-0.02617993877991494);
    smoother.b = 1.0 - smoother.a;
    smoother.state = 0.0;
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

void Grindl::ProcessBlock(sample** /*inputs*/, sample** /*outputs*/, int /*nFrames*/) {}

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
