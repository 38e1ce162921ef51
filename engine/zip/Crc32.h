#pragma once
// The zip (gzip polynomial) checksum, as zlib's crc32 computes it, with carry-less multiply
// folding where the processor has it (several times zlib's speed on large blocks).
#include <cstdint>
#include <string_view>

namespace Engine::Detail {

// Continues crc (0 for a new stream) over data.
std::uint32_t Crc32(std::uint32_t crc, std::string_view data);

}  // namespace Engine::Detail
