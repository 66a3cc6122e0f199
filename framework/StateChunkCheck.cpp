/*
 * Checks a state chunk by its exact length, then its leading editor width, height and scale, then
 * its parameter values, without touching a parameter.
 */
#include "framework/StateChunkCheck.h"

#include <cmath>
#include <cstdint>

#include "framework/IByteChunk.h"
#include "framework/StateChunkLayout.h"

namespace state_chunk {

bool IsLoadable(const IByteChunk& chunk, int nParams) {
  if (chunk.Size() != ChunkBytes(nParams)) return false;
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  int pos = chunk.Get(&width, 0);
  pos = chunk.Get(&height, pos);
  chunk.Get(&scale, pos);
  // Both range comparisons are false for a NaN scale, so isfinite must catch it.
  if (width < 0 || width > kMaxEditorPixels || height < 0 || height > kMaxEditorPixels ||
      !std::isfinite(scale) || scale < 0.0f || scale > kMaxEditorScale)
    return false;
  for (int i = 0; i < nParams; ++i) {
    double value = 0.0;
    chunk.Get(&value, ParamOffset(i));
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace state_chunk
