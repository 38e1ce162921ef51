#pragma once
// The result screen at the end of a scene (template "GameResultCanvas"): the player's values
// and the scene's temporary gains, a holder for the relationship cards and the Next button.
// Its GameResultController writes it; the screen itself only shows what it is given.
#include "core/ui/BaseUI.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class UIGameResult : public BaseUI {
  HALFDAY_COMPONENT(UIGameResult, "Halfday::UIGameResult")

 public:
  static void DescribeFields(Engine::FieldList<UIGameResult>& f) {
    DescribeBaseFields(f);
    f.Add("ContentTransform", &UIGameResult::ContentTransform);
    f.Add("_brainTxt", &UIGameResult::_brainTxt);
    f.Add("_bodyTxt", &UIGameResult::_bodyTxt);
    f.Add("_heartTxt", &UIGameResult::_heartTxt);
    f.Add("_senseTxt", &UIGameResult::_senseTxt);
    f.Add("_tempBrainTxt", &UIGameResult::_tempBrainTxt);
    f.Add("_tempBodyTxt", &UIGameResult::_tempBodyTxt);
    f.Add("_tempHeartTxt", &UIGameResult::_tempHeartTxt);
    f.Add("_TempSenseTxt", &UIGameResult::_TempSenseTxt);
    f.Add("_hpTxt", &UIGameResult::_hpTxt);
    f.Add("_moneyTxt", &UIGameResult::_moneyTxt);
    f.Add("_nextButton", &UIGameResult::_nextButton);
  }

  // Holds the relationship cards.
  Engine::Ref<Engine::RectTransform> ContentTransform;
  Engine::Ref<Engine::Text> _brainTxt, _bodyTxt, _heartTxt, _senseTxt;
  Engine::Ref<Engine::Text> _tempBrainTxt, _tempBodyTxt, _tempHeartTxt, _TempSenseTxt;
  Engine::Ref<Engine::Text> _hpTxt, _moneyTxt;
  Engine::Ref<Engine::Button> _nextButton;

  void SetHP(int hp) { Write(_hpTxt, std::to_string(hp)); }
  void SetMoneyText(int money) { Write(_moneyTxt, std::to_string(money)); }
  void SetBrainText(const std::string& text) { Write(_brainTxt, text); }
  void SetBodyText(const std::string& text) { Write(_bodyTxt, text); }
  void SetHeartText(const std::string& text) { Write(_heartTxt, text); }
  void SetSenseText(const std::string& text) { Write(_senseTxt, text); }
  // Empties the brain, body, heart and sense texts.
  void ResetStatusText();

 private:
  static void Write(const Engine::Ref<Engine::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
  }
};

// A marker for the day result's scene objects; it has no behaviour.
class UIDayResult : public Engine::Component {
  HALFDAY_COMPONENT(UIDayResult, "Halfday::UIDayResult")
};

// Registers the result screen, its controller and the relationship card for template files.
void RegisterResultScreenComponents();

}  // namespace Halfday
