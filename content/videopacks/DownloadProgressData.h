#pragma once
// "downloaded_files.json": which zips of the chosen resolution are downloaded and extracted.
// Written as indented JSON with the members in a fixed order; any valid JSON with these keys
// reads back.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Halfday::DownloadVideo {

struct DownloadProgressData {
  std::string selected_resolution;
  std::set<std::string> completed;
  std::set<std::string> unzipped;
  bool completed_all = false;
};

std::string ProgressToJson(const DownloadProgressData& data);
// Nothing when the text is not JSON or a member has the wrong type (the file counts as absent).
std::optional<DownloadProgressData> ParseProgress(std::string_view text);

}  // namespace Halfday::DownloadVideo
