#pragma once
// Process ids for tests and benchmarks: names of temporary files unique per running process,
// and processes known to be running.
#include <unistd.h>

namespace TestSupport {

inline int ThisProcessId() { return static_cast<int>(::getpid()); }
inline int ParentProcessId() { return static_cast<int>(::getppid()); }

}  // namespace TestSupport
