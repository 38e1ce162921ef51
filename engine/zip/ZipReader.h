#pragma once
// Read-only access to a zip archive (libzip behind it): entries in archive order with their
// names, sizes and kinds, and extraction of one entry to a file. Every read runs to the end of
// the entry's data and its checksum is compared, so a mismatch is an error, never a success.
// Stored entries are read from a mapping of the archive and large ones checksummed on a helper
// thread running ahead of the caller's writes (the archive must not be cut short meanwhile);
// extracted to a file, the kernel copies them from the archive. Compressed ones go through
// libzip. Not for use from several threads at once.
// Entry names are outside input: callers resolve them with Files::ResolveInside before use.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// Whose fault a failed extraction was: the archive's (bad data, a checksum mismatch: the zip
// must be fetched again) or the destination's (cannot create, write, flush).
enum class ZipFault { None, Archive, Write };

struct ZipEntry {
  std::uint64_t Index = 0;
  std::string Name;  // as stored; names not flagged UTF-8 are read as code page 437
  std::uint64_t Size = 0;
  std::uint64_t CompressedSize = 0;
  bool IsDirectory = false;  // the name ends with "/"
  bool IsSymlink = false;    // the Unix mode in the external attributes is a symbolic link
};

class ZipReader {
 public:
  static constexpr std::size_t DefaultBlockSize = 1 << 20;

  // Nullptr with a message in error when the file is missing or not a readable archive.
  static std::unique_ptr<ZipReader> Open(const std::filesystem::path& path, std::string* error = nullptr);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  std::uint64_t EntryCount() const { return _count; }
  std::optional<ZipEntry> Entry(std::uint64_t index, std::string* error = nullptr) const;

  // Hands the entry's data to sink block by block (sink returns false to stop, which fails).
  bool Read(std::uint64_t index, const std::function<bool(std::string_view)>& sink, std::string* error = nullptr,
            std::size_t blockSize = DefaultBlockSize) const;
  // The entry's data as bytes; for small entries.
  bool ReadAll(std::uint64_t index, std::string& bytes, std::string* error = nullptr) const;
  // Writes the entry's data to destination, created or overwritten (never through a symlink).
  // On failure the destination may hold part of the data: callers that must not keep a part
  // extract to a temporary name and rename it. sync flushes the file to disk before returning.
  bool ExtractTo(std::uint64_t index, const std::filesystem::path& destination, std::string* error = nullptr,
                 bool sync = false, std::size_t blockSize = DefaultBlockSize) const;
  // As ExtractTo, telling whose fault a failure was.
  ZipFault ExtractFile(std::uint64_t index, const std::filesystem::path& destination, std::string* error = nullptr,
                       bool sync = false, std::size_t blockSize = DefaultBlockSize) const;

  // Where a stored, unencrypted entry's data lies, as the central directory and the local
  // header at the offset it gives say; nothing for any other entry or an unreadable layout.
  struct StoredLayout {
    std::uint64_t LocalHeader = 0;
    std::uint64_t DataStart = 0;
    std::uint64_t Size = 0;
    std::uint32_t Crc = 0;
    std::string RawName;  // the name's bytes as the directory holds them
  };
  std::optional<StoredLayout> StoredLayoutOf(std::uint64_t index) const;

  const std::filesystem::path& Path() const { return _path; }

 private:
  struct Archive;
  ZipReader(std::filesystem::path path, Archive* archive, std::uint64_t count);
  std::optional<std::uint64_t> StoredDataStart(std::uint64_t index, std::uint64_t size) const;
  bool ReadDecoded(std::uint64_t index, const std::function<bool(std::string_view)>& sink, std::string* error,
                   std::size_t blockSize) const;
  bool ReadStored(std::uint64_t index, std::uint64_t start, std::uint64_t size, std::uint32_t expectedCrc,
                  const std::function<bool(std::string_view)>& sink, std::string* error, std::size_t blockSize) const;
  enum class StoredWalk { Done, Failed, NotMapped };
  // Hands each block of a stored entry's mapped data, with its offset in the entry, to step,
  // and checks the checksum of the whole.
  StoredWalk WalkStored(std::uint64_t index, std::uint64_t start, std::uint64_t size, std::uint32_t expectedCrc,
                        const std::function<bool(std::uint64_t, std::string_view)>& step, std::string* error,
                        std::size_t blockSize) const;

  std::filesystem::path _path;
  Archive* _archive;
  std::uint64_t _count;
};

}  // namespace Engine
