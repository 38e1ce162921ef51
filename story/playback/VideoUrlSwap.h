#pragma once
// Points a timeline's video clips at another file and puts each one back afterwards. Clip
// assets are shared between a timeline and its copies, so every clip asset's own url and clip
// reference are kept until the restore; a clip swapped again before it keeps its first values.
#include "engine/timeline/TimelineAsset.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class VideoPlayableAsset;

class VideoUrlSwap {
 public:
  // Every video clip of the timeline's video tracks gets `url` and loses its clip reference.
  void Swap(const Engine::TimelineAsset& timeline, const std::string& url);
  // Each swapped clip asset still alive gets back its own url and clip reference.
  void Restore();
  bool Empty() const { return _saved.empty(); }

 private:
  struct Saved {
    std::weak_ptr<VideoPlayableAsset> Clip;
    std::string Url;
    std::string VideoClip;
  };
  std::vector<Saved> _saved;
};

}  // namespace Halfday
