#pragma once
// Stored zip data read straight from a mapping of the archive: handed on block by block while
// its checksum is summed (on a helper thread running ahead for large data), the mapping let go
// behind it so a large entry never counts whole in the process's memory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace Engine::Detail {

enum class MappedWalk { Done, StepFailed, NotMapped };

// Hands size bytes of the file from start to step, block by block with each block's offset
// from start, and sets crc to their checksum once all were taken. The range must lie in the
// file, which must not be cut short meanwhile.
MappedWalk WalkMapped(int fd, std::uint64_t start, std::uint64_t size, std::size_t blockSize,
                      const std::function<bool(std::uint64_t, std::string_view)>& step, std::uint32_t& crc);

}  // namespace Engine::Detail
