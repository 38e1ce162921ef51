#pragma once
// Unpacking a stored zip while it still arrives. The archive only grows at its end; each entry
// is copied as its data comes to a file of its own in a staging folder, named by the entry's
// offset, never by its name, and kept once its last byte is in and its checksum matches its
// local header. Nothing staged is trusted on the local header's word: once the whole archive
// is in, ExtractArchive asks Staged for each entry of the central directory, and a staged file stands
// for the entry only when the directory agrees with its local header in offset, name, data
// start, size and checksum; every other entry is extracted from the archive as usual, with the
// usual checks of names and kinds. Entries that are compressed, encrypted or sized by a data
// descriptor end the staging; the extraction at the end writes them.
#include "engine/files/OpenFile.h"
#include "engine/zip/ZipReader.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Engine {

class EarlyExtraction {
 public:
  // staging: a folder for this extraction alone, created here (emptied when it exists).
  EarlyExtraction(std::filesystem::path archive, std::filesystem::path staging);
  EarlyExtraction(const EarlyExtraction&) = delete;
  EarlyExtraction& operator=(const EarlyExtraction&) = delete;

  // Stages what the archive's first `accepted` bytes hold (they must never change again). For worker threads; calls run one at a time. A failure only ends the staging.
  void Advance(std::uint64_t accepted);
  // Ends the staging; a running Advance stops at its next block.
  void Stop();
  // The staged file holding exactly this entry's data, when the central directory agrees with
  // what was staged (see above); for ExtractOptions::Staged. Each file is handed out once.
  std::optional<std::filesystem::path> Staged(const ZipReader& reader, const ZipEntry& entry);
  // Stops and removes the staging folder with whatever it holds.
  void Discard();

  std::size_t StagedCount() const;

 private:
  struct Record {
    std::string rawName;
    std::uint64_t dataStart = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };
  // Stages the entry at _next when it is wholly in; false when staging cannot go on for now
  // (more) or for good (_ended).
  bool StageNext(const Files::OpenFile& file, std::uint64_t accepted, bool& more);

  // The entry being copied while its data arrives.
  struct Part {
    std::uint64_t header = 0;
    Files::OpenFile file;
    std::uint64_t copied = 0;
    std::uint32_t crc = 0;
  };

  std::filesystem::path _archive, _staging;
  Part _part;
  std::mutex _advancing;
  mutable std::mutex _records;
  std::map<std::uint64_t, Record> _staged;  // by local header offset
  std::uint64_t _next = 0;                  // the next local header
  bool _ended = false;
  std::atomic<bool> _stopped{false};
};

}  // namespace Engine
