/*
 * Loads and saves one small JSON record at a fixed path in the data folder, giving an empty result
 * instead of throwing when there is nothing usable.
 */
#include "content/downloaders/JsonSaveLoad.h"

#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Halfday {

std::filesystem::path JsonSaveLoad::FilePath() {
  return Engine::Runtime::Current().App().DataPath() / "videodata.json";
}

std::optional<VideoData> JsonSaveLoad::Load() {
  const auto path = FilePath();
  if (!Engine::Files::Exists(path)) {
    Engine::Log::Warning("JSON file not found");
    return std::nullopt;
  }
  std::string text, error;
  VideoData data;
  // A file that exists but cannot be read stays where it is, so a later start can try it again.
  if (!Engine::Files::ReadText(path, text, &error)) {
    Engine::Log::Error("{} could not be read: {}", path.string(), error);
    return std::nullopt;
  }
  if (auto read = Engine::Json::FromJson(text, data); !read.Ok) {
    std::error_code ec;
    // Moved aside, text that does not parse is not met again at the next start. The error code
    // overload keeps a failed rename from throwing.
    std::filesystem::rename(path, path.string() + ".bad", ec);
    Engine::Log::Error("{} is not a video record ({}); kept as {}.bad", path.string(), read.Error,
                       path.filename().string());
    return std::nullopt;
  }
  return data;
}

void JsonSaveLoad::Save(const VideoData& data) {
  const auto path = FilePath();
  Engine::FileWriter::Shared().Write(path, Engine::Json::ToDocument(data).dump(4));
  Engine::Log::Info("Saved JSON to: " + path.string());
}

}  // namespace Halfday
