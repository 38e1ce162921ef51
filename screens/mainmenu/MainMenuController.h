#pragma once
// Fills the menu screen each time it is taken from the pool (which buttons show, a picture
// pair, the character's bob, the version) and carries the operations of its buttons: new
// game, new game plus, continue, flowchart, settings, debug and quit.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Halfday {

class GameSave;
class UIMainMenu;

class MainMenuController : public Engine::Component {
  HALFDAY_COMPONENT(MainMenuController, "Halfday::MainMenuController")

 public:
  static void DescribeFields(Engine::FieldList<MainMenuController>& f) {
    f.Add("_bgSprites", &MainMenuController::_bgSpriteFiles);
    f.Add("_charSprites", &MainMenuController::_charSpriteFiles);
    f.Add("_updateSprite", &MainMenuController::_updateSprite);
    f.Add("_isSetup", &MainMenuController::_isSetup);
    f.AddOperation("NewGame", &MainMenuController::NewGame);
    f.AddOperation("NewGamePlus", &MainMenuController::NewGamePlus);
    f.AddOperation("Continue", &MainMenuController::Continue);
    f.AddOperation("OpenTimeline", &MainMenuController::OpenTimeline);
    f.AddOperation("OpenUIGameSetting", &MainMenuController::OpenUIGameSetting);
    f.AddOperation("OpenUIDebug", &MainMenuController::OpenUIDebug);
    f.AddOperation("QuitGame", &MainMenuController::QuitGame);
  }

  // The type and operation of the settings panel inside "UIGameSettingsFullScreen".
  static constexpr std::string_view SettingsPanelType = "Halfday::UISettings";
  static constexpr std::string_view SettingsPanelOperation = "Activepanel";

  // Pairs by index: a background and the character drawn over it. Scene data names PNG files
  // under the assets folder; code may set the sprites directly.
  std::vector<std::shared_ptr<Engine::Sprite>> _bgSprites, _charSprites;
  bool _updateSprite = true;
  bool _isSetup = true;

  void NewGame();
  void NewGamePlus();
  void Continue() { MoveToGameplayScene(); }
  void OpenTimeline();
  void OpenUIGameSetting();
  void OpenUIDebug();
  void QuitGame();

  // Into play through the gameplay transition; a second call while one runs is ignored.
  void MoveToGameplayScene();
  // The overwrite warning; hands back its Confirm button (which closes it and resets the focus).
  Engine::Ref<Engine::Button> Popup_WarningNewGame();

  // The index of the picture pair last chosen; -1 when none was.
  int PictureIndex() const { return _pictureIndex; }

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void SetupMainMenu();
  void AddEventListeners();
  void RandomCharacter();
  void SetSequence();
  void ShowMainMenu();
  void OnLoadEnded();
  // New game and new game plus: at once, or after the warning when the slot holds a save.
  void StartAfterWarning(void (MainMenuController::*start)());
  void StartNewGame();
  void StartNewGamePlus();
  static Engine::Task<void> StartNewGamePlusSteps(std::weak_ptr<MainMenuController> weak);

  std::vector<std::string> _bgSpriteFiles, _charSpriteFiles;
  Engine::Ref<UIMainMenu> _uiMainMenu;
  std::mt19937 _random;
  int _pictureIndex = -1;
  bool _moving = false;
  int _loadEndedId = 0;
  std::weak_ptr<GameSave> _loadEndedOwner;
  Engine::Sequence _bob;
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
