// The shipped gameplay scene places the clip player with its director and the four audio
// sources, and the video player overlay and the sound manager's pooled source are templates the
// "UI" loader data pools.
#include "app/GameStartup.h"
#include "core/keys/AssetKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Camera.h"
#include "engine/ui/RenderTextures.h"
#include "engine/video/VideoCamera.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

using namespace Engine;
using namespace Halfday;

namespace {

TEST(ShippedGameplayScene, PlacesTheClipPlayerWithItsDirectorAndAudioSources) {
  TestSupport::LogCapture log;
  const auto data = std::filesystem::temp_directory_path() / ("halfday-shipped-scene-" + std::to_string(::getpid()));
  {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = data;
    Runtime runtime(options);
    GameStartup game;
    ASSERT_TRUE(game.LoadScene("Gameplay2D"));
    auto manager = runtime.Scenes().FindFirst<PlayableManager>();
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->Director());
    for (auto key : {PlayableManager::AUDIO_SOURCE_KEY, PlayableManager::BGM_AUDIO_SOURCE_KEY,
                     PlayableManager::VO_AUDIO_SOURCE_KEY, PlayableManager::SFX_AUDIO_SOURCE_KEY})
      EXPECT_TRUE(manager->BindingAudioSource(key)) << key;
    EXPECT_EQ(PlayableManager::FindVideoAudioSource(), manager->BindingAudioSource(PlayableManager::AUDIO_SOURCE_KEY));

    auto init = game.Content().Initialize();
    for (int i = 0; i < 50 && !init.IsDone(); ++i) runtime.Tick();
    auto located = game.Content().LoadResourceLocations({"UIAssets"}, Content::MergeMode::Union,
                                                        Content::AssetType::Template);
    for (int i = 0; i < 50 && !located.IsDone(); ++i) runtime.Tick();
    ASSERT_EQ(located.Status(), Content::OperationStatus::Succeeded) << located.Error();
    std::vector<std::string> keys;
    for (const auto& location : *located.Result()) keys.push_back(location.PrimaryKey);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "UIVideoPlayer"), keys.end());
    runtime.Shutdown();
  }
  std::filesystem::remove_all(data);
}

// Play's music (the chat's) and effects take a pooled source; the main menu's pool is gone by then.
TEST(ShippedGameplayScene, TheUiLoaderPoolsTheSoundSource) {
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  auto object = ui.Pools->Get(std::string(PrefabKey::AudioSource), RootName::Sound);
  ASSERT_TRUE(object);
  EXPECT_TRUE(object->GetComponent<AudioSource>());
}

}  // namespace

namespace {

// The 360 clip and the view's sky meet at one render texture: the survey timeline's video names
// the one the gameplay camera's sky material reads, and the game makes it at its resource's
// size through the camera the interface draws through when playback asks; a name without a
// resource gets none.
TEST(ShippedGameplayScene, TheSurveyClipDrawsIntoTheTextureTheSkyReads) {
  TestSupport::LogCapture log;
  const auto data = std::filesystem::temp_directory_path() / ("halfday-sky-texture-" + std::to_string(::getpid()));
  {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = data;
    Runtime runtime(options);
    NullRenderer renderer(640, 360);
    VideoCamera camera(renderer);
    {
      GameStartup game;
      game.SetVideoCamera(&camera);
      ASSERT_TRUE(game.LoadScene("Gameplay2D"));
      Ref<Camera> sky;
      runtime.Scenes().ForEachActiveObject([&](GameObject& o) {
        if (o.Name() == "CameraVR") sky = o.GetComponent<Camera>();
        return !sky;
      });
      ASSERT_TRUE(sky && sky->SkyMaterial());
      const std::string name = sky->SkyMaterial()->TextureName();

      const auto timeline = nlohmann::json::parse(
          std::ifstream(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "timelines" / "Teyra_SurveyVR_S1.json"));
      EXPECT_EQ(timeline["tracks"][0]["clips"][0]["asset"]["TargetTexture"], name);

      auto& scene = VideoPlayableAsset::Scene();
      ASSERT_TRUE(scene.FindTexture);
      // Made through the camera, the renderer the interface (and the sky) draws through.
      EXPECT_EQ(scene.TextureRenderer, &camera);
      const TextureId texture = scene.FindTexture(name);
      ASSERT_NE(texture, 0u);
      EXPECT_EQ(renderer.TextureSize(texture), (Vector2{1920, 960}));
      EXPECT_EQ(RenderTextures::Find(camera, name), texture);
      EXPECT_EQ(scene.FindTexture(name), texture) << "one texture for every clip that names it";

      EXPECT_EQ(scene.FindTexture("Textures/NoSuchTexture"), 0u);
      EXPECT_TRUE(log.Contains(LogLevel::Error, "Textures/NoSuchTexture"));
    }
    EXPECT_FALSE(VideoPlayableAsset::Scene().FindTexture) << "forgotten with the start-up";
    EXPECT_EQ(VideoPlayableAsset::Scene().TextureRenderer, nullptr);
    runtime.Shutdown();
  }
  std::filesystem::remove_all(data);
}

}  // namespace
