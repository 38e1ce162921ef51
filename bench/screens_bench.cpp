// In-play screen frames beside an empty frame of the same run: a scene frame with the video
// overlay (controls shown), the chat screen, a menu of seven responses made by the shipped
// dialogue manager and laid out in rows, the HUD and the status panel (their numbers changing), with the null
// renderer (target under 1 ms) and drawn by SDL's software renderer at 1280×720 (target under
// 8 ms); with the null renderer, the day map's opening frame with its rooms lit and the result
// screen's busiest frame, its cards, counters and fades all running (each under 2 ms). Compare
// each with the empty frame of its renderer in the same run.
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "bench/GameSaveWorld.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/ui/UIFocusAnimation.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/FileWriter.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/autohide/TapChecker.h"
#include "screens/dialogue/ResponseMenuView.h"
#include "screens/dialogue/UISendMessage.h"
#include "screens/hud/SmallScreens.h"
#include "screens/hud/UIPlayerHUD.h"
#include "screens/hud/UIPlayerStatus.h"
#include "screens/map/UIDaySelector.h"
#include "screens/map/UIMapRoom.h"
#include "screens/result/GameResultController.h"
#include "screens/result/UIGameResult.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "screens/videoplayer/UIVideoPlayerController.h"
#include "story/gameplay/GameplayScene.h"
#include "story/playback/PlayableManager.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameState.h"
#include "story/state/StoryStateComponents.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace Engine;
using namespace Halfday;

