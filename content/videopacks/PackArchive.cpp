#include "content/videopacks/PackArchive.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace Halfday::DownloadVideo {

bool VerifyZip(const std::filesystem::path& zipPath) {
  std::string error;
  auto reader = Engine::ZipReader::Open(zipPath, &error);
  if (!reader) return false;
  (void)reader->EntryCount();
  return true;
}

namespace {

// Streams one entry into destination + ".part", then renames it over destination.
ExtractOutcome WriteEntry(const Engine::ZipReader& reader, std::uint64_t index,
                          const std::filesystem::path& destination) {
  std::filesystem::path part = destination.string() + ".part";
  std::error_code ec;
  std::filesystem::remove(part, ec);
  int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return {ExtractResult::WriteFailed, fmt::format("{}: {}", part.string(), std::strerror(errno))};
  std::string writeError;
  auto sink = [&](std::string_view block) {
    while (!block.empty()) {
      ssize_t n = ::write(fd, block.data(), block.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        writeError = fmt::format("{}: {}", part.string(), std::strerror(errno));
        return false;
      }
      block.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  };
  std::string readError;
  bool read = reader.Read(index, sink, &readError);
  bool closed = ::close(fd) == 0;
  if (!read || !closed) {
    std::filesystem::remove(part, ec);
    if (!writeError.empty() || (read && !closed)) return {ExtractResult::WriteFailed, writeError};
    return {ExtractResult::CorruptArchive, readError};
  }
  std::filesystem::rename(part, destination, ec);
  if (ec) {
    std::filesystem::remove(part, ec);
    return {ExtractResult::WriteFailed, fmt::format("{}: cannot be put in place", destination.string())};
  }
  return {};
}

}  // namespace

ExtractOutcome ExtractZip(const std::filesystem::path& zipPath, const std::filesystem::path& target,
                          std::atomic<double>& fraction) {
  fraction = 0;
  std::string error;
  if (!Engine::Files::CreateDirectories(target, &error)) return {ExtractResult::WriteFailed, error};
  auto reader = Engine::ZipReader::Open(zipPath, &error);
  if (!reader) return {ExtractResult::CorruptArchive, error};
  const std::uint64_t count = reader->EntryCount();
  const std::filesystem::path base = Engine::Files::NormalizeFolder(target);
  for (std::uint64_t i = 0; i < count; ++i) {
    auto entry = reader->Entry(i, &error);
    if (!entry) return {ExtractResult::CorruptArchive, error};
    std::string reason;
    auto destination = Engine::Files::ResolveInside(base, entry->Name, &reason);
    if (!destination || *destination == base || entry->IsSymlink) {
      Engine::Log::Warning("Skipping suspicious entry: {}", entry->Name);
    } else if (entry->IsDirectory) {
      if (!Engine::Files::CreateDirectories(*destination, &error)) return {ExtractResult::WriteFailed, error};
    } else {
      if (!Engine::Files::CreateDirectories(destination->parent_path(), &error))
        return {ExtractResult::WriteFailed, error};
      ExtractOutcome written = WriteEntry(*reader, i, *destination);
      if (written.Result != ExtractResult::Success) return written;
    }
    fraction = static_cast<double>(i + 1) / static_cast<double>(std::max<std::uint64_t>(1, count));
  }
  fraction = 1.0;
  return {};
}

}  // namespace Halfday::DownloadVideo
