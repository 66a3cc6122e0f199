// The five clipping models: the drive multiply and the clip curve (with its fixed factor) that
// the Model index selects. The asymmetric models pick their curve by the sign bit of the
// conditioned sample x itself, before the drive, so -0.0 counts as negative.
#pragma once

#include <cmath>

#include "dsp/ClipCurves.h"
#include "plugin/GrindlParams.h"

inline double ClipSample(int model, double drive, double x) {
  const double driven = drive * x;
  switch (model) {
    case kBorgul:
      return BorgulCurve(driven) * 0.5;
    case kHalverdun:
      return HalverdunCurve(driven);
    case kMossel:
      return std::signbit(x) ? MosselNegativeCurve(driven) : MosselPositiveCurve(driven) * 0.5;
    case kKrevo:
      return std::signbit(x) ? KrevoNegativeCurve(driven) : KrevoPositiveCurve(driven) * 2.0;
    default:
      return TavikCurve(driven);  // kTavik; the index never leaves 0..4
  }
}
