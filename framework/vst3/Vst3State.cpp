#include "framework/vst3/Vst3State.h"

#include <cmath>
#include <cstdint>

#include "framework/StateChunkLayout.h"

namespace vst3 {

bool ReadState(v3_bstream** stream, int nParams, IByteChunk& chunk) {
  chunk.Clear();
  if (!stream || !*stream) return false;
  const int limit = state_chunk::ChunkBytes(nParams) + 1;
  uint8_t buffer[256];
  while (chunk.Size() < limit) {
    int32_t got = 0;
    const int32_t want = std::min<int32_t>(static_cast<int32_t>(sizeof buffer), limit - chunk.Size());
    if (v3_cpp_obj(stream)->read(stream, buffer, want, &got) != V3_OK) return false;
    if (got <= 0) break;
    chunk.PutBytes(buffer, std::min(got, want));
  }
  return true;
}

bool WriteState(v3_bstream** stream, const IByteChunk& chunk) {
  if (!stream || !*stream) return false;
  int32_t written = 0;
  void* data = const_cast<uint8_t*>(chunk.GetData());
  return v3_cpp_obj(stream)->write(stream, data, chunk.Size(), &written) == V3_OK &&
         written == chunk.Size();
}

bool IsStateChunk(const IByteChunk& chunk, int nParams) {
  if (chunk.Size() != state_chunk::ChunkBytes(nParams)) return false;
  int32_t width = 0;
  int32_t height = 0;
  float scale = 0.0f;
  int pos = chunk.Get(&width, 0);
  pos = chunk.Get(&height, pos);
  pos = chunk.Get(&scale, pos);
  if (width < 0 || height < 0 || !std::isfinite(scale) || scale < 0.0f) return false;
  for (int i = 0; i < nParams; ++i) {
    double value = 0.0;
    chunk.Get(&value, state_chunk::ParamOffset(i));
    if (!std::isfinite(value)) return false;
  }
  return true;
}

}  // namespace vst3
