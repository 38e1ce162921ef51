#include "content/videopacks/ChunkProgress.h"

#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"

#include <nlohmann/json.hpp>

namespace Halfday::DownloadVideo {

std::set<int> LoadChunkProgress(const std::filesystem::path& metaPath, std::int64_t chunkCount) {
  std::string text;
  if (!Engine::Files::IsFile(metaPath) || !Engine::Files::ReadBytes(metaPath, text)) return {};
  try {
    auto j = nlohmann::json::parse(text);
    if (!j.is_object() || !j.contains("completedChunks") || !j.at("completedChunks").is_array()) return {};
    std::set<int> chunks;
    for (const auto& e : j.at("completedChunks")) {
      int chunk = e.get<int>();
      if (chunk < 0 || chunk >= chunkCount) return {};
      chunks.insert(chunk);
    }
    return chunks;
  } catch (const std::exception&) {
    return {};
  }
}

std::string ChunkProgressJson(const std::set<int>& chunks) {
  nlohmann::json j;
  j["completedChunks"] = nlohmann::json(chunks);
  return j.dump();
}

bool SaveChunkProgress(const std::filesystem::path& metaPath, const std::set<int>& chunks, std::string* error) {
  return Engine::Files::ReplaceFile(metaPath, ChunkProgressJson(chunks), error);
}

}  // namespace Halfday::DownloadVideo
