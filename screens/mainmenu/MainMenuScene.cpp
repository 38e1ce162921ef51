/*
 * Steers the main-menu scene between two sources that may answer in either order: the asset loader
 * and the video downloader. OnEnable resets the state, starts the pack check and subscribes;
 * OnDisable drops the subscriptions. Downloader events that open a screen first ask WaitForAssets,
 * which either lets them act or stores them in _waiting. OnAllAssetLoaded then carries out the
 * stored step. The menu, the policy screen and the progress screen come from the object pool, and
 * blurImage is switched on or off to suit them.
 */
#include "screens/mainmenu/MainMenuScene.h"

#include "content/loader/AssetLoaderHandle.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/network/InternetReachable.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/sound/SoundManager.h"
#include "engine/kernel/Log.h"
#include "engine/ui/ScreenCapture.h"
#include "screens/frontend/UISelectResolutionConfirm.h"
#include "screens/mainmenu/MainMenuController.h"
#include "screens/mainmenu/UIMainMenu.h"

#include <utility>

namespace Halfday {

using DownloadVideo::DownloadVideoHandle;

namespace {
constexpr std::string_view kTitleMusic = "Velloran";
}

void MainMenuScene::OnEnable() { AddListener(); }
void MainMenuScene::OnDisable() { RemoveListener(); }

// State from the last entry is cleared before the check starts, since a leftover _assetsIn would
// let events open screens before this entry's assets are in.
void MainMenuScene::AddListener() {
  GameManager::SwitchScene(SceneEnum::MainMenu);
  DisposeMenuScreen();
  _notice.clear();
  _assetsIn = false;
  _waiting = Waiting::Nothing;
  auto handle = DownloadVideoHandle::Instance();
  InstallResolutionConfirm(*handle);
  // Before listening: packs already complete publish their completion here, unheard, and the
  // menu then comes with the assets.
  handle->CheckVideoProgress();

  std::weak_ptr<Engine::Component> weak = weak_from_this();
  // Wraps an action as a handler for an event of any payload, which it ignores. The weak pointer
  // and the IsDestroyed test drop events that arrive after the component is gone.
  auto with = [weak](auto action) {
    return [weak, action](const auto&) {
      if (auto self = weak.lock(); self && !self->IsDestroyed()) action(static_cast<MainMenuScene&>(*self));
    };
  };
  _disposables.push_back(AssetLoaderHandle::OnAllAssetLoaded.Subscribe(with([](MainMenuScene& s) { s.OnAllAssetLoaded(); })));
  _disposables.push_back(DownloadVideoHandle::OnSelectResolution.Subscribe(with([](MainMenuScene& s) {
    // True from WaitForAssets means the step was stored and must not run now; false means it is
    // carried out at once.
    if (!s.WaitForAssets(Waiting::ResolutionChoice)) s.OnSelectResolution();
  })));
  _disposables.push_back(DownloadVideoHandle::OnStartDownload.Subscribe(with([](MainMenuScene& s) {
    if (!s.WaitForAssets(Waiting::Download)) s.OnStartDownload();
  })));
  // Second: after a download start the progress screen stands without the capture.
  _disposables.push_back(DownloadVideoHandle::OnStartDownload.Subscribe(with([](MainMenuScene& s) {
    if (s.blurImage) s.blurImage->Owner().SetActive(false);
  })));
  _disposables.push_back(DownloadVideoHandle::OnDownloadComplete.Subscribe(with([](MainMenuScene& s) { s.OnDownloadComplete(); })));
  _disposables.push_back(DownloadVideoHandle::OnProgressCompleted.Subscribe(with([](MainMenuScene& s) {
    if (!s.WaitForAssets(Waiting::Menu)) s.ShowMainMenu();
  })));
  // Written out instead of using the wrapper because the reason in the payload is needed.
  _disposables.push_back(DownloadVideoHandle::OnDownloadStopped.Subscribe([weak](const std::string& reason) {
    if (auto self = weak.lock(); self && !self->IsDestroyed()) static_cast<MainMenuScene&>(*self).OnDownloadStopped(reason);
  }));
}

void MainMenuScene::RemoveListener() {
  for (auto& d : _disposables) d.Dispose();
  // Emptied as well as disposed, so that the next enabling starts its list afresh and does not
  // dispose old entries again.
  _disposables.clear();
}

void MainMenuScene::DisposeMenuScreen() {
  if (Engine::Alive(_uiMainMenu)) _uiMainMenu->Dispose();
  // The reference is dropped even when the screen is already dead, so later checks do not meet a
  // stale one.
  _uiMainMenu.reset();
}

void MainMenuScene::ShowMainMenu() {
  // The capture is the front-end screens' backdrop only.
  if (blurImage) blurImage->Owner().SetActive(false);
  // Shown once per stretch without pack work: a late completion after a stop finds it up.
  if (Engine::Alive(_uiMainMenu) && _uiMainMenu->Owner().ActiveInHierarchy()) {
    if (auto menu = std::dynamic_pointer_cast<UIMainMenu>(_uiMainMenu)) menu->SetNotice(_notice);
    return;
  }
  auto pools = ObjectPoolManager::Instance();
  auto object = pools->Get(std::string(CanvasKeys::MAINMENU2));
  _uiMainMenu = object ? object->GetComponent<BaseUI>() : nullptr;
  if (auto menu = std::dynamic_pointer_cast<UIMainMenu>(_uiMainMenu)) menu->SetNotice(_notice);
  pools->Get(std::string(CanvasKeys::UI_SHOWALLUI_DEBUG));
}

// There is one place for a waiting step, so a later one replaces it: a resolution choice followed
// by a download start leaves only the download.
bool MainMenuScene::WaitForAssets(Waiting step) {
  if (_assetsIn) return false;
  _waiting = step;
  return true;
}

void MainMenuScene::OnAllAssetLoaded() {
  // Set before anything else, so that events from here on act directly instead of being stored.
  _assetsIn = true;
  auto handle = DownloadVideoHandle::Instance();
  // With the packs idle the menu comes up here. If a Menu step was also waiting, the call at the
  // end finds the menu active and only refreshes its notice.
  if (!handle->IsProcessing()) ShowMainMenu();
  ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::MAINMENU));
  SoundManager::PlayMusic(std::string(kTitleMusic));
  // Taken out and cleared in one go, so a stored step is carried out once.
  const Waiting waiting = std::exchange(_waiting, Waiting::Nothing);
  if (waiting == Waiting::ResolutionChoice) OnSelectResolution();
  if (waiting == Waiting::Download) {
    OnStartDownload();
    // OnStartDownload switches the image on. The second download listener, which switches it off,
    // ran back when the event arrived, so that is repeated here.
    if (blurImage) blurImage->Owner().SetActive(false);
  }
  if (waiting == Waiting::Menu) ShowMainMenu();
}

