#pragma once
// Plain file access: whole-file reads (text is UTF-8; a leading byte-order mark is dropped),
// folder creation, existence and size tests, quiet removal, ranges copied between files and
// folder listings that never follow folder symlinks. Saved files go through AtomicFile.h (at
// once) or FileWriter.h (in the background); OpenFile.h for block-wise work on one file.
// Reads, tests and listings first wait for the shared writer's writes of their path.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Engine::Files {

// The whole file as bytes. False with a message naming the path in error.
bool ReadBytes(const std::filesystem::path& path, std::string& bytes, std::string* error = nullptr);
// As ReadBytes, without a leading UTF-8 byte-order mark.
bool ReadText(const std::filesystem::path& path, std::string& text, std::string* error = nullptr);
// Drops a leading UTF-8 byte-order mark.
std::string StripByteOrderMark(std::string text);

// Creates the folder and its parents when missing; true when it exists afterwards.
bool CreateDirectories(const std::filesystem::path& path, std::string* error = nullptr);
bool IsFile(const std::filesystem::path& path);
bool IsDirectory(const std::filesystem::path& path);
// Anything at path, a dangling symlink too.
bool Exists(const std::filesystem::path& path);
// The size of a regular file (or of one a symlink points to); -1 for anything else.
std::int64_t SizeOf(const std::filesystem::path& path);
// Removes a file (or an empty folder) when present; a failure is ignored.
void RemoveQuietly(const std::filesystem::path& path);
// Creates an empty file, or empties an existing one.
bool CreateEmpty(const std::filesystem::path& path, std::string* error = nullptr);
// Copies the first length bytes of from into to at toOffset (to is created when missing and
// keeps its other bytes), then flushes to's data to disk. Fails when from is shorter.
bool CopyRangeSynced(const std::filesystem::path& from, const std::filesystem::path& to, std::uint64_t toOffset,
                     std::uint64_t length, std::string* error = nullptr);

struct DirectoryEntry {
  std::filesystem::path Path;  // the listed folder joined with the entry's relative path
  bool IsDirectory = false;    // a real folder (a symlink to a folder is not one)
  bool IsFile = false;         // a regular file, or a symlink to one
};

struct ListOptions {
  bool Recursive = false;  // descends into real folders only, never through symlinks
};

// Entries of a folder sorted by name within each folder; a folder's entries come right after
// it when recursive. False with a message in error when the folder cannot be listed.
bool ListDirectory(const std::filesystem::path& folder, std::vector<DirectoryEntry>& entries,
                   ListOptions options = {}, std::string* error = nullptr);

}  // namespace Engine::Files
