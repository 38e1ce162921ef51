/*
 * Finds a story clip's data asset by name and gives back its parsed timeline, from a cache while
 * the loader still holds the same asset.
 */
#include "story/playback/PlayableAssets.h"

#include "content/loader/AssetLoaderHandle.h"
#include "engine/kernel/Log.h"
#include "engine/timeline/TimelineFile.h"

#include <map>

namespace Halfday {

namespace {

// The weak source tells whether the loader still holds the asset this timeline came from, without
// keeping it loaded.
struct ReadTimeline {
  std::weak_ptr<const Engine::Content::DataAsset> source;
  std::shared_ptr<Engine::TimelineAsset> timeline;
};

std::map<std::string, ReadTimeline>& Cache() {
  static std::map<std::string, ReadTimeline> cache;
  return cache;
}

}  // namespace

std::shared_ptr<Engine::TimelineAsset> FindPlayableAsset(const std::string& clipName,
                                                         const Engine::TrackTypeRegistry& registry) {
  auto data = AssetLoaderHandle::Get<Engine::Content::DataAsset>(clipName);
  auto& cache = Cache();
  if (!data) {
    cache.erase(clipName);
    return nullptr;
  }
  // A reloaded asset is a different object, so it fails this test and is parsed afresh.
  if (auto it = cache.find(clipName); it != cache.end() && it->second.source.lock() == data) return it->second.timeline;
  try {
    auto timeline = Engine::ParseTimeline(data->Data().dump(), clipName, registry);
    // Stored after parsing succeeds; a failed clip is tried again on the next call.
    cache[clipName] = {data, timeline};
    return timeline;
  } catch (const std::exception& e) {
    Engine::Log::Error("The playable asset {} is no timeline: {}", clipName, e.what());
    return nullptr;
  }
}

}  // namespace Halfday
