#pragma once
// The in-play HUD: the player's HP and money, kept current from the story store.
//  - UIPlayerHUD (a screen) writes the numbers into its two texts.
//  - PlayerHUDController watches Item['Money'].Amount and Item['HP'].Amount from its first
//    frame (each change is written at the next update), fills both at once (HP first), and
//    ends its watches when it is destroyed.
#include "core/ui/BaseUI.h"
#include "engine/ui/Text.h"
#include "screens/hud/LuaWatchList.h"

namespace Halfday {

class UIPlayerHUD : public BaseUI {
  HALFDAY_COMPONENT(UIPlayerHUD, "Halfday::UIPlayerHUD")

 public:
  static void DescribeFields(Engine::FieldList<UIPlayerHUD>& f);
  void UpdateHP(int newValue);
  void UpdateMoney(int newValue);

  Engine::Ref<Engine::Text> _hpTxt;
  Engine::Ref<Engine::Text> _moneyTxt;
};

class PlayerHUDController : public Engine::Component {
  HALFDAY_COMPONENT(PlayerHUDController, "Halfday::PlayerHUDController")

 public:
  static void DescribeFields(Engine::FieldList<PlayerHUDController>& f);
  Engine::Ref<UIPlayerHUD> _playerHUD;
  std::size_t WatchCount() const { return _watches.Count(); }

 protected:
  void FirstFrame() override;
  void OnDestroy() override { _watches.Clear(); }

 private:
  LuaWatchList _watches;
};

}  // namespace Halfday
