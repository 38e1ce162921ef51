#pragma once
// "videodata.json" in the data folder: the record the per-file downloader looks for at start.
// Only whether it exists matters to the downloader; its fields are kept for what wrote it.
#include "engine/json/JsonRecord.h"

#include <filesystem>
#include <optional>
#include <string>

namespace Halfday {

struct VideoData {
  std::string videoName;
  std::int32_t downloadSize = 0;
  bool downloaded = false;

  static void DescribeFields(Engine::Json::RecordFields<VideoData>& f) {
    f.Add("videoName", &VideoData::videoName)
        .Add("downloadSize", &VideoData::downloadSize)
        .Add("downloaded", &VideoData::downloaded);
  }
};

class JsonSaveLoad {
 public:
  static std::filesystem::path FilePath();
  // Nothing, with a warning, when the file is missing; an unreadable file is kept as
  // "<file>.bad" with an error and also gives nothing.
  static std::optional<VideoData> Load();
  // Replaces the file atomically, pretty-printed.
  static void Save(const VideoData& data);
};

}  // namespace Halfday
