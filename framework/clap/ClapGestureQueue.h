// What the editor did to the parameters, on its way to the host: gesture begins, values and
// gesture ends, pushed by the editor's thread (the host's main thread) and sent as output events
// by process or params.flush, which the host never runs at the same time. One producer, one
// consumer, fixed size: nothing allocates or locks. When full, the newest edits are dropped from
// the host's record (the sound has them already).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct ClapEdit {
  uint16_t type = 0;  // CLAP_EVENT_PARAM_GESTURE_BEGIN, _VALUE or _GESTURE_END
  uint32_t paramId = 0;
  double value = 0.0;  // in the parameter's units (value events)
};

class ClapGestureQueue {
 public:
  static constexpr uint32_t kCapacity = 256;

  // Producer. False when the queue is full.
  bool Push(const ClapEdit& edit) {
    const uint32_t tail = mTail.load(std::memory_order_relaxed);
    if (tail - mHead.load(std::memory_order_acquire) >= kCapacity) return false;
    mEdits[tail % kCapacity] = edit;
    mTail.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer. Calls send(edit) for each waiting edit, oldest first, while it returns true.
  template <class Send>
  void Drain(Send&& send) {
    uint32_t head = mHead.load(std::memory_order_relaxed);
    const uint32_t tail = mTail.load(std::memory_order_acquire);
    while (head != tail && send(mEdits[head % kCapacity])) ++head;
    mHead.store(head, std::memory_order_release);
  }

 private:
  std::array<ClapEdit, kCapacity> mEdits{};
  std::atomic<uint32_t> mHead{0};
  std::atomic<uint32_t> mTail{0};
};
