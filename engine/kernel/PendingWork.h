#pragma once
// Work running off the main thread whose result a coming frame takes up: worker jobs, HTTP
// requests, video decodes. Each holds a count while it runs. A run on the virtual clock waits
// for the count to reach zero before each frame, so what a frame sees never depends on how
// fast the machine did that work. Any thread.
#include <chrono>

namespace Engine::PendingWork {

void Begin();
void End();
int Count();

// Blocks until nothing is pending; false when the bound passed first.
bool WaitIdle(std::chrono::milliseconds bound);

// Holds one count for its lifetime.
class Scope {
 public:
  Scope() { Begin(); }
  ~Scope() { End(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace Engine::PendingWork
