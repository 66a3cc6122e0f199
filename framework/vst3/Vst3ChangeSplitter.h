// Walks a block's parameter changes in the order of their sample offsets, so that a processor can
// run the audio up to each change, apply it, and go on: the audio between two changes hears the
// values in force from the first. Nothing is allocated; queues beyond kMaxQueues are applied at
// the block's start. Audio thread.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "framework/vst3/Vst3Api.h"

namespace vst3 {

class ChangeSplitter {
 public:
  static constexpr int kMaxQueues = 64;

  struct Point {
    v3_param_id id;
    double value;
  };

  // Starts on a block of nFrames with the host's changes (may be null).
  ChangeSplitter(v3_param_changes** changes, int32_t nFrames);

  // The offset of the next change, nFrames when none is left. Points at or beyond the block's end
  // come at nFrames; points out of order (before an earlier one of their queue) at the first
  // offset still to come.
  int32_t NextOffset() const;
  // True once every change has been handed out.
  bool Finished() const {
    for (int q = 0; q < mNQueues; ++q)
      if (mCursors[static_cast<size_t>(q)] < mCounts[static_cast<size_t>(q)]) return false;
    return true;
  }
  // Hands every change at NextOffset() to `apply(Point)` in queue order and moves on.
  template <class Apply>
  void TakeAt(int32_t offset, Apply&& apply) {
    for (int q = 0; q < mNQueues; ++q) {
      while (mCursors[static_cast<size_t>(q)] < mCounts[static_cast<size_t>(q)]) {
        int32_t at = 0;
        double value = 0.0;
        if (!ReadPoint(q, mCursors[static_cast<size_t>(q)], at, value)) {
          ++mCursors[static_cast<size_t>(q)];
          continue;
        }
        if (std::min(std::max(at, mDone), mNFrames) != offset) break;
        apply(Point{mIds[static_cast<size_t>(q)], value});
        ++mCursors[static_cast<size_t>(q)];
      }
    }
    mDone = offset;
  }

 private:
  bool ReadPoint(int queue, int32_t index, int32_t& offset, double& value) const;

  int32_t mNFrames;
  int32_t mDone = 0;
  int mNQueues = 0;
  std::array<v3_param_value_queue**, kMaxQueues> mQueues{};
  std::array<v3_param_id, kMaxQueues> mIds{};
  std::array<int32_t, kMaxQueues> mCounts{};
  std::array<int32_t, kMaxQueues> mCursors{};
};

}  // namespace vst3
