// The plug-in's state through a host's stream: exactly the chunk the plug-in writes (the layout in
// framework/StateChunkLayout.h), nothing added.
#pragma once

#include "framework/IByteChunk.h"
#include "framework/vst3/Vst3Api.h"

namespace vst3 {

// Reads the host's stream from where it stands into `chunk`, up to one byte more than a state
// chunk of `nParams` parameters holds; false when the stream is missing or fails.
bool ReadState(v3_bstream** stream, int nParams, IByteChunk& chunk);
// Writes the whole chunk; false when the stream is missing or takes less.
bool WriteState(v3_bstream** stream, const IByteChunk& chunk);
// (Whether the bytes read are a state of ours: state_chunk::IsLoadable.)

}  // namespace vst3
