/*
 * Turns the money, hit point and relationship signals into changes of the story store, each
 * announced by a pooled popup. Init subscribes; each handler then reads the stored value, adds the
 * change with SaturatingAdd, writes the total back and shows the change. The store holds the real
 * values, while the Money and HP members just keep the last totals written here.
 */
#include "story/inventory/PlayerInventory.h"

#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/dialogue/DialogueSystem.h"
#include "engine/kernel/Log.h"
#include "story/inventory/PopupTargets.h"
#include "story/signals/GameSignal.h"
#include "story/state/GameSave.h"
#include "story/state/StoryStore.h"

#include <algorithm>
#include <limits>

namespace Halfday {

namespace {

constexpr std::string_view AmountField = "Amount";
constexpr std::string_view RelationshipField = "Relationship";

// Null covers both a missing pool and a popup without the wanted component, so callers test the
// result once and skip the display.
template <typename T>
Engine::Ref<T> TakePopup(std::string_view key) {
  auto object = ObjectPoolManager::Instance()->Get(std::string(key), RootName::GameObject);  // logs a missing pool
  if (!object) return nullptr;
  auto target = object->GetComponent<T>();
  if (!target) Engine::Log::Error("PlayerInventory: popup '{}' has nothing to show the change on", key);
  return target;
}

}  // namespace

// Summed in 64 bits because int overflow is undefined: 2147483640 + 100 is 2147483740 there and is
// cut to 2147483647.
int PlayerInventory::SaturatingAdd(int a, int b) {
  const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The handlers capture a bare this, so each subscription must be added to the component to end
// with it.
void PlayerInventory::Init() {
  GameSignal::OnUpdateMoney().Subscribe([this](int amount) { UpdateMoney(amount); }).AddTo(*this);
  GameSignal::OnUpdateHP().Subscribe([this](int amount) { UpdateHP(amount); }).AddTo(*this);
  GameSignal::OnUpdateRelationship()
      .Subscribe([this](const RelationshipUpdateData& data) { UpdateRelationship(data.CharacterName, data.Relationship); })
      .AddTo(*this);
  Engine::Log::Info("------->relation {}", StoryStore::ActorField("NPC1", RelationshipField).AsInt());
}

int PlayerInventory::AddToItem(const std::string& item, int amount, std::string_view popupKey) {
  const int total = SaturatingAdd(StoryStore::ItemField(item, AmountField).AsInt(), amount);
  // Written before the popup is taken, so a missing popup cannot lose the change. With 50 held and
  // 20 added, 70 is stored and returned while the popup shows "20".
  StoryStore::SetItemField(item, AmountField, Engine::LuaValue(total));
  if (auto popup = TakePopup<MessagePopupTarget>(popupKey)) popup->SetMessage(std::to_string(amount));
  return total;
}

void PlayerInventory::UpdateMoney(int amount) { Money = AddToItem("Money", amount, CanvasKeys::MESSAGE_POPUP); }

void PlayerInventory::UpdateHP(int amount) { HP = AddToItem("HP", amount, CanvasKeys::HP_POPUP); }

void PlayerInventory::UpdateRelationship(const std::string& characterName, int relation) {
  Engine::Log::Info("characterName {}", characterName);
  Engine::DialogueSystem* system = StoryStore::System();
  // A missing dialogue system gives a null actor as well, so both cases end in the error below
  // with nothing written.
  const Engine::DialogueActor* actor = system ? system->Database().FindActor(characterName) : nullptr;
  if (!actor) {
    Engine::Log::Error("PlayerInventory: \"{}\" is no actor of the dialogue database; relationship change {} skipped",
                       characterName, relation);
    return;
  }
  const int current = StoryStore::ActorField(characterName, RelationshipField).AsInt();
  Engine::Log::Info("currentRelation {}", current);
  const int total = SaturatingAdd(current, relation);
  Engine::Log::Info("total {}", total);
  StoryStore::SetActorField(characterName, RelationshipField, Engine::LuaValue(total));
  // Read back from the store, so the log shows what it really holds after the write.
  Engine::Log::Info("update {}", StoryStore::ActorField(characterName, RelationshipField).AsInt());
  auto popup = TakePopup<RelationshipPopupTarget>(CanvasKeys::CHARACTER_RELATIONSHIP);
  Engine::Log::Info("relation {}", relation);
  Engine::Log::Info("actor.spritePortrait {}", actor->Portrait);
  // Gets the change, not the total, with the portrait name from the actor found above.
  if (popup) popup->SetRelationship(actor->Portrait, relation);
}

// Shows no popup and leaves the Money and HP members alone, even for those keys.
void PlayerInventory::UpdateItemKey(const std::string& key, int amount) {
  const int total = SaturatingAdd(StoryStore::ItemField(key, AmountField).AsInt(), amount);
  StoryStore::SetItemField(key, AmountField, Engine::LuaValue(total));
  GameSave::Instance()->Save();
}

void RegisterInventoryComponents() { Engine::ComponentRegistry::Global().Register<PlayerInventory>(); }

}  // namespace Halfday
