#pragma once
// The calling thread's CPU time: what a frame cost whatever else the machine runs (on a loaded
// machine a frame's wall time also holds its waits for a core).
#include <time.h>

namespace BenchSupport {

inline double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace BenchSupport
