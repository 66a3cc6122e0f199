// Waiting for a condition the way tests must: polled every few milliseconds under a deadline,
// never a fixed sleep. The condition is tried once more at the deadline.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

inline bool WaitUntil(const std::function<bool()>& ready, double seconds,
                      std::chrono::milliseconds poll = std::chrono::milliseconds(10)) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    std::this_thread::sleep_for(poll);
  }
  return ready();
}
