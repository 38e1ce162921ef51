#pragma once
// The pack server's manifest ("videos_zip_manifest.json"): one group of zips per resolution.
// It is outside input: a body that does not parse, or a member of the wrong type, gives no
// manifest; nothing in it is trusted as a path until PackPaths has checked it.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday::DownloadVideo {

struct VideoFile {
  std::string name;  // the zip's file name
  std::string path;  // relative to the manifest's folder; its first folder is the resolution's
  std::int64_t size = 0;  // 0 or less: not given
};

struct ResolutionGroup {
  int resolution = 0;
  std::int64_t total_size = 0;
  std::vector<VideoFile> files;
  // "r" followed by the resolution.
  std::string Key() const { return "r" + std::to_string(resolution); }
};

struct VideosByResolution {
  std::optional<ResolutionGroup> r360, r480, r720, r1080, r1440, r2160;
  // The group under a key "r360" ... "r2160"; nothing for any other key or a missing group.
  const ResolutionGroup* Find(std::string_view key) const;
};

struct VideoManifest {
  std::string generated_at;
  std::optional<VideosByResolution> videos;
};

// The six group keys, smallest first.
const std::vector<std::string>& ResolutionKeys();

// Nothing when the text is not JSON or a member has the wrong type.
std::optional<VideoManifest> ParseManifest(std::string_view text);
// The groups under the given keys (the scene variant's smallest group is "r320"); nothing when
// the text is not JSON or a member has the wrong type.
std::optional<std::map<std::string, ResolutionGroup>> ParseManifestGroups(std::string_view text,
                                                                          const std::vector<std::string>& keys);
std::string ManifestToJson(const VideoManifest& manifest);

}  // namespace Halfday::DownloadVideo
