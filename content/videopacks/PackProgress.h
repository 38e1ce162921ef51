#pragma once
// The download's record in "downloaded_files.json" (DownloadProgressData.h): the chosen group,
// the zips fetched and those extracted. Every change is saved at once through the shared file
// writer (which replaces the file atomically), so an interrupted run resumes from its last step.
// Zips are named by their relative path (PackFile::relative).
#include "content/videopacks/DownloadProgressData.h"

#include <filesystem>
#include <string>

namespace Halfday::DownloadVideo {

class PackProgress {
 public:
  // Where the record is saved; set before anything is loaded or changed.
  void SetFile(std::filesystem::path file) { _file = std::move(file); }
  const std::filesystem::path& File() const { return _file; }

  // Takes the saved record when the file holds one, once the saves queued before have landed
  // (main thread). An absent or unreadable file leaves the record as it is; one that does not
  // parse too, with a warning.
  void Load();

  const DownloadProgressData& Record() const { return _record; }
  bool IsFetched(const std::string& relative) const { return _record.completed.contains(relative); }
  // Under its relative path, or under the bare file name earlier versions recorded.
  bool IsExtracted(const std::string& relative, const std::string& legacyName) const;

  // Each of these saves when it changes the record.
  void Select(std::string key);
  void MarkFetched(const std::string& relative);
  // Extracted implies fetched.
  void MarkExtracted(const std::string& relative);
  // Neither fetched nor extracted any more; the group is then no longer complete either.
  void Forget(const std::string& relative);
  void SetCompletedAll(bool completedAll);
  // Empties the record and saves it, also when it was empty.
  void Reset();

  // For a new choice of group: the key goes from memory only, the saved one stays until the
  // next change (a player who leaves the choice resumes the old group).
  void UnselectUntilChanged() { _record.selected_resolution.clear(); }

 private:
  void Save() const;

  std::filesystem::path _file;
  DownloadProgressData _record;
};

}  // namespace Halfday::DownloadVideo
