/*
 * Reads and writes the list of a zip's completed chunks. A read gives the whole list or an empty
 * set, so a caller does not get part of a damaged one.
 */
#include "content/videopacks/ChunkProgress.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace Halfday::DownloadVideo {

std::set<int> LoadChunkProgress(const std::filesystem::path& metaPath, std::int64_t chunkCount) {
  std::string text;
  if (!Engine::Files::IsFile(metaPath) || !Engine::Files::ReadBytes(metaPath, text)) return {};
  try {
    nlohmann::json document = Engine::Json::Parse(text, metaPath.string());
    return Engine::Json::Checked([&] {
      Engine::Json::Cursor j(document);
      Engine::Json::Cursor list = j.Member("completedChunks");
      std::set<int> chunks;
      // A chunk outside the zip: the bitmap is of another file.
      const int last = static_cast<int>(std::clamp<std::int64_t>(chunkCount - 1, -1, INT32_MAX));
      // For a chunkCount of 3 last is 2, so an entry of 3 refuses the whole file. For a chunkCount
      // of 0 last is -1 and no entry fits. Repeated entries fold into one in the set.
      for (auto e : list.Elements()) chunks.insert(e.AsInt<int>(0, last));
      return chunks;
    });
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Warning("The chunk progress {} is ignored: {}", metaPath.string(), e.what());
    return {};
  }
}

// A std::set is written in ascending order without duplicates, so chunks 2 and 0 give
// {"completedChunks":[0,2]}.
std::string ChunkProgressJson(const std::set<int>& chunks) {
  nlohmann::json j;
  j["completedChunks"] = nlohmann::json(chunks);
  return j.dump();
}

bool SaveChunkProgress(const std::filesystem::path& metaPath, const std::set<int>& chunks, std::string* error) {
  return Engine::Files::ReplaceFile(metaPath, ChunkProgressJson(chunks), error);
}

}  // namespace Halfday::DownloadVideo
