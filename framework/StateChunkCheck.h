// Whether bytes a host hands back are a state chunk of ours (layout in StateChunkLayout.h), for
// format wrappers that must refuse a short, long or foreign state before it reaches the plug-in.
#pragma once

class IByteChunk;

namespace state_chunk {

// The chunk's exact length for `nParams` parameters, an editor block a panel can take (sizes from
// 0 to kMaxEditorPixels, a finite scale from 0 to kMaxEditorScale) and values that are numbers.
bool IsLoadable(const IByteChunk& chunk, int nParams);

inline constexpr int kMaxEditorPixels = 16384;
inline constexpr float kMaxEditorScale = 8.0f;

}  // namespace state_chunk
