#pragma once
// A zip's chunks (5 MiB each) and its chunk bitmap file (zip path + ".meta", compact JSON
// {"completedChunks":[...]}) that lets an interrupted fetch resume.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace Halfday::DownloadVideo {

inline constexpr std::int64_t BASE_CHUNK_SIZE = 5 * 1024 * 1024;

inline std::int64_t ChunkCount(std::int64_t size) { return (size + BASE_CHUNK_SIZE - 1) / BASE_CHUNK_SIZE; }
inline std::int64_t ChunkFirstByte(int chunk) { return static_cast<std::int64_t>(chunk) * BASE_CHUNK_SIZE; }
// Inclusive last byte of a chunk, or of a run ending with that chunk.
inline std::int64_t ChunkLastByte(int chunk, std::int64_t size) {
  return std::min(ChunkFirstByte(chunk) + BASE_CHUNK_SIZE, size) - 1;
}
inline std::int64_t ChunkLength(int chunk, std::int64_t size) {
  return ChunkLastByte(chunk, size) - ChunkFirstByte(chunk) + 1;
}

// The chunks listed in the file; empty when it is absent, unreadable, not valid JSON, has no
// array, or lists a chunk outside 0 .. chunkCount - 1 (a bitmap of another file).
std::set<int> LoadChunkProgress(const std::filesystem::path& metaPath, std::int64_t chunkCount);
std::string ChunkProgressJson(const std::set<int>& chunks);
// Replaces the file atomically; false with the reason in error.
bool SaveChunkProgress(const std::filesystem::path& metaPath, const std::set<int>& chunks,
                       std::string* error = nullptr);

}  // namespace Halfday::DownloadVideo
