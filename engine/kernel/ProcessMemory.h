#pragma once
// The process's memory as the diagnostics read it: what the system keeps resident for it, and
// what the C++ allocator has handed out and not taken back (the stand-in for a managed heap).
#include <cstdint>

namespace Engine::ProcessMemory {

// Resident set size in bytes; 0 when the system does not tell.
std::uint64_t ResidentBytes();
// Bytes in use from the allocator (small blocks and mapped ones).
std::uint64_t AllocatedBytes();

}  // namespace Engine::ProcessMemory
