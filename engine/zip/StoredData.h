#pragma once
// Where each entry's data starts in the archive file, read from the zip headers, so stored
// entries can be read straight from the file beside libzip (whose reads of stored data run
// the checksum on the reading thread). Anything unexpected gives no answer: callers then go
// through libzip, which reports the archive's faults itself.
#include <cstdint>
#include <optional>
#include <vector>

namespace Engine::Detail {

// The local header offset of every entry, in central-directory order (libzip's index order);
// empty when the directory cannot be read.
std::vector<std::uint64_t> ReadLocalHeaderOffsets(int fd);

// The first byte of an entry's data, from its local header; nullopt when there is none.
std::optional<std::uint64_t> DataStart(int fd, std::uint64_t localHeader);

}  // namespace Engine::Detail
