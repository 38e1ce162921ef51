/*
 * Marks the result scene as current, then opens a pooled result screen whenever asset loading
 * finishes while that scene is still current.
 */
#include "story/scenes/GameResultScene.h"

#include "content/loader/AssetLoaderHandle.h"
#include "core/game/GameManager.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"

namespace Halfday {

void GameResultScene::FirstFrame() {
  // Set before subscribing, because the handler compares against it.
  GameManager::Instance()->CurrentScene = SceneEnum::GameResult;
  AddListener();
}

void GameResultScene::AddListener() {
  AssetLoaderHandle::OnAllAssetLoaded
      .Subscribe([](Engine::Unit) {
        if (GameManager::Instance()->CurrentScene != SceneEnum::GameResult) {
          Engine::Log::Info("GameResultScene: assets loaded outside the result scene; no result screen");
          return;
        }
        ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::GAME_RESULT), RootName::GameObject);
      })
      .AddTo(*this);
}

}  // namespace Halfday
