#pragma once
// The main menu's screen: the button group and its buttons, the background and character
// pictures, the version line and a notice line (why the videos are missing, when they are).
#include "core/ui/BaseUI.h"
#include "core/ui/IMainMenuScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class UIMainMenu : public BaseUI, public IMainMenuScreen {
  HALFDAY_COMPONENT(UIMainMenu, "Halfday::UIMainMenu")

 public:
  static void DescribeFields(Engine::FieldList<UIMainMenu>& f) {
    DescribeBaseFields(f);
    f.Add("MainMenuButtonGroup", &UIMainMenu::ButtonGroup);
    f.Add("NewGameBtn", &UIMainMenu::NewGameBtn);
    f.Add("NewGamePlusBtn", &UIMainMenu::NewGamePlusBtn);
    f.Add("LoadBtn", &UIMainMenu::LoadBtn);
    f.Add("TimelineBtn", &UIMainMenu::TimelineBtn);
    f.Add("SettingBtn", &UIMainMenu::SettingBtn);
    f.Add("CharacterRect", &UIMainMenu::CharacterRect);
    f.Add("BG", &UIMainMenu::BG);
    f.Add("CharacterImage", &UIMainMenu::CharacterImage);
    f.Add("BuildNumberTxt", &UIMainMenu::BuildNumberTxt);
    f.Add("NoticeTxt", &UIMainMenu::NoticeTxt);
  }

  Engine::Ref<Engine::GameObject> ButtonGroup;
  Engine::Ref<Engine::Button> NewGameBtn, NewGamePlusBtn, LoadBtn, TimelineBtn, SettingBtn;
  Engine::Ref<Engine::RectTransform> CharacterRect;
  Engine::Ref<Engine::Image> BG, CharacterImage;
  Engine::Ref<Engine::Text> BuildNumberTxt;
  Engine::Ref<Engine::Text> NoticeTxt;

  Engine::Ref<Engine::GameObject> MainMenuButtonGroup() const override { return ButtonGroup; }
  // Empty hides the notice line.
  void SetNotice(const std::string& text);
};

}  // namespace Halfday
