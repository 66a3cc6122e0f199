/*
 * Collects the host's parameter queues into fixed arrays and finds the next offset at which one of
 * them has a change. NextOffset only looks; TakeAt advances the cursors and mDone, so a caller
 * alternates the two until the block is done.
 */
#include "framework/vst3/Vst3ChangeSplitter.h"

#include <algorithm>

namespace vst3 {

ChangeSplitter::ChangeSplitter(v3_param_changes** changes, int32_t nFrames)
    : mNFrames(std::max<int32_t>(nFrames, 0)) {
  if (!changes || !*changes) return;
  const int32_t count = v3_cpp_obj(changes)->get_param_count(changes);
  for (int32_t i = 0; i < count && mNQueues < kMaxQueues; ++i) {
    v3_param_value_queue** queue = v3_cpp_obj(changes)->get_param_data(changes, i);
    if (!queue || !*queue) continue;
    const auto q = static_cast<size_t>(mNQueues++);
    mQueues[q] = queue;
    mIds[q] = v3_cpp_obj(queue)->get_param_id(queue);
    mCounts[q] = std::max<int32_t>(v3_cpp_obj(queue)->get_point_count(queue), 0);
  }
}

bool ChangeSplitter::ReadPoint(int queue, int32_t index, int32_t& offset, double& value) const {
  v3_param_value_queue** q = mQueues[static_cast<size_t>(queue)];
  return v3_cpp_obj(q)->get_point(q, index, &offset, &value) == V3_OK;
}

int32_t ChangeSplitter::NextOffset() const {
  int32_t next = mNFrames;
  for (int q = 0; q < mNQueues; ++q) {
    const int32_t cursor = mCursors[static_cast<size_t>(q)];
    if (cursor >= mCounts[static_cast<size_t>(q)]) continue;
    int32_t at = 0;
    double value = 0.0;
    // A point the host cannot give is skipped by TakeAt at the current offset.
    if (!ReadPoint(q, cursor, at, value)) at = mDone;
    // The same clamp as in TakeAt, or a point could be announced at one offset and never match
    // there. With mDone 64 and 256 frames, a point at 10 comes at 64 and one at 300 at 256.
    next = std::min(next, std::clamp(at, mDone, mNFrames));
  }
  return next;
}

}  // namespace vst3
