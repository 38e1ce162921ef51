/*
 * Fills one entry of the room list. The controller's Setup reads the actor's story fields, works
 * out whether the button may be used, and hands the result and the room name to UIContentRoom,
 * which looks up the picture and sets the text.
 */
#include "screens/map/UIContentRoom.h"

#include "core/keys/StoryKeys.h"
#include "engine/kernel/Log.h"
#include "engine/ui/SpriteAtlasLibrary.h"
#include "story/state/StoryStore.h"

#include <algorithm>
#include <cctype>

namespace Halfday {

// A room "Kitchen" gives "mock_kitchen", so atlas sprites need lower-case names.
std::string UIContentRoom::SpriteName(const std::string& room) {
  std::string lower = room;
  // The lambda takes an unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return "mock_" + lower;
}

void UIContentRoom::SetRoomText(const std::string& room) {
  auto* library = Engine::SpriteAtlasLibrary::Current();
  // Without a UI system nothing is drawn, so there is no picture to change.
  if (_roomImage && library) {
    const std::string sprite = SpriteName(room);
    std::string error;
    if (auto found = library->FindSprite(_roomAtlas, sprite, &error)) _roomImage->SetSprite(std::move(found));
    else
      Engine::Log::Error("The room entry '{}': the sprite '{}' is not available ({}); its picture stays",
                         Owner().Name(), sprite, error);
  }
  // The name is set even when the sprite was not found.
  if (_roomTxt) _roomTxt->SetText(room);
}

void UIContentRoom::SetInteractableButton(bool interactable) {
  if (SelectButton) SelectButton->SetInteractable(interactable);
}

void UIContentRoomController::Setup(const std::string& actorName, bool isDay) {
  _actorName = actorName;
  if (!_uiContentRoom) _uiContentRoom = GetComponent<UIContentRoom>();
  if (!_uiContentRoom) {
    Engine::Log::Error("The room entry '{}' has no UIContentRoom; {} is not shown", Owner().Name(), actorName);
    return;
  }
  const bool dayLock = StoryStore::ActorField(actorName, FieldKey::DayLock).AsBool();
  const bool nightLock = StoryStore::ActorField(actorName, FieldKey::NightLock).AsBool();
  const bool isFound = StoryStore::ActorField(actorName, FieldKey::IsFound).AsBool();
  const std::string room = StoryStore::ActorField(actorName, FieldKey::Room).AsText();
  // This rule is narrower than MapAvailability::Examine: it does not consider stacks, dates or
  // forced events. By night a character who was not found stays unavailable even without a lock.
  bool interactable = isDay ? !dayLock : isFound && !nightLock;
  if (isDay && actorName == CharacterKey::Daska) interactable = interactable && isFound;
  _uiContentRoom->SetInteractableButton(interactable);
  _uiContentRoom->SetRoomText(room);
}

void UIContentRoomController::SelectActor() { Engine::Log::Info("Room list: {}", _actorName); }

}  // namespace Halfday
