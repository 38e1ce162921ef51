#pragma once
// The registry of the story's timelines: names of files in assets/timelines/ (one per story
// clip, named like it), each read on its first lookup and kept. The replay player takes its
// clips from here; the authoring tools walk the same list.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineAsset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class TimelineTools : public Engine::Component {
  HALFDAY_COMPONENT(TimelineTools, "Halfday::TimelineTools")

 public:
  static void DescribeFields(Engine::FieldList<TimelineTools>& f);

  // The registry in scene-data order; an empty entry is a gap passed over.
  std::vector<std::string> TimelineAssets;
  // Carried for the authoring tools; nothing reads them.
  std::string CSVFile;
  std::string assetPath;

  // The first entry named exactly `key`, read from the assets folder on first use; null when no
  // entry matches or its file cannot be read (that error, naming the file, is logged once).
  std::shared_ptr<Engine::TimelineAsset> GetTimelineAsset(const std::string& key);
  // The game build has no asset search: empties the registry.
  void GetTimelines(const std::string& folderPath);

  // Where the timelines folder is looked for; the application's assets folder when empty.
  void SetAssetsFolder(std::filesystem::path folder) { _assetsFolder = std::move(folder); }

 private:
  std::filesystem::path _assetsFolder;
  std::map<std::string, std::shared_ptr<Engine::TimelineAsset>, std::less<>> _loaded;
};

void RegisterAuthoringComponents();

}  // namespace Halfday
