#pragma once
// The timelines an authoring run works on: every timeline file of a folder, in name order, read
// with the game's track kinds before any tool edits one. Saving writes back only the timelines
// whose content changed, each file replaced atomically, so a run that changes nothing leaves
// every file as it was, byte for byte.
#include "engine/timeline/TimelineAsset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class TrackTypeRegistry;
}

namespace Halfday {

class TimelineFolder {
 public:
  // Reads every "*.json" of `folder`. False, with one error per refused file (naming it and,
  // for a parse error, the line), when any file cannot be used: then nothing is loaded.
  bool Load(const std::filesystem::path& folder, const Engine::TrackTypeRegistry& registry,
            std::vector<std::string>& errors);

  // The registry list: the loaded timelines in name order.
  const std::vector<std::shared_ptr<Engine::TimelineAsset>>& Timelines() const { return _timelines; }
  // The timelines of these names in the given order; false with an error per unknown name.
  bool Select(const std::vector<std::string>& names, std::vector<std::shared_ptr<Engine::TimelineAsset>>& selected,
              std::vector<std::string>& errors) const;

  // Saves the changed timelines; the names saved go to `saved`. False with an error per file
  // that could not be replaced (its old file stays).
  bool SaveChanged(std::vector<std::string>& saved, std::vector<std::string>& errors);

 private:
  struct Entry {
    std::filesystem::path File;
    std::string SavedText;  // the content as last read or written
  };
  std::vector<std::shared_ptr<Engine::TimelineAsset>> _timelines;
  std::vector<Entry> _entries;
};

// "A,B,C" as names; empty pieces dropped.
std::vector<std::string> SplitNameList(std::string_view list);

}  // namespace Halfday
