// The result scene and the download scene from their shipped files: the result scene's
// controller takes the current scene on its first frame, without announcing it, and its loader
// data's assets bring up the result screen; a later asset load elsewhere brings up none.
#include "content/fragments/LoaderDataResource.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "engine/kernel/SceneData.h"
#include "story/scenes/DownloadVideoScene.h"
#include "story/scenes/GameResultScene.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

struct ResultSceneWorld {
  TestSupport::ShippedUIPools pools;
  DisposableList subscriptions;
  std::vector<SceneEnum> announced;

  ResultSceneWorld() {
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    subscriptions.Add(GamePlayEvents::OnSceneChanged().Subscribe([this](SceneEnum s) { announced.push_back(s); }));
  }
  // The result handle's order: the scene alone first, then its loader data.
  SceneHandle LoadScene() { return LoadSceneFromAssets("GameResult", LoadSceneMode::Additive); }
  void LoadResultAssets() {
    auto read = ReadLoaderData("GameResultLoader");
    pools.Run(read);
    auto data = read.Result();
    ASSERT_TRUE(data);
    auto loader = AssetLoaderHandle::Instance();
    loader->AddPreloadData(*data);
    auto load = loader->Load();
    pools.Run(load);
  }
  void Frames(int n) { pools.Runtime().TickFrames(n); }
  // Result screens up under the general pool root.
  int ResultScreens() const {
    int count = 0;
    for (auto& child : pools.Pools->Root(RootName::GameObject)->Children())
      if (child->Name().starts_with("GameResultCanvas") && child->ActiveSelf() && !child->IsDestroyed()) ++count;
    return count;
  }
};

TEST(ResultScene, TakesTheSceneOnItsFirstFrameAndShowsTheResultOnceItsAssetsAreIn) {
  ResultSceneWorld w;
  auto scene = w.LoadScene();
  ASSERT_TRUE(scene.IsValid());
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GamePlay);  // not before its first frame
  w.Frames(1);
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GameResult);
  EXPECT_TRUE(w.announced.empty());

  w.LoadResultAssets();
  w.Frames(2);
  EXPECT_EQ(w.ResultScreens(), 1);
  // Every signal inside the result scene takes one more.
  AssetLoaderHandle::OnAllAssetLoaded.OnNext({});
  w.Frames(1);
  EXPECT_EQ(w.ResultScreens(), 2);
}

TEST(ResultScene, AssetLoadsAfterLeavingTheSceneTakeNoResultScreen) {
  ResultSceneWorld w;
  ASSERT_TRUE(w.LoadScene().IsValid());
  w.Frames(1);
  w.LoadResultAssets();
  w.Frames(2);
  ASSERT_EQ(w.ResultScreens(), 1);

  // A switch to a core scene leaves the result scene loaded, with its controller listening.
  for (SceneEnum next : {SceneEnum::MainMenu, SceneEnum::GamePlay, SceneEnum::GameTimeline}) {
    SCOPED_TRACE(static_cast<int>(next));
    GameManager::SwitchScene(next);
    AssetLoaderHandle::OnAllAssetLoaded.OnNext({});
    w.Frames(1);
    EXPECT_EQ(w.ResultScreens(), 1);
  }
}

TEST(DownloadScene, LoadsWithItsController) {
  TestSupport::ShippedUIPools pools;
  auto scene = LoadSceneFromAssets("DownloadVideo", LoadSceneMode::Additive);
  ASSERT_TRUE(scene.IsValid());
  pools.Runtime().TickFrames(1);
  EXPECT_TRUE(pools.Runtime().Scenes().FindFirst<DownloadVideoScene>());
}

}  // namespace
