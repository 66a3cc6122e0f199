// The layout of the state chunk the framework writes and reads (the editor delegate's block,
// then the parameter values): the editor block's width and height as 32-bit signed integers and
// its draw scale as a 32-bit float, then each parameter's value as a 64-bit float in index
// order, little-endian, without header or version. Whoever reads a chunk's bytes by position
// (the AAX wrapper's comparison, a settings-file reader) takes the offsets from here.
#pragma once

#include <cstdint>

namespace state_chunk {

inline constexpr int kEditorBlockBytes = 2 * sizeof(int32_t) + sizeof(float);
inline constexpr int kParamValueBytes = sizeof(double);

// Where parameter `paramIdx`'s value starts.
constexpr int ParamOffset(int paramIdx) {
  return kEditorBlockBytes + paramIdx * kParamValueBytes;
}
// The whole chunk of a plug-in with `numParams` parameters.
constexpr int ChunkBytes(int numParams) {
  return ParamOffset(numParams);
}

}  // namespace state_chunk
