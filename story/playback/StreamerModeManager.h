#pragma once
// Streamer mode: a player may put their own video for a story clip into a folder under the data
// folder ("<clip>.mp4", at the top or in a subfolder); with the control record's
// EnableStreamerMode on, that clip plays the file instead of its own video. The folder is
// rescanned at every clip change, so a file added while the game runs is found at the next
// start. Only regular files count: symlinks are not followed, names match exactly.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineAsset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class VideoUrlSwap;

class StreamerModeManager : public MonoInstance<StreamerModeManager> {
  HALFDAY_COMPONENT(StreamerModeManager, "Halfday::StreamerModeManager")

 public:
  static void DescribeFields(Engine::FieldList<StreamerModeManager>& f) {
    f.Add("_folderPath", &StreamerModeManager::_folderPath);
  }

  // Folders below this many levels under the streamer folder are not searched.
  static constexpr int MaxDepth = 8;
  static constexpr std::string_view RuntimeSuffix = "_Runtime";

  // Relative to the data folder; empty means no streamer folder.
  void SetFolderPath(std::string folder) { _folderPath = std::move(folder); }
  const std::string& FolderPath() const { return _folderPath; }
  // The data folder joined with the folder value; empty when there is no usable folder.
  std::filesystem::path DirectoryPath() const;

  void SetTimelineListFormDirectory();
  // Names (without ".mp4") found by the last scan, each once.
  const std::vector<std::string>& TimelineNames() const { return _timelineNames; }

  // Rescans the folder of Instance() and tells whether it holds a file for the clip. A name
  // that is not a plain file name (a separator, "..") never matches.
  static bool ContainsTimelineName(const std::string& clipName);
  // The url (relative to the data folder) of the clip's file as the last scan found it; empty
  // when it has none.
  static std::string GetTimelineURL(const std::string& clipName);

  // What a clip change plays for clip `clipName` loaded as `loaded`: with streamer mode on and a
  // file for the clip, a copy named "<clip>_Runtime" whose video clips (shared with the loaded
  // timeline) point at the file, remembered in `swap` so they can be put back; otherwise the
  // loaded timeline. The folder is rescanned either way.
  static std::shared_ptr<Engine::TimelineAsset> TimelineForClip(const std::string& clipName,
                                                                std::shared_ptr<Engine::TimelineAsset> loaded,
                                                                bool streamerModeOn, VideoUrlSwap& swap);

 protected:
  void Init() override;

 private:
  struct Found {
    std::string Name;
    std::string RelativePath;  // under the streamer folder, with '/' separators
    int Depth = 0;
  };
  const Found* Find(const std::string& clipName) const;

  std::string _folderPath;
  std::vector<std::string> _timelineNames;
  std::vector<Found> _found;
};

}  // namespace Halfday
