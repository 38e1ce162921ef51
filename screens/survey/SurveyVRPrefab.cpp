/*
 * Decides when the survey's leave button can be seen and turns a press into gameplay events.
 * Waking sets the button's visibility once from the saved record, then leaves a subscription that
 * can only show it. Leaving sends the skip first and the play second, behind a flag that each
 * enabling clears.
 */
#include "screens/survey/SurveyVRPrefab.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/utils/Depug.h"
#include "screens/survey/UIWorldSurway.h"
#include "story/state/GameplayRecords.h"

#include <fmt/format.h>

namespace Halfday {

namespace {
// A missing center, record or data block counts as no new game plus.
bool HasNewGamePlus() {
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  return record && record->Data && record->Data->HasNewGamePlus;
}
}  // namespace

void SurveyVRPrefab::Wake() {
  if (auto canvas = Owner().GetComponent<Engine::Canvas>()) UseSurveyCamera(*canvas);
  const bool newGamePlus = HasNewGamePlus();
  Depug::LogColor(fmt::format("SurveyVRPrefab {} _button {}", newGamePlus ? "True" : "False",
                              _button ? _button->Owner().Name() : std::string("null")),
                  LogColors::Yellow);
  if (_button) _button->Owner().SetActive(newGamePlus);
  // Held weakly, so the subscription does not keep the button alive.
  std::weak_ptr<Engine::Button> button = _button;
  GamePlayEvents::OnSurveyWatchCompleted()
      .Subscribe([button](Engine::Unit) {
        if (auto b = button.lock(); b && Engine::Alive(b)) b->Owner().SetActive(true);
      })
      .AddTo(*this);
}

void SurveyVRPrefab::Leave() {
  if (_left) return;
  // Set before the events go out, so a handler that calls Leave again returns at once.
  _left = true;
  GamePlayEvents::OnSkipVideo().OnNext(0.0f);
  GamePlayEvents::OnPlayVideo().OnNext({});
}

void RegisterSurveyScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UIWorldSurway>();
  registry.Register<SurveyVRPrefab>();
}

}  // namespace Halfday
