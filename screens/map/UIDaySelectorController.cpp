/*
 * Runs one map screen from its delayed start until it is disposed. FirstFrame starts a coroutine
 * that leads to Begin, which subscribes to picks, refreshes the day and then decides whether the
 * map stays open, lights its extra room or gives way to the other half. The screen closes through
 * SelectRoom or a swap in GotoNight. The swap count lives outside the map, in MapHalfSwaps,
 * because each swap replaces the map instance.
 */
#include "screens/map/UIDaySelectorController.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "core/keys/AssetKeys.h"
#include "core/keys/StoryKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/qor/QorUtils.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "screens/map/MapAvailability.h"
#include "screens/map/MapNames.h"
#include "screens/map/UIContentRoom.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"

#include <algorithm>

namespace Halfday {

namespace {
constexpr int kMapSortingOrder = 9;

std::vector<MapAvailability::Meeting> Examine(const std::vector<CharacterEnum>& characters,
                                              const MapAvailability::Half& half) {
  std::vector<MapAvailability::Meeting> meetings;
  for (CharacterEnum c : characters) meetings.push_back(MapAvailability::Examine(std::string(MapNames::Of(c)), half));
  return meetings;
}

// Searches the object and then its descendants depth first, stopping at the first active room, so
// rooms may sit at any depth of the template.
bool AnyRoomLit(const Engine::GameObject& object) {
  if (auto room = object.GetComponent<UIMapRoom>(); room && room->IsActive()) return true;
  return std::any_of(object.Children().begin(), object.Children().end(),
                     [](const auto& child) { return AnyRoomLit(*child); });
}
}  // namespace

void UIDaySelectorController::DescribeFields(Engine::FieldList<UIDaySelectorController>& f) {
  f.Add("_characters", &UIDaySelectorController::_characters);
  f.Add("_dateTimeTxt", &UIDaySelectorController::_dateTimeTxt);
  f.Add("_dayTxt", &UIDaySelectorController::_dayTxt);
  f.Add("_nightTxt", &UIDaySelectorController::_nightTxt);
  f.Add("_orvelRoom", &UIDaySelectorController::_orvelRoom);
  f.Add("_uiDaySelector", &UIDaySelectorController::_uiDaySelector);
  f.AddOperation("GotoNight", &UIDaySelectorController::GotoNight);
  f.AddOperation("UpdateUIContent", &UIDaySelectorController::UpdateUIContent);
}

// The counter is created on the gameplay manager's object at first use and found there by later
// maps, which is how a count outlives the map that raised it.
MapHalfSwaps& MapHalfSwaps::Current() {
  auto& owner = GamePlayManager::Instance()->Owner();
  auto swaps = owner.GetComponent<MapHalfSwaps>();
  if (!swaps) swaps = owner.AddComponent<MapHalfSwaps>();
  return *swaps;
}

void UIDaySelectorController::OnEnable() { UIManager::Instance()->ResetFocusPanel(); }

void UIDaySelectorController::OnDisable() {
  // Only a map that pinned the overlays lets them hide again. A map torn down with the app
  // hands nothing back: the overlays go too, and the hide timers they would start never run.
  if (_started && !Engine::Runtime::Current().IsQuitting()) GamePlayEvents::OnAutoHideActive().OnNext(Engine::Unit{});
}

void UIDaySelectorController::FirstFrame() {
  if (!_uiDaySelector) _uiDaySelector = GetComponent<UIDaySelector>();
  Start(std::static_pointer_cast<UIDaySelectorController>(shared_from_this())).Forget();
}

// Static and given a weak pointer, so the waiting coroutine neither keeps the map alive nor
// touches its members before the checks that follow the delay.
Engine::Task<void> UIDaySelectorController::Start(std::weak_ptr<UIDaySelectorController> weak) {
  co_await Engine::Delay(kStartDelaySeconds);
  auto self = weak.lock();
  // A map destroyed or disabled during the delay does not begin. _started then stays false, so
  // OnDisable does not release overlays this map had not pinned.
  if (!self || !Engine::Alive(self) || !self->IsActiveAndEnabled()) co_return;
  self->Begin();
}

void UIDaySelectorController::Begin() {
  // Set before the overlays are pinned, so OnDisable hands them back even if the map closes during
  // the rest of Begin.
  _started = true;
  GamePlayEvents::OnForceShow().OnNext(Engine::Unit{});
  // The handler captures this, so AddTo ties the subscription to the component's lifetime.
  GamePlayEvents::OnSelectActor().Subscribe([this](const std::string& name) { SelectRoom(name); }).AddTo(*this);
  SoundEvents::OnStopLocalizedAudio().OnNext(0.0f);
  if (auto state = GamePlayManager::Instance()->GameState) state->AddState(ActiveStateEnum::Map);
  // UpdateDay must come first, because the check that follows relies on the _isDay it sets.
  UpdateDay();
  CheckPeopleCanPlayOnThisDay();
  if (_uiDaySelector) {
    _uiDaySelector->UnFocus();
    if (auto& canvas = _uiDaySelector->Canvas()) canvas->SetSortingOrder(kMapSortingOrder);
  }
}

void UIDaySelectorController::UpdateDay() {
  const int day = StoryStore::Variable(DialogueVariableKeys::DayCount).AsInt();
  if (_dateTimeTxt) _dateTimeTxt->SetText(std::to_string(day));
  _isDay = StoryStore::Variable(DialogueVariableKeys::IsDay).AsBool();
  auto variables = DialogueVariableManager::Instance();
  // The argument is the other half: a day map clears the night stack and a night map the day
  // stack. The current half's stack stays, since Examine uses it to tell who was already met.
  variables->ClearDayStack(!_isDay);
  if (!_isDay) variables->ClearSelectedStack();
  if (_dayTxt) _dayTxt->Owner().SetActive(_isDay);
  if (_nightTxt) _nightTxt->Owner().SetActive(!_isDay);
}

void UIDaySelectorController::CheckPeopleCanPlayOnThisDay() {
  const bool daskaUnlocked = StoryStore::ActorField(CharacterKey::Daska, FieldKey::IsUnlocked).AsBool();
  const auto half = MapAvailability::ReadHalf(_isDay);
  const auto meetings = Examine(_characters, half);

  // Daska is taken off the count until unlocked: a list holding just a locked Daska gives 1 - 1 =
  // 0, and by day the extra room is lit instead of swapping. An empty list can give -1, hence the
  // test for <= 0.
  const int counted = static_cast<int>(_characters.size()) - (daskaUnlocked ? 0 : 1);
  if (_isDay && counted <= 0) {
    if (!_orvelRoom) {
      Engine::Log::Error("The map '{}' has nobody to count and no extra room to light", Owner().Name());
      return;
    }
    // All three calls are needed: the first lights the picture, the second shows the children that
    // the room's FirstFrame hid, and the third enables the button and lets the room accept a pick
    // although it lists nobody as lit.
    _orvelRoom->ActiveRoom();
    _orvelRoom->ActiveChild(true);
    _orvelRoom->ActiveRoomButton();
    return;
  }

  // any_of is false for an empty list, so a night map with no characters swaps as well.
  const bool anyone = std::any_of(meetings.begin(), meetings.end(), [](const auto& m) { return m.Available; });
  if (!anyone) {
    GotoNight();
    return;
  }
  // Someone can be met, but perhaps in a room this map does not have: the map stays open.
  if (!AnyRoomLit(Owner()))
    Engine::Log::Warning("The map '{}' lights no room although someone can be met: {}", Owner().Name(),
                         MapAvailability::Describe(half, meetings));
}

// Despite its name this works in both directions, leaving a day map for the night and a night map
// for the day.
void UIDaySelectorController::GotoNight() {
  auto& swaps = MapHalfSwaps::Current();
  // With a limit of 2, the first map reads 0 and the second reads 1, so both swap; the third reads
  // 2, logs the error and stays open. A pick sets the count back to 0.
  if (swaps.InARow >= kMaxSwapsWithoutPick) {
    const auto half = MapAvailability::ReadHalf(_isDay);
    Engine::Log::Error("The map swapped the half {} times in a row and stays open: nobody can be met ({})",
                       swaps.InARow, MapAvailability::Describe(half, Examine(_characters, half)));
    return;
  }
  ++swaps.InARow;
  // The half has to change before the selector is opened again, because the new map reads IsDay
  // from the story store and would otherwise find the same half with nobody to meet.
  GamePlayManager::SwapDay();
  GamePlayEvents::OnOpenDaySelector().OnNext(Engine::Unit{});
  DisposeScreen();
}

void UIDaySelectorController::SelectRoom(const std::string& actorName) {
  if (_picked) {
    Engine::Log::Warning("The map has passed on a pick already; '{}' is ignored", actorName);
    return;
  }
  // Set before the pick is passed on, so a further OnSelectActor event is ignored even if it
  // arrives while this one is being handled or before the screen is gone.
  _picked = true;
  MapHalfSwaps::Current().InARow = 0;
  // The task is not awaited: the map removes its state and closes without waiting for the manager
  // to finish.
  GamePlayManager::Instance()->SelectActor(actorName).Forget();
  if (auto state = GamePlayManager::Instance()->GameState) state->RemoveState(ActiveStateEnum::Map);
  UIManager::Instance()->ResetFocusPanel();
  DisposeScreen();
}

void UIDaySelectorController::UpdateUIContent() {
  // Scene data can call this before FirstFrame has filled _uiDaySelector, so the selector is
  // looked up here if needed. For the same reason the half is read from the story store below:
  // _isDay is just its default, true, until UpdateDay runs.
  auto selector = _uiDaySelector ? _uiDaySelector : GetComponent<UIDaySelector>();
  auto holder = selector ? selector->ContentHolder : nullptr;
  if (!holder) {
    Engine::Log::Error("The map '{}' has no ContentHolder; no room list", Owner().Name());
    return;
  }
  Qor::QorUtils::ClearScrollviewContent(holder->Owner());
  const bool isDay = StoryStore::Variable(DialogueVariableKeys::IsDay).AsBool();
  const std::string key(isDay ? UIContentKey::UIContentDayRoom : UIContentKey::UIContentNightRoom);
  for (const auto& [id, name] : GamePlayManager::Instance()->ActorDictionary) {
    (void)id;
    auto entry = ObjectPoolManager::Instance()->Get(key, RootName::GameObject);
    if (!entry) {
      // Every further entry would miss it too.
      Engine::Log::Error("The map '{}' has no '{}' entry to list {} with; the list stops", Owner().Name(), key, name);
      return;
    }
    auto controller = entry->GetComponent<UIContentRoomController>();
    if (!controller) {
      Engine::Log::Error("The room entry '{}' carries no UIContentRoomController; {} is not listed", entry->Name(),
                         name);
      Engine::GameObject::Destroy(entry);
      continue;
    }
    entry->SetParent(holder->OwnerRef(), false);
    // The scale is set after the parent, so the entry ends at 1 whatever the pool or the new
    // parent left it with.
    entry->LocalTransform().LocalScale = {1, 1, 1};
    controller->Setup(name, isDay);
  }
}

void UIDaySelectorController::DisposeScreen() {
  // Without a UIDaySelector there is no screen to dispose through, so the map's own object is
  // destroyed.
  if (_uiDaySelector) _uiDaySelector->Dispose();
  else Engine::GameObject::Destroy(OwnerRef());
}

}  // namespace Halfday
