/*
 * Reads the process's memory figures from Linux's proc filesystem and from glibc's allocator
 * statistics.
 */
#include "engine/kernel/ProcessMemory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace Engine::ProcessMemory {

std::uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long long sizePages = 0, residentPages = 0;
  int read = std::fscanf(statm, "%llu %llu", &sizePages, &residentPages);
  std::fclose(statm);
  long pageSize = sysconf(_SC_PAGESIZE);
  if (read != 2 || pageSize <= 0) return 0;
  // statm counts pages, not bytes: 1000 resident pages of 4096 bytes give 4096000.
  return static_cast<std::uint64_t>(residentPages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t AllocatedBytes() {
  // Small blocks and mapped ones are counted separately, hence the sum.
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd);
}

}  // namespace Engine::ProcessMemory
