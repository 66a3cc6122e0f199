// The processing chain written out frame by frame in the documented order, over components given
// as template arguments: the real ones (bit for bit what the plug-in must give) or plain ones
// written from their formulas (tests/accuracy/PlainChain.h). Per frame: the Tone smoother and
// the pre-tone set-up per channel, conditioning, clipping with the unsmoothed Gain, the Treble
// then the Bass smoother and the tone stack per channel, then the Out smoother per channel (or
// the dry input when the footswitch is out). Block() is the per-block tone-stack set-up.
#pragma once

#include <cmath>

#include "plugin/ClipModels.h"
#include "plugin/Grindl.h"
#include "plugin/OnePoleSmoother.h"

template <class PreTone, class DcBlock, class ToneStack>
class ReferenceChain {
 public:
  explicit ReferenceChain(double rateHz) : fs_(rateHz) {
    // The provisional coefficients every smoother starts with; Frame() replaces them.
    for (auto& s : smoothers_) {
      s.a = CorrectlyRoundedExp(-0.02617993877991494);
      s.b = 1.0 - s.a;
    }
    for (auto& t : toneStack_)
      if constexpr (requires { t.clear(); }) t.clear();
  }
  void SetTargets(const Grindl::Targets& t) { targets_ = t; }
  void Reset() {
    smoothers_[kOut].snap(targets_.out01);
    smoothers_[kTone].snap(targets_.tone01);
    smoothers_[kBass].snap(targets_.bass01);
    smoothers_[kTreble].snap(targets_.treble01);
  }
  void Block() {
    toneStack_[0].setup(fs_);
    toneStack_[1].setup(fs_);
  }
  void Frame(double inL, double inR, double& outL, double& outR) {
    for (auto& s : smoothers_) s.refresh(fs_);
    pre_[0].setup(fs_, smoothers_[kTone].step(targets_.tone01));
    pre_[1].setup(fs_, smoothers_[kTone].step(targets_.tone01));
    const double xL = dc_[0].step(pre_[0].step(inL));
    const double xR = dc_[1].step(pre_[1].step(inR));
    const double cL = ClipSample(targets_.model, targets_.gain, xL);
    const double cR = ClipSample(targets_.model, targets_.gain, xR);
    const double h1 = smoothers_[kTreble].step(targets_.treble01);
    const double d1 = smoothers_[kBass].step(targets_.bass01);
    const double yL = toneStack_[0].step(cL, 0.25, 0.25, d1, 0.5, h1);
    const double h2 = smoothers_[kTreble].step(targets_.treble01);
    const double d2 = smoothers_[kBass].step(targets_.bass01);
    const double yR = toneStack_[1].step(cR, 0.25, 0.25, d2, 0.5, h2);
    if (targets_.bypass) {
      outL = smoothers_[kOut].step(targets_.out01) * yL;
      outR = smoothers_[kOut].step(targets_.out01) * yR;
    } else {
      outL = inL;
      outR = inR;
    }
  }

 private:
  enum { kTone, kBass, kTreble, kOut, kCount };
  double fs_;
  OnePoleSmoother smoothers_[kCount];
  Grindl::Targets targets_{};
  PreTone pre_[2];
  DcBlock dc_[2];
  ToneStack toneStack_[2];
};
