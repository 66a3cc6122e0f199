/*
 * Moves the state chunk between an IByteChunk and the host's stream, reading in pieces and writing
 * in one call.
 */
#include "framework/vst3/Vst3State.h"

#include <algorithm>
#include <cstdint>

#include "framework/StateChunkLayout.h"

namespace vst3 {

bool ReadState(v3_bstream** stream, int nParams, IByteChunk& chunk) {
  chunk.Clear();
  if (!stream || !*stream) return false;
  // The extra byte keeps an overlong stream from being cut to a chunk of exactly the right size:
  // it ends up one byte too big.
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

}  // namespace vst3