namespace {

// A conversation whose first entry opens a menu of seven responses.
std::string SevenResponses() {
  auto links = nlohmann::json::array();
  auto entries = nlohmann::json::array({{{"id", 0}, {"title", "START"}, {"links", links}}});
  for (int i = 1; i <= 7; ++i) {
    entries[0]["links"].push_back({{"entryId", i}});
    entries.push_back({{"id", i}, {"actorId", 1}, {"menuText", {{"", "Response " + std::to_string(i)}}}, {"links", links}});
  }
  nlohmann::json story = {{"version", 1},
                          {"actors", {{{"id", 1}, {"name", "Main"}, {"isPlayer", true}, {"fields", nlohmann::json::object()}}}},
                          {"conversations", {{{"id", 1}, {"title", "Seven"}, {"entries", entries}}}}};
  return story.dump();
}

// The shipped overlay, chat, status and dialogue manager templates, the HUD as the gameplay
// scene places it, and a story of seven responses, in a folder removed at exit.
struct AssetFolder {
  AssetFolder() {
    std::filesystem::create_directories(path / "templates");
    const std::filesystem::path shipped = std::filesystem::path(HALFDAY_BENCH_ASSETS_DIR) / "templates";
    for (const char* name : {"UIVideoPlayer.json", "UISendMessage.json", "UIPlayerStatus.json", "UIDaySelector.json",
                             "GameResultCanvas.json", "CharacterUIContent.json"})
      std::filesystem::copy_file(shipped / name, path / "templates" / name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(std::filesystem::path(HALFDAY_BENCH_ASSETS_DIR) / "atlases", path / "atlases",
                          std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(shipped / "DialogueManager2D.json", path / "templates" / "DialogueManager2D.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_directories(path / "dialogue");
    std::ofstream(path / "dialogue" / "story.json") << SevenResponses();
    const auto scene = nlohmann::json::parse(
        std::ifstream(std::filesystem::path(HALFDAY_BENCH_ASSETS_DIR) / "scenes" / "Gameplay2D.json"));
    for (const auto& object : scene["objects"][0]["children"])
      if (object["name"] == "PlayerHUD") {
        nlohmann::json hud;
        hud["objects"] = nlohmann::json::array({object});
        std::ofstream(path / "templates" / "PlayerHUD.json") << hud.dump();
      }
  }
  ~AssetFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("halfday-screens-bench-" + std::to_string(::getpid()));
};

const std::filesystem::path& Assets() {
  static const AssetFolder folder;
  return folder.path;
}

RuntimeOptions Options() {
  Log::SetStderrEnabled(false);  // the screens log each show and tap; writing them is not the frame
  RuntimeOptions options;
  options.Application.AssetsDir = Assets();
  options.Application.DataDir = Assets() / "data";
  return options;
}

// What a frame of play shows: the overlay over a 60-s clip with its controls, the chat screen,
// a menu of seven responses in rows, the HUD and the status panel.
struct PlayScene {
  PlayScene() {
    RegisterUIComponents();
    RegisterAutoHideComponents();
    RegisterVideoPlayerScreenComponents();
    RegisterDialogueScreenComponents();
    RegisterHudScreenComponents();
    RegisterUIHelperComponents();
    RegisterGameplaySceneComponents();
    RegisterStoryStateComponents();
    auto playables = GameObject::Create("PlayableManager");
    director = playables->AddComponent<TimelineDirector>();
    manager = playables->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    director->SetAsset(ParseTimeline(
        R"({"name": "story", "tracks": [{"name": "Spacer", "kind": "Audio", "clips": [{"start": 0, "duration": 60, "asset": {}}]}]})",
        "story", registry));

    auto overlay = Instantiate(LoadTemplate("UIVideoPlayer"));
    overlay->GetComponent<UIVideoPlayerController>()->SetupPlayableManager(*manager);
    GamePlayEvents::OnTimelineChanged().OnNext("story");
    GamePlayEvents::OnLockedVideoPlayer().OnNext(true);
    Instantiate(LoadTemplate("UISendMessage"));

    dialogue = Instantiate(LoadTemplate("DialogueManager2D"));
    DialogueManager::Instance()->StartConversation("Seven");

    hud = Instantiate(LoadTemplate("PlayerHUD"))->GetComponent<UIPlayerHUD>();
    status = Instantiate(LoadTemplate("UIPlayerStatus"))->GetComponent<UIPlayerStatus>();
  }
  // Keeps the overlay up: the auto-hide would fade it out after 3 s of frames.
  void Tap(int frame) {
    if (frame % 60 == 0) GamePlayEvents::OnTapScreen().OnNext({});
    director->SetTime((frame % 600) * 0.1);  // the slider follows the time
    // The numbers change as a story's watches would write them, so their text is laid out anew.
    if (frame % 30 == 0) {
      hud->UpdateHP(frame % 101);
      hud->UpdateMoney(frame);
      status->HeartText->SetText(std::to_string(frame % 250));
    }
  }

  TrackTypeRegistry registry;
  Ref<TimelineDirector> director;
  Ref<PlayableManager> manager;
  Ref<UIPlayerHUD> hud;
  Ref<UIPlayerStatus> status;
  Ref<GameObject> dialogue;

  // The response buttons the dialogue manager made (7 when the menu is up).
  double Responses() const {
    auto view = dialogue->GetComponentInChildren<ResponseMenuView>(true);
    return view ? static_cast<double>(view->Buttons().size()) : 0;
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  Runtime runtime(Options());
  NullRenderer renderer(1280, 720);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  runtime.TickFrames(2);
  for (auto _ : state) runtime.Tick();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_PlaySceneFrameNullRenderer(benchmark::State& state) {
  Runtime runtime(Options());
  NullRenderer renderer(1280, 720);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  PlayScene scene;
  runtime.TickFrames(2);
  int frame = 0;
  for (auto _ : state) {
    scene.Tap(++frame);
    runtime.Tick();
  }
  state.counters["vertices"] = static_cast<double>(ui.LastDrawList().Vertices().size());
  state.counters["responses"] = scene.Responses();
}
BENCHMARK(BM_PlaySceneFrameNullRenderer)->Unit(benchmark::kMicrosecond);

// The story under the map and the result screen: real Lua over the gameplay fixture database,
// the save, and the gameplay manager with its actor table, every character unlocked, found and
// free by day in a room of its own, with a relationship change and status gains to show.
struct StoryScene {
  StoryScene() {
    RegisterUIComponents();
    RegisterUIHelperComponents();
    RegisterMapScreenComponents();
    RegisterResultScreenComponents();
    save = Bench::PlaceGameSave({"0", "1", "2", "3"});
    std::string error;
    auto database = DialogueDatabase::LoadFile(HALFDAY_BENCH_STORY_DATABASE, &error);
    if (!database) Log::Error("screens_bench: {}", error);
    GameObject::Create("DialogueManager2D(Clone)")->AddComponent<DialogueManager>()->Open(std::move(*database));
    ds = DialogueManager::Instance();
    ds->Start();
    ds->SetVariable("DayCount", 5);
    ds->SetVariable("IsDay", true);
    ds->SetVariable("ForceEvent", "");
    ds->SetItemField("Sense", "Amount", 60);
    ds->SetItemField("Brain", "Amount", 120);
    ds->SetItemField("TempBrain", "Amount", 15);
    ds->SetItemField("TempSense", "Amount", 8);
    const std::vector<std::pair<std::string, std::string>> rooms = {
        {"Teyra", "ClassRoom"}, {"Volmarin", "Rooftop"},   {"Ossic", "Garden"},
        {"Daska", "DanceRoom"}, {"Mireva", "Schoolyard"}, {"Main", "ScienceRoom"}};
    for (const auto& [name, room] : rooms) {
      for (const char* field : {"IsUnlocked", "IsFound"}) ds->SetActorField(name, field, true);
      for (const char* field : {"IsDate", "DayLock", "NightLock"}) ds->SetActorField(name, field, false);
      ds->SetActorField(name, "Room", room);
      ds->SetActorField(name, "Relationship", 40);
      ds->SetActorField(name, "TempRelationship", 6);
    }
    GameDelegate::InvokeOnDialogueInit();
    save->SetSlotIndex(0);
    auto scene = GameObject::Create("GamePlay");
    scene->SetActive(false);
    scene->AddComponent<DialogueVariableManager>();
    auto manager = scene->AddComponent<GamePlayManager>();
    manager->ActorDictionary = {{1, "Main"}, {2, "Teyra"}, {3, "Volmarin"}, {4, "Ossic"}, {5, "Mireva"}, {6, "Daska"}};
    scene->SetActive(true);
  }

  Ref<GameSave> save;
  DialogueSystem* ds = nullptr;
};

std::size_t LitRooms(const GameObject& object) {
  auto room = object.GetComponent<UIMapRoom>();
  std::size_t lit = room && room->IsActive() ? 1 : 0;
  for (auto& child : object.Children()) lit += LitRooms(*child);
  return lit;
}

// The frame a map opens in, as the pool hands it out: the day template copied, and its rooms
// set up, lit and starting their light-up. Each map is closed again off the clock.
void BM_MapOpeningFrameNullRenderer(benchmark::State& state) {
  Runtime runtime(Options());
  NullRenderer renderer(1280, 720);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  StoryScene story;
  auto day = LoadTemplate("UIDaySelector");
  runtime.TickFrames(2);
  std::size_t lit = 0, vertices = 0;
  for (auto _ : state) {
    auto map = Instantiate(day);
    runtime.Tick();
    state.PauseTiming();
    lit = LitRooms(*map);
    vertices = ui.LastDrawList().Vertices().size();
    GameObject::Destroy(map);
    runtime.Tick();
    state.ResumeTiming();
  }
  state.counters["lit rooms"] = static_cast<double>(lit);
  state.counters["vertices"] = static_cast<double>(vertices);
  FileWriter::Shared().WaitIdle();
}
BENCHMARK(BM_MapOpeningFrameNullRenderer)->Unit(benchmark::kMicrosecond);

// The result screen's frames from the end of its short wait, when the status counters, the
// status blocks' fades and the six cards' swell, slider and count-down all run at once. A
// screen is replaced off the clock once that stretch has passed.
void BM_ResultBusiestFrameNullRenderer(benchmark::State& state) {
  constexpr int BusyFrom = 102, BusyUntil = 156;  // frames at 60 Hz: 1.7 s to 2.6 s after the open
  Runtime runtime(Options());
  NullRenderer renderer(1280, 720);
  renderer.SetRecording(false);
  UISystem ui(runtime, &renderer);
  StoryScene story;
  ObjectPoolManager::Instance()->CreateAssetToPool(LoadTemplate("CharacterUIContent"), "UI/CharacterUIContent");
  auto result = LoadTemplate("GameResultCanvas");
  result->GetComponent<GameResultController>()->_forceSkipDelay = true;
  runtime.TickFrames(2);
  Ref<GameObject> screen;
  int age = BusyUntil;
  auto reopen = [&] {
    if (screen) GameObject::Destroy(screen);
    runtime.Tick();
    screen = Instantiate(result);
    runtime.TickFrames(BusyFrom);
    age = BusyFrom;
  };
  for (auto _ : state) {
    if (age >= BusyUntil) {
      state.PauseTiming();
      reopen();
      state.ResumeTiming();
    }
    runtime.Tick();
    ++age;
  }
  state.counters["cards"] =
      static_cast<double>(screen->GetComponent<UIGameResult>()->ContentTransform->Owner().Children().size());
  state.counters["vertices"] = static_cast<double>(ui.LastDrawList().Vertices().size());
  GameObject::Destroy(screen);
  runtime.Tick();
  FileWriter::Shared().WaitIdle();
}
BENCHMARK(BM_ResultBusiestFrameNullRenderer)->Unit(benchmark::kMicrosecond);

// The offscreen window drawn by SDL's software renderer at the default 1280x720.
SdlWindowOptions SoftwareWindow() {
  SdlWindowOptions options;
  options.SoftwareRenderer = true;
  return options;
}

bool Opened(SdlBackend& backend, benchmark::State& state) {
  std::string error;
  if (backend.Open(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// The window's own cost: an empty screen cleared and presented.
void BM_EmptyFrameSoftwareRenderer1280x720(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Runtime runtime(Options());
  SdlBackend backend(runtime, SoftwareWindow());
  if (!Opened(backend, state)) return;
  backend.Frame();
  for (auto _ : state) backend.Frame();
}
BENCHMARK(BM_EmptyFrameSoftwareRenderer1280x720)->Unit(benchmark::kMicrosecond);

void BM_PlaySceneFrameSoftwareRenderer1280x720(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Runtime runtime(Options());
  SdlBackend backend(runtime, SoftwareWindow());
  if (!Opened(backend, state)) return;
  PlayScene scene;
  backend.Frame();
  backend.Frame();
  int frame = 0;
  for (auto _ : state) {
    scene.Tap(++frame);
    backend.Frame();
  }
}
BENCHMARK(BM_PlaySceneFrameSoftwareRenderer1280x720)->Unit(benchmark::kMicrosecond);

}  // namespace
