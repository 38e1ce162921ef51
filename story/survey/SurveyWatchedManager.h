#pragma once
// The survey in progress: the markers registered to be looked at and those looked at since the
// lists were last emptied. Every AddWatchedList that leaves each registered marker watched
// announces OnSurveyWatchCompleted, again at each later one and also with none registered.
// A clip selected whose name a marker registered locks the look-around (OnGyroScopeCameraLock).
// The lists start afresh at each end of day and each completed asset load; what was ever watched
// stays in the story value SurveyWatchlist.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

#include <string>
#include <vector>

namespace Halfday {

class SurveyWatchedManager : public MonoInstance<SurveyWatchedManager> {
  HALFDAY_COMPONENT(SurveyWatchedManager, "Halfday::SurveyWatchedManager")

 public:
  void RegisterWatchList(const std::string& surveyName);
  // Records the name in SurveyWatchlist and as watched, then tells whether the survey is done.
  static void AddWatchedList(const std::string& surveyName);
  // Whether SurveyWatchlist holds the name (watched in any earlier play too).
  static bool IsWatched(const std::string& surveyName);
  void ClearWatchedList();

  const std::vector<std::string>& WatchedList() const { return _watchedList; }
  const std::vector<std::string>& HasWatched() const { return _hasWatched; }

 protected:
  void Init() override;

 private:
  void Addlistener();
  void AddWatched(const std::string& surveyName);

  std::vector<std::string> _watchedList;
  std::vector<std::string> _hasWatched;
};

// Registers the survey bookkeeping with the component registry, so scene data can place it.
void RegisterSurveyStoryComponents();

}  // namespace Halfday
