#pragma once
// The main-menu scene's own component. Each entry starts the video-pack check, shows the menu
// when its assets are in and no pack work runs, plays the title music, and follows the
// downloader: the blurred capture with the policy screen when a resolution must be chosen, the
// progress screen while a download runs, the menu again when the packs are complete, and the
// menu with a notice naming the reason when the check or download stopped.
#include "core/ui/BaseUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class MainMenuScene : public Engine::Component {
  HALFDAY_COMPONENT(MainMenuScene, "Halfday::MainMenuScene")

 public:
  static void DescribeFields(Engine::FieldList<MainMenuScene>& f) {
    f.Add("blurImage", &MainMenuScene::blurImage);
    f.Add("blurRadius", &MainMenuScene::blurRadius);
    f.Add("blurDownscale", &MainMenuScene::blurDownscale);
    f.AddOperation("ShowPolicy", &MainMenuScene::ShowPolicy);
  }

  // The captured screen behind the front-end screens; inactive until a capture is shown.
  Engine::Ref<Engine::RawImage> blurImage;
  // The blur of the capture (done on the CPU: box blur radius after shrinking by downscale).
  int blurRadius = 6;
  int blurDownscale = 2;

  void ShowMainMenu();
  void ShowPolicy() { Capture(); }
  // After this frame is drawn: the screen captured and blurred onto blurImage, then the policy
  // screen. The previous capture is freed.
  void Capture();

  const Engine::Ref<BaseUI>& MenuScreen() const { return _uiMainMenu; }
  const std::shared_ptr<Engine::TextureHandle>& CurrentCapture() const { return _capture; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void AddListener();
  void RemoveListener();
  void OnAllAssetLoaded();
  void OnSelectResolution();
  void OnStartDownload();
  void OnDownloadComplete();
  void OnDownloadStopped(const std::string& reason);
  void ShowCapture(std::shared_ptr<Engine::TextureHandle> capture);
  void DisposeMenuScreen();
  // The downloader may answer before the menu's screens are pooled: its latest step then waits
  // for the assets (a later event supersedes an earlier one).
  enum class Waiting { Nothing, ResolutionChoice, Download, Menu };
  bool WaitForAssets(Waiting step);

  Engine::Ref<BaseUI> _uiMainMenu;
  std::shared_ptr<Engine::TextureHandle> _capture;
  std::string _notice;
  bool _assetsIn = false;
  Waiting _waiting = Waiting::Nothing;
  std::vector<Engine::Disposable> _disposables;
};

// Registers the main menu's components for scene and template files.
void RegisterMainMenuComponents();

}  // namespace Halfday