void MainMenuScene::OnSelectResolution() {
  DisposeMenuScreen();
  Capture();
}

void MainMenuScene::Capture() {
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  // The callback comes later, after rendering, when the scene may already have been left; it then
  // does nothing.
  Engine::ScreenCapture::CaptureAfterRender(blurRadius, blurDownscale, [weak](std::shared_ptr<Engine::TextureHandle> capture) {
    auto self = weak.lock();
    if (!self || self->IsDestroyed()) return;
    static_cast<MainMenuScene&>(*self).ShowCapture(std::move(capture));
  });
}

void MainMenuScene::ShowCapture(std::shared_ptr<Engine::TextureHandle> capture) {
  if (blurImage && capture) {
    // The member keeps the texture alive while blurImage shows it and lets go of the one held
    // before.
    _capture = std::move(capture);
    blurImage->SetTexture(_capture);
    blurImage->Owner().SetActive(true);
  }
  // Without a capture the policy screen still comes: the road must not end here.
  ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_POLICY));
}

void MainMenuScene::OnStartDownload() {
  // Added only when absent, so a second download start does not stack another one.
  // OnDownloadComplete removes it.
  if (!GetComponent<InternetReachable>()) Owner().AddComponent<InternetReachable>();
  ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_PROGRESS_VIDEO));
  if (blurImage) blurImage->Owner().SetActive(true);
}

void MainMenuScene::OnDownloadComplete() {
  if (auto reachable = GetComponent<InternetReachable>()) Engine::GameObject::Destroy(reachable);
}

void MainMenuScene::OnDownloadStopped(const std::string& reason) {
  Engine::Log::Warning("MainMenuScene: the video download stopped: {}", reason);
  // Called for its cleanup only: it removes the reachability component, which a stopped download
  // no longer needs.
  OnDownloadComplete();
  if (blurImage) blurImage->Owner().SetActive(false);
  // Set before the menu is shown, because ShowMainMenu hands it over. If the assets are not in
  // yet, the text waits in _notice along with the Menu step.
  _notice = "The videos could not be downloaded: " + reason;
  if (!WaitForAssets(Waiting::Menu)) ShowMainMenu();
}

void RegisterMainMenuComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<MainMenuScene>();
  registry.Register<MainMenuController>();
  registry.Register<UIMainMenu>();
}

}  // namespace Halfday
