#pragma once
// Zip archives made by the test itself with libzip, plus byte patches for the broken ones.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace TestSupport {

struct ZipFixtureEntry {
  enum Kind { File, Folder, Symlink };
  std::string Name;
  std::string Data;  // a symlink's data is its target
  Kind Type = File;
  bool Deflate = false;
};

inline void MakeZip(const std::filesystem::path& path, const std::vector<ZipFixtureEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr) << code;
  for (auto& e : entries) {
    zip_int64_t index;
    if (e.Type == ZipFixtureEntry::Folder) {
      index = zip_dir_add(archive, e.Name.c_str(), ZIP_FL_ENC_RAW);
    } else {
      // libzip keeps the buffer until the archive is written: copy it to memory it frees
      // (it frees no buffer of length 0, so none is made for empty data).
      void* copy = nullptr;
      if (!e.Data.empty()) {
        copy = std::malloc(e.Data.size());
        std::memcpy(copy, e.Data.data(), e.Data.size());
      }
      zip_source_t* source = zip_source_buffer(archive, copy, e.Data.size(), copy != nullptr);
      index = zip_file_add(archive, e.Name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
      if (index < 0) zip_source_free(source);
    }
    ASSERT_GE(index, 0) << e.Name << ": " << zip_strerror(archive);
    if (e.Type == ZipFixtureEntry::File)
      zip_set_file_compression(archive, index, e.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    if (e.Type == ZipFixtureEntry::Symlink) {
      zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
  }
  ASSERT_EQ(zip_close(archive), 0) << zip_strerror(archive);
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteWhole(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces every occurrence of from by to (same length) in the file's bytes: entry names sit in
// both the local and the central header, stored data once.
inline void PatchZip(const std::filesystem::path& path, const std::string& from, const std::string& to) {
  ASSERT_EQ(from.size(), to.size());
  std::string bytes = ReadWhole(path);
  int found = 0;
  for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1), ++found)
    bytes.replace(at, to.size(), to);
  ASSERT_GT(found, 0) << from;
  WriteWhole(path, bytes);
}

// Flips one bit of the byte at offset `at` of an entry's stored data (a stored entry of data
// whose 16 bytes around `at` occur once in the archive).
inline void FlipStoredByte(const std::filesystem::path& path, const std::string& data, std::size_t at) {
  const std::size_t from = at >= 15 ? at - 15 : 0;
  std::string marker = data.substr(from, 16), flipped = marker;
  flipped[at - from] ^= 0x20;
  PatchZip(path, marker, flipped);
}

// Bytes that differ along the entry and between seeds, so a misplaced slice shows.
inline std::string Pattern(std::size_t size, char seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + (i * 7 + i / 251) % 61);
  return s;
}

// Bytes that do not compress (xorshift from the state), so a zip stores them at full size.
inline std::string Noise(std::size_t size, std::uint32_t state = 2463534242u) {
  std::string s(size, '\0');
  for (auto& c : s) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state);
  }
  return s;
}

// Every path below folder, relative and sorted, folders marked with "/" and symlinks with "@".
inline std::vector<std::string> TreeOf(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (auto it = std::filesystem::recursive_directory_iterator(folder); it != std::filesystem::recursive_directory_iterator(); ++it) {
    auto rel = it->path().lexically_relative(folder).string();
    out.push_back(rel + (it->is_symlink() ? "@" : it->is_directory() ? "/" : ""));
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace TestSupport
