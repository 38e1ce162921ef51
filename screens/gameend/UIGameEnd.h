#pragma once
// The game-end and game-over screen (both templates carry it): a background picture chosen by
// the current clip, the ending's detail text, and after fadeInChoice seconds the choices to play
// again or to return to the main menu. It holds play with the GameOver state while it lives.
// One choice leaves: a second press, or a press on the other choice, does nothing.
#include "core/ui/BaseUI.h"
#include "engine/kernel/Cancellation.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/VisualEffect.h"

#include <string>
#include <vector>

namespace Halfday {

class UIGameEnd : public BaseUI {
  HALFDAY_COMPONENT(UIGameEnd, "Halfday::UIGameEnd")

 public:
  static void DescribeFields(Engine::FieldList<UIGameEnd>& f) {
    DescribeBaseFields(f);
    f.Add("_imageShow", &UIGameEnd::_imageShow);
    f.Add("_pictureAtlas", &UIGameEnd::_pictureAtlas);
    f.Add("redImage", &UIGameEnd::redImage);
    f.Add("whiteImage", &UIGameEnd::whiteImage);
    f.Add("whiteImageScene", &UIGameEnd::whiteImageScene);
    f.Add("_detailTxt", &UIGameEnd::_detailTxt);
    f.Add("_stringTable", &UIGameEnd::_stringTable);
    f.Add("_choiceObject", &UIGameEnd::_choiceObject);
    f.Add("fadeInChoice", &UIGameEnd::fadeInChoice);
    f.Add("_vfx1", &UIGameEnd::_vfx1);
    f.Add("_vfx2", &UIGameEnd::_vfx2);
    f.AddOperation("PlayAgain", &UIGameEnd::PlayAgain);
    f.AddOperation("ToMainMenu", &UIGameEnd::ToMainMenu);
  }

  // Shows the background picture.
  Engine::Ref<Engine::Image> _imageShow;
  // The two pictures: sprites of the picture atlas.
  std::string _pictureAtlas = "GameEndPictures";
  std::string redImage = "Red";
  std::string whiteImage = "White";
  // The clips that end on the white picture; every other clip takes the red one.
  std::vector<std::string> whiteImageScene{"Teyra_Prologue_S5_C1"};
  Engine::Ref<Engine::Text> _detailTxt;
  // The string table the references name entries of.
  std::string _stringTable = "GoogleLocalTable";
  // Holds the two choice buttons; inactive until fadeInChoice has passed.
  Engine::Ref<Engine::GameObject> _choiceObject;
  float fadeInChoice = 3;
  Engine::Ref<Engine::VisualEffect> _vfx1, _vfx2;

  // Empties the detail text; an empty reference hides it, any other shows the table entry of
  // that name in the selected language (and follows language changes).
  void SetStringReference(const std::string& reference);

  void PlayAgain();
  void ToMainMenu();
  // Each enable: the effects start over and play.
  void Open() override;
  void Dispose() override;

  // Whether the clip name takes the white picture.
  bool IsWhiteScene(const std::string& clip) const;

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  void CheckScene();
  void ShowPicture(const std::string& sprite);
  Engine::Task<void> ShowChoice();
  // Whether this press is the first choice.
  bool Choose();

  Engine::Localization::LocalizedString _localizedString;
  Engine::Localization::Subscription _detailUpdates;
  Engine::CancellationTokenSource _lifetime;
  bool _chosen = false;
  bool _disposed = false;
};

// Registers the game-end screen for template files.
void RegisterGameEndScreenComponents();

}  // namespace Halfday
