// One channel's input carried through unprocessed with the delay the processing adds (the latency
// a host is told and compensates), so that a passed-through signal lines up with the processed
// one: a pedal switched out of circuit, a cross-fade between the two. Every frame of the channel
// goes through here, processed or not, so that the delayed signal has its history at any switch.
//
// y[n] = x[n - delayFrames], silence before the first frame; delayFrames from 0 (y = x, bit for
// bit) to kCapacityFrames. A plain value type with fixed capacity: nothing allocates, and clear()
// forgets the history. Audio thread only.
#pragma once

#include <algorithm>
#include <array>

template <class T, int kCapacityFrames>
class PassThroughDelay {
  static_assert(kCapacityFrames > 0);

 public:
  static constexpr int kCapacity = kCapacityFrames;

  // Takes in `frames` frames that are not passed through (the channel is processed): only the
  // history for a later delay. May be the output buffer itself before the processing writes it.
  void remember(const T* in, int frames) noexcept {
    for (int i = std::max(frames - kCapacityFrames, 0); i < frames; ++i) push(in[i]);
  }

  // Replaces `frames` frames, in place, by the channel's signal delayFrames earlier (clamped to
  // 0..kCapacityFrames), and takes them in.
  void delay(T* samples, int frames, int delayFrames) noexcept {
    const int d = std::clamp(delayFrames, 0, kCapacityFrames);
    for (int i = 0; i < frames; ++i) {
      const T x = samples[i];
      if (d > 0)
        samples[i] = mRing[static_cast<size_t>((mNext + kCapacityFrames - d) % kCapacityFrames)];
      push(x);
    }
  }

  void clear() noexcept {
    mRing.fill(T{});
    mNext = 0;
  }

 private:
  void push(T x) noexcept {
    mRing[static_cast<size_t>(mNext)] = x;
    mNext = mNext + 1 == kCapacityFrames ? 0 : mNext + 1;
  }

  std::array<T, static_cast<size_t>(kCapacityFrames)> mRing{};
  int mNext = 0;  // where the next frame goes; the frame d back sits d places before it
};
