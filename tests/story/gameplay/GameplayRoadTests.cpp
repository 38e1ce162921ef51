// Into play from the shipped scene data on the virtual clock: the start-up scene, the main
// menu, a new game, the gameplay handle, the game start and the map; then leaving play inside
// the wait before the game start, and a slot reload from play. With the story of
// tests/fixtures/gameplay laid over the shipped assets (its database, two clip timelines, the
// subtitle table in three languages; the clips made by ffmpeg into the data folder): a pick
// plays clip A with its subtitle and money event, a timed menu chooses for the player, clip B
// ends the scene and the day. The hub's events are checked in relative order.
#include "app/GameStartup.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/localization/LocalizeComponents.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/sceneflow/SceneFlow.h"
#include "devices/settings/GameSettings.h"
#include "engine/ui/Camera.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "screens/hud/UIPlayerHUD.h"
#include "screens/map/UIDaySelector.h"
#include "story/gameplay/GameplayScene.h"
#include "story/starter/StarterScene.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/subtitles/LocalizedManager.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "engine/dialogue/DialogueManager.h"
#include "screens/popups/MessagePopup.h"
#include "story/state/GameState.h"
#include "story/state/StoryStore.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/support/LogCapture.h"

#include <nlohmann/json.hpp>

#include <fstream>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

constexpr double kFrame = 1.0 / 30;

// The shipped assets with the fixture story laid over them, in a folder of the test's own.
std::filesystem::path StoryAssets(const std::filesystem::path& folder, bool withClipB) {
  namespace fs = std::filesystem;
  const fs::path shipped = HALFDAY_TEST_ASSETS_DIR;
  const fs::path story = fs::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "gameplay" / "assets";
  const auto assets = folder / "assets";
  fs::create_directories(assets);
  fs::copy(shipped, assets, fs::copy_options::recursive);
  for (const char* part : {"dialogue", "timelines", "localization/strings", "resources/LoaderData"})
    fs::copy(story / part, assets / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  auto catalog = nlohmann::json::parse(std::ifstream(assets / "content" / "catalog.json"));
  for (const char* clip : {"Teyra_Day1_A", "Teyra_Day1_B"}) {
    if (!withClipB && std::string_view(clip) == "Teyra_Day1_B") continue;
    catalog["entries"].push_back({{"key", clip}, {"type", "data"}, {"path", std::string("timelines/") + clip + ".json"},
                                  {"labels", {"Teyra_Day1"}}});
  }
  std::ofstream(assets / "content" / "catalog.json") << catalog.dump();
  return assets;
}

struct GameplayRoad : ::testing::Test {
  TestSupport::LogCapture log;
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("halfday-gameplay-road-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  // As in the game, a UI system runs (templates read their sprites through it).
  NullRenderer renderer{1280, 720};
  std::unique_ptr<UISystem> ui;
  std::unique_ptr<GameStartup> game;
  // Pulled a frame's worth each frame: the clip director runs on the audio clock.
  std::unique_ptr<NullAudioOutput> output;
  std::vector<std::string> events;
  int completions = 0;
  int starts = 0;
  double resultAt = -1;
  double endOfDayAt = -1;
  DisposableList subscriptions;

  void SetUp() override { Enter(HALFDAY_TEST_ASSETS_DIR); }
  void Enter(const std::filesystem::path& assets) {
    RuntimeOptions options;
    options.Application.AssetsDir = assets;
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Runtime>(options);
    ui = std::make_unique<UISystem>(*runtime, &renderer);
    game = std::make_unique<GameStartup>();
    output = std::make_unique<NullAudioOutput>(game->Mixer());
    PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Unit) { ++completions; }).AddTo(subscriptions);
    GamePlayEvents::OnSceneChanged()
        .Subscribe([this](SceneEnum s) {
          if (s == SceneEnum::GamePlay) events.push_back("scene GamePlay");
        })
        .AddTo(subscriptions);
    GamePlayEvents::OnGameLoadStarted().Subscribe([this](Unit) { events.push_back("load"); }).AddTo(subscriptions);
    GamePlayEvents::OnGameStart()
        .Subscribe([this](Unit) {
          ++starts;
          events.push_back("start");
        })
        .AddTo(subscriptions);
    GamePlayEvents::OnOpenDaySelector().Subscribe([this](Unit) { events.push_back("map"); }).AddTo(subscriptions);
    GamePlayEvents::OnDestroyDialogueManager().Subscribe([this](Unit) { events.push_back("leave"); }).AddTo(subscriptions);
    GamePlayEvents::OnSelectActor().Subscribe([this](const std::string& a) { events.push_back("pick " + a); }).AddTo(subscriptions);
    GamePlayEvents::OnTimelineChanged()
        .Subscribe([this](const std::string& c) { events.push_back("clip " + c); })
        .AddTo(subscriptions);
    GamePlayEvents::OnOpenGameResult().Subscribe([this](Unit) {
      events.push_back("result");
      resultAt = runtime->Time().Time;
    }).AddTo(subscriptions);
    GamePlayEvents::OnEndOfDay().Subscribe([this](Unit) {
      events.push_back("end of day");
      endOfDayAt = runtime->Time().Time;
    }).AddTo(subscriptions);
    ASSERT_TRUE(game->LoadScene("Starter"));
    auto starter = runtime->Scenes().FindFirst<StarterScene>();
    ASSERT_TRUE(starter);
    starter->_delayLogo = 0;
    RunUntil([&] { return completions == 1; });
  }
  void TearDown() override {
    VideoPlayableAsset::Scene() = {};
    subscriptions.Clear();
    runtime->Shutdown();
    output.reset();
    game.reset();
    ui.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }
  void RunUntil(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames && !done(); ++i) Frame();
    if (!done())
      for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    ASSERT_TRUE(done());
  }
  void Frame() {
    output->Pull(static_cast<std::int64_t>(48000 * kFrame));
    runtime->Tick(kFrame);
  }
  void Run(double seconds) {
    for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) Frame();
  }
  // The events from the last "scene GamePlay" on.
  std::vector<std::string> SinceEntering() const {
    auto last = std::find(events.rbegin(), events.rend(), "scene GamePlay");
    return last == events.rend() ? std::vector<std::string>{} : std::vector<std::string>(last.base() - 1, events.end());
  }
  void NewGameIntoPlay() {
    ASSERT_TRUE(GameSave::Instance()->NewGame());
    SceneSwitchManager::Instance()->ToGamePlay();
  }
  void ExpectNoErrors() {
    for (auto& l : log.Lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
  }
};

