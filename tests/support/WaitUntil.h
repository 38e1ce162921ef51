#pragma once
// Waiting for another thread or process in a test: polls until done() holds, yielding between
// polls. The wall-clock bound only turns a hang into a failure; tests assert what happened,
// never when.
#include <chrono>
#include <functional>
#include <thread>

namespace TestSupport {

// False when the bound passes before done() holds.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::duration<double> bound = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(bound);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace TestSupport
