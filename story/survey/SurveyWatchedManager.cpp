/*
 * Decides when a survey is done by comparing two name lists, the registered and the watched.
 * AddWatchedList writes the story value first and then the singleton's list, while IsWatched asks
 * the story value alone, so a name can be watched there without counting in the current survey.
 * Subscriptions made in Init empty both lists.
 */
#include "story/survey/SurveyWatchedManager.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "story/flow/GameDialog.h"
#include "story/state/DialogueVariableManager.h"

#include <algorithm>

namespace Halfday {

namespace {
bool Holds(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

void SurveyWatchedManager::Init() {
  MonoInstance::Init();
  Addlistener();
}

void SurveyWatchedManager::Addlistener() {
  GamePlayEvents::OnEndOfDay().Subscribe([this](Engine::Unit) { ClearWatchedList(); }).AddTo(*this);
  AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([this](const std::string&) { ClearWatchedList(); }).AddTo(*this);
  GameDialog::OnSelectTimeline()
      .Subscribe([this](const std::string& clipName) {
        // A value goes out for each selected clip: a name that is not registered sends false.
        GamePlayEvents::OnGyroScopeCameraLock().OnNext(Holds(_watchedList, clipName));
      })
      .AddTo(*this);
}

void SurveyWatchedManager::RegisterWatchList(const std::string& surveyName) {
  if (!Holds(_watchedList, surveyName)) _watchedList.push_back(surveyName);
}

void SurveyWatchedManager::AddWatchedList(const std::string& surveyName) {
  DialogueVariableManager::Instance()->AddSurveyWatched(surveyName);
  Instance()->AddWatched(surveyName);
}

void SurveyWatchedManager::AddWatched(const std::string& surveyName) {
  if (!Holds(_hasWatched, surveyName)) _hasWatched.push_back(surveyName);
  // Watched names that were not registered do not count: with A and B registered, and A and C
  // watched, the result is 1 of 2. Both lists are kept free of duplicates, which is what makes the
  // count comparable with the list's size.
  const auto watched = std::count_if(_hasWatched.begin(), _hasWatched.end(),
                                     [&](const std::string& name) { return Holds(_watchedList, name); });
  if (static_cast<std::size_t>(watched) == _watchedList.size()) GamePlayEvents::OnSurveyWatchCompleted().OnNext({});
}

bool SurveyWatchedManager::IsWatched(const std::string& surveyName) {
  return DialogueVariableManager::Instance()->SurveyWatchedByName(surveyName);
}

void SurveyWatchedManager::ClearWatchedList() {
  _watchedList.clear();
  _hasWatched.clear();
}

void RegisterSurveyStoryComponents() { Engine::ComponentRegistry::Global().Register<SurveyWatchedManager>(); }

}  // namespace Halfday