TEST_F(GameplayRoad, ANewGameStartsOnceAndOpensTheMap) {
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  EXPECT_EQ(GameManager::Instance()->CurrentScene, SceneEnum::GamePlay);
  Run(5);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(SinceEntering(), (std::vector<std::string>{"scene GamePlay", "load", "start", "map"}));
  auto map = runtime->Scenes().FindFirst<UIDaySelector>();
  ASSERT_TRUE(map);
  EXPECT_TRUE(map->Owner().ActiveInHierarchy());
  ExpectNoErrors();
}

// The scene's HUD: the story's HP and money from the game start, a change at the next frame,
// and gone with play.
TEST_F(GameplayRoad, TheHudShowsTheStorysHpAndMoneyAndGoesWithPlay) {
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  auto hud = runtime->Scenes().FindFirst<UIPlayerHUD>();
  ASSERT_TRUE(hud);
  ASSERT_TRUE(hud->_hpTxt && hud->_moneyTxt);
  EXPECT_TRUE(hud->Owner().ActiveInHierarchy());
  EXPECT_EQ(hud->_hpTxt->GetText(), std::to_string(StoryStore::ItemField("HP", "Amount").AsInt()));
  EXPECT_EQ(hud->_moneyTxt->GetText(), std::to_string(StoryStore::ItemField("Money", "Amount").AsInt()));

  StoryStore::SetItemField("Money", "Amount", LuaValue(1234));
  StoryStore::SetItemField("HP", "Amount", LuaValue(7));
  Frame();
  EXPECT_EQ(hud->_moneyTxt->GetText(), "1234");
  EXPECT_EQ(hud->_hpTxt->GetText(), "7");

  auto leave = SceneFlow::Instance()->SwitchToScene("MainMenu");
  RunUntil([&] { return leave.IsDone(); });
  ASSERT_TRUE(leave.Result());
  Run(1);
  // A switch turns play's roots off; the HUD is off with them.
  ASSERT_TRUE(Alive(hud));
  EXPECT_FALSE(hud->Owner().ActiveInHierarchy());
  ExpectNoErrors();
}

