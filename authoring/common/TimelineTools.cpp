/*
 * Looks up timelines by name for a component whose list of names comes from its fields, and caches
 * each result, failed reads included.
 */
#include "authoring/common/TimelineTools.h"

#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineFile.h"

#include <algorithm>

namespace Halfday {

void TimelineTools::DescribeFields(Engine::FieldList<TimelineTools>& f) {
  f.Add("TimelineAssets", &TimelineTools::TimelineAssets);
  f.Add("CSVFile", &TimelineTools::CSVFile);
  f.Add("assetPath", &TimelineTools::assetPath);
}

std::shared_ptr<Engine::TimelineAsset> TimelineTools::GetTimelineAsset(const std::string& key) {
  // The list is checked before the cache, so a name taken off it is refused even if its timeline
  // was loaded.
  if (key.empty() || std::find(TimelineAssets.begin(), TimelineAssets.end(), key) == TimelineAssets.end())
    return nullptr;
  if (auto it = _loaded.find(key); it != _loaded.end()) return it->second;
  // A file that cannot be read is remembered as none, so its error is logged once.
  auto asset = Engine::LoadTimelineFromAssets(key, nullptr, _assetsFolder);
  _loaded.emplace(key, asset);
  return asset;
}

void TimelineTools::GetTimelines(const std::string&) {
  TimelineAssets.clear();
  // Dropping the cache also forgets failed reads, so a name listed again later is read afresh.
  _loaded.clear();
}

void RegisterAuthoringComponents() { Engine::ComponentRegistry::Global().Register<TimelineTools>(); }

}  // namespace Halfday
