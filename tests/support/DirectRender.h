// The plug-in class driven directly, as `grindl render` drives it: settings in each parameter's
// own units, a reset, then the signal in blocks of 512 frames (or the given lengths, cycled) of
// 32-bit host buffers, with oversampling factors set before given blocks. What every host path
// (the tool, lilv, lv2apply, jalv) must sound like.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "plugin/Grindl.h"

namespace direct_render {

using Channels = std::vector<std::vector<float>>;   // one vector of samples per channel
using Settings = std::array<double, kNumParams>;    // each parameter in its own units
using FactorSchedule = std::map<size_t, int>;       // block number (from 0) -> factor set before it

inline Settings Defaults() {
  Settings values{};
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<size_t>(i)] = kParamTable[static_cast<size_t>(i)].defaultValue;
  return values;
}

// The defaults with some parameters changed: {{kGain, 6.0}, {kModel, kKrevo}}.
inline Settings With(std::initializer_list<std::pair<int, double>> changes) {
  Settings values = Defaults();
  for (const auto& [param, value] : changes) values[static_cast<size_t>(param)] = value;
  return values;
}

inline Channels Render(const Channels& in, double rateHz, const Settings& values,
                       const FactorSchedule& factors = {}, const std::vector<int>& blocks = {512}) {
  std::unique_ptr<Grindl> plug(MakePlug(InstanceInfo{}));
  for (int i = 0; i < kNumParams; ++i)
    plug->SetParameterValueInUnits(i, values[static_cast<size_t>(i)], kHost);
  plug->Prepare(rateHz);
  const int channels = static_cast<int>(in.size());
  const int frames = static_cast<int>(in[0].size());
  Channels out(in.size(), std::vector<float>(in[0].size()));
  size_t b = 0;
  for (int start = 0, n = 0; start < frames; start += n, ++b) {
    n = std::min(blocks[b % blocks.size()], frames - start);
    if (const auto factor = factors.find(b); factor != factors.end())
      plug->SetOversampling(factor->second);
    std::vector<const float*> ins;
    std::vector<float*> outs;
    for (int c = 0; c < channels; ++c) {
      ins.push_back(in[static_cast<size_t>(c)].data() + start);
      outs.push_back(out[static_cast<size_t>(c)].data() + start);
    }
    plug->ProcessBuffers(ins.data(), channels, outs.data(), channels, n);
  }
  return out;
}

// The same for interleaved samples (as sound files hold them), at one factor.
inline std::vector<float> RenderInterleaved(const std::vector<float>& interleaved, int channels,
                                            double rateHz, const Settings& values,
                                            int factor = 1) {
  const size_t n = static_cast<size_t>(channels);
  const size_t frames = interleaved.size() / n;
  Channels in(n, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < n; ++c) in[c][i] = interleaved[i * n + c];
  const Channels out = Render(in, rateHz, values, {{0, factor}});
  std::vector<float> result(interleaved.size());
  for (size_t i = 0; i < frames; ++i)
    for (size_t c = 0; c < n; ++c) result[i * n + c] = out[c][i];
  return result;
}

}  // namespace direct_render
