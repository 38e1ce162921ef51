#pragma once
// Applies the game signals of event clips to the story store: money and HP are added to
// Item['Money'].Amount and Item['HP'].Amount, a relationship change to
// Actor[name].Relationship, each with its popup taken from the pools. Sums saturate at the
// int32 range. A change for a character that is no database actor is logged and skipped; a
// missing popup pool costs the popup, never the change. Main thread only.
#include "core/singletons/MonoInstance.h"
#include "engine/kernel/ComponentRegistry.h"

#include <cstdint>
#include <string>

namespace Halfday {

class PlayerInventory : public MonoInstance<PlayerInventory> {
  HALFDAY_COMPONENT(PlayerInventory, "Halfday::PlayerInventory")

 public:
  // The values last written here; nothing else reads them.
  int HP = 0;
  int Money = 0;

  void UpdateMoney(int amount);
  void UpdateHP(int amount);
  void UpdateRelationship(const std::string& characterName, int relation);
  // Adds to Item[key].Amount, then saves the current slot.
  void UpdateItemKey(const std::string& key, int amount);

  // a + b held to the int32 range.
  static int SaturatingAdd(int a, int b);

 protected:
  void Init() override;

 private:
  // Adds to Item[item].Amount and shows the amount on the popup; the new value.
  int AddToItem(const std::string& item, int amount, std::string_view popupKey);
};

void RegisterInventoryComponents();

}  // namespace Halfday
