/*
 * Replaces a story clip's video with a player's own file of the same name. A scan records one .mp4
 * per clip name; the url lookup reads that record without scanning again, so TimelineForClip asks
 * ContainsTimelineName, which rescans, before GetTimelineURL. The folder is checked at the scan
 * and once more with the file when the url is built. When no usable file turns up, the loaded
 * timeline is returned unchanged.
 */
#include "story/playback/StreamerModeManager.h"

#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/playback/VideoUrlSwap.h"

#include <algorithm>

namespace Halfday {

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// symlink_status looks at the link itself, where status would follow it to its target. With the
// error code, a missing path gives false instead of an exception.
bool IsSymlink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

// A clip name can only name a file: no separators, no climbing, nothing empty.
bool IsPlainClipName(const std::string& name) {
  // The ".." test matches anywhere, so "a..b" is refused while "a.b" passes. The scan does not
  // apply this rule, so a refused name can still be listed.
  return !name.empty() && name != "." && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

void StreamerModeManager::Init() {
  MonoInstance::Init();
  SetTimelineListFormDirectory();
}

fs::path StreamerModeManager::DirectoryPath() const {
  if (_folderPath.empty()) return {};
  const fs::path data = VideoPlayableAsset::Scene().DataFolder;
  if (data.empty()) return {};
  std::string reason;
  auto folder = Files::ResolveInside(data, _folderPath, &reason);
  if (!folder) {
    Log::Error("Streamer folder '{}' refused ({}); streamer mode finds no files", _folderPath, reason);
    return {};
  }
  // The data folder itself holds every downloaded video: it is never the streamer folder.
  const fs::path base = Files::NormalizeFolder(data);
  if (Files::NormalizeFolder(*folder) == base) {
    Log::Error("Streamer folder '{}' is the data folder; streamer mode finds no files", _folderPath);
    return {};
  }
  // Tests each level, because a link in the middle redirects the path as much as one at the end:
  // for "a/b" it tests a, then a/b, but not the data folder itself.
  fs::path walked = base;
  for (const auto& part : folder->lexically_relative(base)) {
    walked /= part;
    if (IsSymlink(walked)) {
      Log::Error("Streamer folder '{}' goes through the symlink {}; streamer mode finds no files", _folderPath,
                 walked.string());
      return {};
    }
  }
  return *folder;
}

void StreamerModeManager::SetTimelineListFormDirectory() {
  // Cleared before any early return, so a folder that has gone leaves empty lists, not names from
  // the last scan.
  _timelineNames.clear();
  _found.clear();
  const fs::path folder = DirectoryPath();
  if (folder.empty()) return;
  if (!Files::IsDirectory(folder)) {
    Log::Warning("Directory not found: {}", folder.string());
    return;
  }
  std::vector<Files::DirectoryEntry> entries;
  std::string error;
  if (!Files::ListDirectory(folder, entries, {.Recursive = true}, &error)) {
    Log::Warning("Streamer folder not listed: {}", error);
    return;
  }
  for (const auto& entry : entries) {
    // The extension test is case-sensitive: "clip.MP4" is skipped.
    if (!entry.IsFile || entry.IsDirectory || entry.Path.extension() != ".mp4" || IsSymlink(entry.Path)) continue;
    const fs::path relative = entry.Path.lexically_relative(folder);
    // Counts the folders above the file: "clip.mp4" gives 0 and "a/b/clip.mp4" gives 2. Depth 8 is
    // still accepted, 9 is not.
    const int depth = int(std::distance(relative.begin(), relative.end())) - 1;
    if (depth > MaxDepth) continue;
    const std::string name = entry.Path.stem().string();
    // The same name twice: listed once, the shallowest file plays.
    auto known = std::find_if(_found.begin(), _found.end(), [&](const Found& f) { return f.Name == name; });
    // At equal depth the file listed first stays. A shallower one replaces only the path and
    // depth, as the name is already listed.
    if (known == _found.end()) {
      _timelineNames.push_back(name);
      _found.push_back({name, relative.generic_string(), depth});
    } else if (depth < known->Depth) {
      *known = {name, relative.generic_string(), depth};
    }
  }
}

// The pointer leads into _found, so the next scan invalidates it.
const StreamerModeManager::Found* StreamerModeManager::Find(const std::string& clipName) const {
  if (!IsPlainClipName(clipName)) return nullptr;
  auto it = std::find_if(_found.begin(), _found.end(), [&](const Found& f) { return f.Name == clipName; });
  return it == _found.end() ? nullptr : &*it;
}

bool StreamerModeManager::ContainsTimelineName(const std::string& clipName) {
  auto manager = Instance();
  if (!manager) return false;
  manager->SetTimelineListFormDirectory();
  return manager->Find(clipName) != nullptr;
}

std::string StreamerModeManager::GetTimelineURL(const std::string& clipName) {
  auto manager = Instance();
  if (!manager) return {};
  const Found* found = manager->Find(clipName);
  if (!found) return {};
  // Folder "videos" and file "sub/clip.mp4" give "videos/sub/clip.mp4", relative to the data
  // folder.
  const std::string url = fs::path(manager->_folderPath).append(found->RelativePath).generic_string();
  // The same check the clip's url goes through when it opens, and it must stay in the folder.
  const fs::path folder = manager->DirectoryPath();
  std::string reason;
  auto file = Files::ResolveInside(VideoPlayableAsset::Scene().DataFolder, url, &reason);
  if (!file || folder.empty() || !Files::IsWithin(Files::NormalizeFolder(folder), *file)) {
    Log::Error("Streamer file '{}' for '{}' refused ({})", url, clipName, reason.empty() ? "outside the folder" : reason);
    return {};
  }
  return url;
}

std::shared_ptr<TimelineAsset> StreamerModeManager::TimelineForClip(const std::string& clipName,
                                                                    std::shared_ptr<TimelineAsset> loaded,
                                                                    bool streamerModeOn, VideoUrlSwap& swap) {
  Log::Info("EnableStreamerMode {}", streamerModeOn);
  const bool contains = ContainsTimelineName(clipName);
  Log::Info("ContainsTimelineName {}", contains);
  if (!streamerModeOn || !contains || !loaded) return loaded;
  const std::string url = GetTimelineURL(clipName);
  if (url.empty()) return loaded;
  Log::Info("Streamer Mode Change Video URL for {}", clipName);
  auto copy = loaded->CopyAs(clipName + std::string(RuntimeSuffix));
  // The copy shares its video clips with the loaded timeline, so the new url shows in both until
  // the swap is restored.
  swap.Swap(*copy, url);
  Log::Info("Using runtime timeline {}", copy->Name());
  return copy;
}

}  // namespace Halfday
