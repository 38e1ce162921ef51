/*
 * Loads a folder of timeline files, hands out the shared assets for editing, and writes back those
 * that differ from their recorded content. _timelines and _entries are parallel: the same index
 * means the same timeline and file, so they must change together.
 */
#include "authoring/common/TimelineFolder.h"

#include "engine/files/FileSystem.h"
#include "engine/timeline/TimelineFile.h"

#include <algorithm>

namespace Halfday {

namespace {

// Both sides of the change test come from this one serialisation, so a file formatted differently
// on disk does not count as changed.
std::string ContentText(const Engine::TimelineAsset& asset) { return Engine::TimelineToJson(asset).dump(); }

}  // namespace

bool TimelineFolder::Load(const std::filesystem::path& folder, const Engine::TrackTypeRegistry& registry,
                          std::vector<std::string>& errors) {
  _timelines.clear();
  _entries.clear();
  std::vector<Engine::Files::DirectoryEntry> listing;
  std::string why;
  if (!Engine::Files::ListDirectory(folder, listing, {}, &why)) {
    errors.push_back("timelines folder " + folder.string() + ": " + why);
    return false;
  }
  std::vector<std::shared_ptr<Engine::TimelineAsset>> timelines;
  std::vector<Entry> entries;
  // The caller's list may already hold errors; only those added here make the load fail. Reading
  // goes on after a bad file so that all are reported in one run.
  const std::size_t errorsBefore = errors.size();
  for (const auto& item : listing) {
    if (!item.IsFile || item.Path.extension() != ".json") continue;
    std::string error;
    auto asset = Engine::LoadTimelineFile(item.Path, &error, &registry);
    if (!asset) {
      errors.push_back(error);
      continue;
    }
    entries.push_back({item.Path, ContentText(*asset)});
    timelines.push_back(std::move(asset));
  }
  if (errors.size() != errorsBefore) return false;
  _timelines = std::move(timelines);
  _entries = std::move(entries);
  return true;
}

bool TimelineFolder::Select(const std::vector<std::string>& names,
                            std::vector<std::shared_ptr<Engine::TimelineAsset>>& selected,
                            std::vector<std::string>& errors) const {
  bool ok = true;
  for (const auto& name : names) {
    auto it = std::find_if(_timelines.begin(), _timelines.end(), [&](const auto& t) { return t->Name() == name; });
    if (it == _timelines.end()) {
      errors.push_back("no timeline named '" + name + "' in the timelines folder");
      ok = false;
    } else {
      // The pointer is shared with _timelines, so edits made through the selection are what
      // SaveChanged sees. Names found are added even when another is unknown.
      selected.push_back(*it);
    }
  }
  return ok;
}

bool TimelineFolder::SaveChanged(std::vector<std::string>& saved, std::vector<std::string>& errors) {
  bool ok = true;
  for (std::size_t i = 0; i < _timelines.size(); ++i) {
    std::string text = ContentText(*_timelines[i]);
    if (text == _entries[i].SavedText) continue;
    std::string error;
    if (!Engine::SaveTimelineFile(*_timelines[i], _entries[i].File, &error)) {
      errors.push_back(error);
      ok = false;
      continue;
    }
    // Updated only after a successful write, so a timeline that failed is tried again on the next
    // call.
    _entries[i].SavedText = std::move(text);
    saved.push_back(_timelines[i]->Name());
  }
  return ok;
}

std::vector<std::string> SplitNameList(std::string_view list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from <= list.size()) {
    auto at = list.find(',', from);
    if (at == std::string_view::npos) at = list.size();
    // "A,,B" gives A and B. Blanks are kept, so "A, B" yields " B" as its second name.
    if (at > from) names.emplace_back(list.substr(from, at - from));
    from = at + 1;
  }
  return names;
}

}  // namespace Halfday