TEST_F(GameplayRoad, LeavingInsideTheWaitBeforeTheGameStartGivesNone) {
  const int generation = GameDelegate::DialogueGeneration();
  NewGameIntoPlay();
  RunUntil([&] { return GameDelegate::DialogueGeneration() > generation; });
  // The menu's roots on, play's off, as a switch does it (the faders of a transition would
  // outlast the wait).
  auto leave = SceneFlow::Instance()->SwitchToScene("MainMenu");
  RunUntil([&] { return leave.IsDone(); });
  EXPECT_TRUE(leave.Result());
  Run(3);
  EXPECT_EQ(starts, 0);
  EXPECT_EQ(events.back(), "leave");
  EXPECT_FALSE(DialogueManager::HasInstance());
}

TEST_F(GameplayRoad, ASlotReloadFromPlayRestartsItOnce) {
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  const int before = completions;
  GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Prologue_S1", 0});
  RunUntil([&] { return completions > before && starts == 2; });
  Run(5);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(SinceEntering(), (std::vector<std::string>{"scene GamePlay", "load", "start", "map"}));
  EXPECT_EQ(GameSave::Instance()->CurrentSlotIndex(), 0);
  EXPECT_TRUE(DialogueManager::HasInstance());
  ExpectNoErrors();
}

// A device mode other than Mobile2D reaches the head-mounted scene: the gameplay scene with
// its 360 camera drawn to both eyes. The in-play settings panel puts the mode back to Mobile2D
// when it starts; in a head-mounted mode again, a pick loads the conversation's "VR" loader data.
TEST_F(GameplayRoad, AHeadMountedModeEntersTheVRGameplaySceneFromTheMenu) {
  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Cardboard;
  Frame();
  NewGameIntoPlay();
  RunUntil([&] { return starts == 1; });
  auto scene = SceneFlow::Instance()->GetScene("GameplayVR").Scene();
  ASSERT_TRUE(scene.IsValid());
  EXPECT_EQ(runtime->Scenes().ActiveScene(), scene);
  auto* stereo = Camera::StereoCamera();
  ASSERT_NE(stereo, nullptr);
  EXPECT_EQ(stereo->Owner().Name(), "CameraVR");
  Run(5);
  EXPECT_EQ(SinceEntering(), (std::vector<std::string>{"scene GamePlay", "load", "start", "map"}));
  ExpectNoErrors();

  GameSettings::Instance()->DeviceSetting.DeviceMode = DeviceMode::Cardboard;
  Frame();
  GamePlayEvents::SelectActor("Teyra");
  Run(3);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "ConversationLoaderFragment OnAssetLoderCompleted Teyra_Day1VR"));
  EXPECT_EQ(SinceEntering().back(), "clip Teyra_Prologue_S1");
}

}  // namespace

