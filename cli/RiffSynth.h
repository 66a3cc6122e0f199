// A short, deterministic, guitar-like DI riff for the demo: plucked strings (Karplus-Strong)
// playing a palm-muted power-chord figure, mono, peaking near -6 dBFS.
#pragma once

#include <vector>

std::vector<float> SynthesizeRiff(int sampleRateHz);
