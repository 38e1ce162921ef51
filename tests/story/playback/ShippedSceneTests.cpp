// The shipped gameplay scene places the clip player with its director and the four audio
// sources, and the video player overlay and the sound manager's pooled source are templates the
// "UI" loader data pools.
#include "app/GameStartup.h"
#include "core/keys/AssetKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/Runtime.h"
#include "story/playback/PlayableManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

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
