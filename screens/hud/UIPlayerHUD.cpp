/*
 * Brings two story amounts to the screen by two routes, a direct read on the first frame and
 * watches for later changes. Both routes end in UpdateHP and UpdateMoney.
 */
#include "screens/hud/UIPlayerHUD.h"

#include "story/state/StoryStore.h"

#include <string>

namespace Halfday {

void UIPlayerHUD::DescribeFields(Engine::FieldList<UIPlayerHUD>& f) {
  DescribeBaseFields(f);
  f.Add("_hpTxt", &UIPlayerHUD::_hpTxt);
  f.Add("_moneyTxt", &UIPlayerHUD::_moneyTxt);
}

void UIPlayerHUD::UpdateHP(int newValue) {
  if (Engine::Alive(_hpTxt)) _hpTxt->SetText(std::to_string(newValue));
}

void UIPlayerHUD::UpdateMoney(int newValue) {
  if (Engine::Alive(_moneyTxt)) _moneyTxt->SetText(std::to_string(newValue));
}

void PlayerHUDController::DescribeFields(Engine::FieldList<PlayerHUDController>& f) {
  f.Add("_playerHUD", &PlayerHUDController::_playerHUD);
}

void PlayerHUDController::FirstFrame() {
  // Builds a watch callback around the given update method: a Money amount of 50 calls
  // UpdateMoney(50). Capturing this is enough, because LuaWatchList skips the callback once the
  // controller is destroyed.
  auto show = [this](void (UIPlayerHUD::*update)(int)) {
    return [this, update](const Engine::LuaValue& value) {
      if (Engine::Alive(_playerHUD)) ((*_playerHUD).*update)(value.AsInt());
    };
  };
  _watches.Add(*this, "Item['Money'].Amount", show(&UIPlayerHUD::UpdateMoney));
  _watches.Add(*this, "Item['HP'].Amount", show(&UIPlayerHUD::UpdateHP));
  // The watches stay in place without a HUD, and their callbacks check for it again on each
  // change.
  if (!Engine::Alive(_playerHUD)) return;
  _playerHUD->UpdateHP(StoryStore::ItemField("HP", "Amount").AsInt());
  _playerHUD->UpdateMoney(StoryStore::ItemField("Money", "Amount").AsInt());
}

}  // namespace Halfday
