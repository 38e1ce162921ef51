/*
 * Holds the download record in memory and writes the whole of it out as JSON after a change.
 * Queries read only the copy in memory, so Load has to come after SetFile and before the first
 * change, or that change's save replaces the older record. The mutators first look at what would
 * change, so repeating a step costs no write; Reset is the exception.
 */
#include "content/videopacks/PackProgress.h"

#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"

#include <utility>

namespace Halfday::DownloadVideo {

void PackProgress::Load() {
  // The read waits for this file's queued saves, so it never sees an older record.
  std::string text;
  if (!Engine::Files::IsFile(_file) || !Engine::Files::ReadText(_file, text)) return;
  auto data = ParseProgress(text);
  if (!data) {
    Engine::Log::Warning("The download progress file {} does not parse; it is ignored", _file.string());
    return;
  }
  _record = std::move(*data);
}

bool PackProgress::IsExtracted(const std::string& relative, const std::string& legacyName) const {
  // An empty legacy name is not looked up, so it cannot match an empty entry.
  return _record.unzipped.contains(relative) || (!legacyName.empty() && _record.unzipped.contains(legacyName));
}

void PackProgress::Select(std::string key) {
  if (_record.selected_resolution == key) return;
  _record.selected_resolution = std::move(key);
  Save();
}

void PackProgress::MarkFetched(const std::string& relative) {
  if (_record.completed.insert(relative).second) Save();
}

void PackProgress::MarkExtracted(const std::string& relative) {
  const bool extracted = _record.unzipped.insert(relative).second;
  // A separate statement, because joining both inserts with || would skip this one whenever the
  // first added something.
  const bool fetched = _record.completed.insert(relative).second;
  if (extracted || fetched) Save();
}

void PackProgress::Forget(const std::string& relative) {
  const std::size_t erased = _record.completed.erase(relative) + _record.unzipped.erase(relative);
  const bool wasComplete = std::exchange(_record.completed_all, false);
  if (erased > 0 || wasComplete) Save();
}

void PackProgress::SetCompletedAll(bool completedAll) {
  if (_record.completed_all == completedAll) return;
  _record.completed_all = completedAll;
  Save();
}

void PackProgress::Reset() {
  _record = DownloadProgressData{};
  Save();
}

void PackProgress::Save() const { Engine::FileWriter::Shared().Write(_file, ProgressToJson(_record)); }

}  // namespace Halfday::DownloadVideo
