// grindl_module_trace: drives a Grindl module through the small host exactly as a host would and
// writes what comes out, so that the Linux and the Windows builds can be compared byte for byte
// (tests/windows/compare_with_linux.py). Built for both platforms from this one source.
//
//   grindl_module_trace MODULE trace OUT       every case of the table below: the output samples
//                                              (32-bit float) and the state chunk at the end
//   grindl_module_trace MODULE restore IN OUT  the chunk IN loaded into a stereo instance, then
//                                              read back into OUT
//
// The input is made with additions and multiplications only (no library maths), so that it is
// the same on every platform.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/IPlugConfig.h"
#include "framework/aaxhost/AAX_CHostEffect.h"
#include "framework/aaxhost/AAX_CHostModule.h"

namespace {

constexpr float kSampleRate = 44100.0f;
constexpr AAX_CTypeID kChunkID = FourCharCode("GRN1");

// Block lengths a host might send, in turn; parameters move between blocks.
constexpr int kBlocks[] = {1, 17, 512, 300, 64, 1000, 7, 2048, 129, 333};

// A knob movement: before block `block`, host parameter `id` goes to `normalized`.
struct Move {
  int block;
  const char* id;
  double normalized;
};

constexpr Move kMoves[] = {
    {1, "1", 0.8},  {2, "3", 0.1},  {3, "4", 0.9}, {3, "5", 0.2}, {4, "6", 1.0},
    {5, "1", 0.35}, {6, "3", 0.95}, {7, "5", 0.7}, {8, "7", 0.0}, {9, "7", 1.0},
};

struct Noise {
  uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (1.0f / 8388608.0f) - 1.0f;  // -1 .. 1
  }
};

std::unique_ptr<AAX_CHostModule> LoadModule(const char* path) {
  std::string error;
  auto module = AAX_CHostModule::Load(path, &error);
  if (!module) std::fprintf(stderr, "grindl_module_trace: %s\n", error.c_str());
  return module;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void Append(std::vector<uint8_t>& out, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

int Trace(const AAX_CEffectDescriptor& effect, const std::string& outPath) {
  std::vector<uint8_t> out;
  for (size_t component = 0; component < 2; ++component) {
    for (int model = 0; model < 5; ++model) {
      AAX_Result result = AAX_SUCCESS;
      auto instance = AAX_CHostEffect::Create(effect, component, kSampleRate, &result);
      if (!instance) {
        std::fprintf(stderr, "grindl_module_trace: no instance (result %d)\n", result);
        return 1;
      }
      instance->SetParameter("2", model / 4.0);
      const int channels = instance->InputChannels();
      std::vector<Noise> noise;
      for (int c = 0; c < channels; ++c) noise.push_back({static_cast<uint32_t>(12345 + 777 * c)});
      int saw = 0;
      for (int block = 0; block < static_cast<int>(std::size(kBlocks)); ++block) {
        for (const Move& move : kMoves)
          if (move.block == block) instance->SetParameter(move.id, move.normalized);
        const int frames = kBlocks[block];
        std::vector<std::vector<float>> in(static_cast<size_t>(channels),
                                           std::vector<float>(static_cast<size_t>(frames)));
        std::vector<std::vector<float>> res(in);
        for (int i = 0; i < frames; ++i, saw = (saw + 1) % 100)
          for (int c = 0; c < channels; ++c)
            in[static_cast<size_t>(c)][static_cast<size_t>(i)] =
                0.4f * noise[static_cast<size_t>(c)].Next() + 0.006f * static_cast<float>(saw - 50);
        std::vector<float*> inputs, outputs;
        for (int c = 0; c < channels; ++c) {
          inputs.push_back(in[static_cast<size_t>(c)].data());
          outputs.push_back(res[static_cast<size_t>(c)].data());
        }
        instance->Render(inputs.data(), outputs.data(), frames);
        for (const auto& channel : res) Append(out, channel.data(), channel.size() * sizeof(float));
      }
      std::vector<uint8_t> chunk;
      if (instance->ReadChunk(kChunkID, &chunk) != AAX_SUCCESS) return 1;
      Append(out, chunk.data(), chunk.size());
    }
  }
  return WriteFile(outPath, out) ? 0 : 1;
}

int Restore(const AAX_CEffectDescriptor& effect, const std::string& inPath,
            const std::string& outPath) {
  std::ifstream in(inPath, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  auto instance = AAX_CHostEffect::Create(effect, 1, kSampleRate);
  std::vector<uint8_t> back;
  if (!instance || instance->WriteChunk(kChunkID, bytes) != AAX_SUCCESS ||
      instance->ReadChunk(kChunkID, &back) != AAX_SUCCESS)
    return 1;
  return WriteFile(outPath, back) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[2] : "";
  if (!((mode == "trace" && argc == 4) || (mode == "restore" && argc == 5))) {
    std::fprintf(stderr, "usage: grindl_module_trace MODULE trace OUT | restore IN OUT\n");
    return 2;
  }
  const auto module = LoadModule(argv[1]);
  if (!module) return 1;
  int status = 1;
  {
    AAX_CCollection collection;
    if (module->Describe(collection) != AAX_SUCCESS || collection.Effects().empty()) return 1;
    const AAX_CEffectDescriptor& effect = *collection.Effects()[0].descriptor;
    status = mode == "trace" ? Trace(effect, argv[3]) : Restore(effect, argv[3], argv[4]);
  }
  return status;
}