namespace {

// The fixture story over the shipped scenes, its clips in the data folder.
struct GameplayStoryRoad : GameplayRoad {
  void SetUp() override {}
  void EnterWith(bool withClipB) {
    static VideoTests::TempFolder* clips = nullptr;
    if (!clips) {
      clips = new VideoTests::TempFolder();
      VideoTests::MakeCounterClip(*clips, "Teyra_Day1_A.mp4", 2.0, true);
      VideoTests::MakeCounterClip(*clips, "Teyra_Day1_B.mp4", 2.0, true);
    }
    const auto videos = root / "data" / "Videos" / "Teyra";
    std::filesystem::create_directories(videos);
    for (const char* clip : {"Teyra_Day1_A.mp4", "Teyra_Day1_B.mp4"})
      std::filesystem::copy_file(*clips / clip, videos / clip, std::filesystem::copy_options::overwrite_existing);
    Enter(StoryAssets(root, withClipB));
    VideoPlayableAsset::Scene().DataFolder = root / "data";
    auto control = PersistentDataCenter::Instance()->ControlSettingData();
    control->Data->EnableTimeRespose = true;
    control->Data->EnableSubtitleMode = true;
  }
  bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
  // Whether `order` appears in the events in this order (others may come between).
  bool InOrder(const std::vector<std::string>& order) const {
    auto at = events.begin();
    for (const auto& e : order) {
      at = std::find(at, events.end(), e);
      if (at == events.end()) return false;
      ++at;
    }
    return true;
  }
  static DialogueSystem& Ds() { return *DialogueManager::Instance(); }
  // Into play with a new game, then the pick of Teyra up to clip A's menu.
  void PickTeyraUpToTheMenu() {
    NewGameIntoPlay();
    RunUntil([&] { return starts == 1 && Saw("map"); });
    Run(0.6);  // the map hears picks once its 0.5 s opening is over
    GamePlayEvents::SelectActor("Teyra");
    RunUntil([&] { return Saw("clip Teyra_Day1_A"); });
    Prepare();
  }
  // Frames of no time while the clip's player opens and decodes its first frame on its thread.
  void Prepare() {
    for (int i = 0; i < 200000 && !log.Contains(LogLevel::Info, "[Sync] Prepare completed"); ++i) runtime->Tick(0);
    ASSERT_TRUE(log.Contains(LogLevel::Info, "[Sync] Prepare completed"));
    RunUntil([&] { return log.Contains(LogLevel::Info, "[Sync] Resume timeline after prepare."); });
  }
};

TEST_F(GameplayStoryRoad, APickPlaysTheSceneThroughToTheEndOfTheDay) {
  EnterWith(true);
  PickTeyraUpToTheMenu();
  auto* director = runtime->Scenes().FindFirst<PlayableManager>()->Director();
  ASSERT_TRUE(director);

  // The line of clip A in each language.
  RunUntil([&] { return director->Time() >= 0.6; });
  // The subtitle's own text: other translated labels (the settings overlay's) come before it.
  auto subtitles = runtime->Scenes().FindFirst<LocalizedManager>();
  ASSERT_TRUE(subtitles);
  auto line = subtitles->SubtitleText();
  ASSERT_TRUE(line);
  const std::pair<LanguageEnum, const char*> languages[] = {
      {LanguageEnum::TH, "คืนนี้อยู่กับฉันได้ไหม"},
      {LanguageEnum::ZHHANS, "今晚你会陪着我吗？"},
      {LanguageEnum::EN, "Will you stay with me tonight?"},
  };
  for (const auto& [language, text] : languages) {
    GamePlayEvents::OnAudioLanguageChanged().OnNext(language);
    Frame();
    EXPECT_EQ(line->GetText(), text) << int(language);
  }

  // The event clip: money 100 + 50, with its popup.
  RunUntil([&] { return director->Time() >= 1.2; });
  EXPECT_EQ(Ds().GetItemField("Money", "Amount").AsInt(), 150);
  EXPECT_TRUE(runtime->Scenes().FindFirst<MessagePopup>());

  // The menu: a locked response and a timer; a screen holds play for 3 s.
  RunUntil([&] { return Ds().Conversations().IsMenuOpen(); });
  ASSERT_EQ(Ds().Conversations().Responses().size(), 3u);
  EXPECT_FALSE(Ds().Conversations().Responses()[0].Interactable);
  EXPECT_EQ(Ds().Conversations().ResponseTimeout(), GameplayScene::TimedResponseSeconds);
  auto state = GamePlayManager::Instance()->GameState;
  state->AddState(ActiveStateEnum::Setting);
  Run(3);
  EXPECT_TRUE(Ds().Conversations().IsMenuOpen());
  state->RemoveState(ActiveStateEnum::Setting);
  Run(9.5);
  EXPECT_TRUE(Ds().Conversations().IsMenuOpen());

  // The time-out takes the first selectable response, whose script leads to clip B.
  RunUntil([&] { return Saw("clip Teyra_Day1_B"); });
  EXPECT_EQ(Ds().GetVariable("Checkpoint").AsText(), "stayed");
  RunUntil([&] { return endOfDayAt >= 0; });
  EXPECT_NEAR(endOfDayAt - resultAt, 2.0, 0.1);
  EXPECT_TRUE(GameSave::Instance()->HasSlot(Ds().GetVariable("SaveSlot").AsInt()));
  EXPECT_TRUE(InOrder({"scene GamePlay", "load", "start", "map", "pick Teyra", "clip Teyra_Day1_A",
                       "clip Teyra_Day1_B", "result", "end of day"}));
  EXPECT_EQ(starts, 1);
  ExpectNoErrors();
}

TEST_F(GameplayStoryRoad, AMissingClipBIsNamedAndClipAStays) {
  EnterWith(false);
  PickTeyraUpToTheMenu();
  RunUntil([&] { return Ds().GetVariable("Checkpoint").AsText() == "stayed"; }, 1000);
  Run(2);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Teyra_Day1_B"));
  EXPECT_FALSE(Saw("clip Teyra_Day1_B"));
  EXPECT_FALSE(Saw("result"));
  auto* director = runtime->Scenes().FindFirst<PlayableManager>()->Director();
  ASSERT_TRUE(director && director->Asset());
  EXPECT_EQ(director->Asset()->Name(), "Teyra_Day1_A");
}

}  // namespace
