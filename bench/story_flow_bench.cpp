// The story flow's per-frame costs. A dialog-control track frame of 20 clips: target under 5 µs.
// The reference is the same director pass over a track of 20 clips whose mixer does nothing, so
// the difference is the dialog-control mixer's (the binding look-up, the ids, the calls).
//
// The gameplay flow over a store of 2,000 values, on the fixture database and assets of
// tests/fixtures/story/gameplay: a pick up to its loader wait (target under 5 ms), the frame in
// which a scene ends (under 5 ms), and a Clip write turned into OnSelectTimeline within one
// update (under 0.2 ms beyond the same update with 200 idle watchers, measured alongside).
#include "bench/GameSaveWorld.h"
#include "bench/TwoThousandValueStore.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "engine/content/BuiltinResources.h"
#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "story/flow/GameDialog.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameDelegate.h"
#include "story/state/GameSave.h"
#include "story/state/GameState.h"
#include "story/state/PlayerStatusModel.h"
#include "story/tracks/DialogControlTarget.h"
#include "story/tracks/DialogControlTrack.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using namespace Halfday;

// Each CountingDialog call adds to this count, and RunTrackFrames hands it to DoNotOptimize, which
// keeps the counting from being optimised away. Nothing resets it, so it runs on from one
// benchmark run to the next.
int g_calls = 0;

// Bound as the dialog for both track kinds. Its methods do nothing but count, so a dialog-control
// frame is charged for the mixer and its calls, not for the work of a real dialogue.
class CountingDialog : public Engine::Component, public DialogControlTarget {
  HALFDAY_COMPONENT(CountingDialog, "Bench.CountingDialog")
 public:
  void OpenDialogue() override { ++g_calls; }
  void CloseDialogue() override { ++g_calls; }
  void EndDialogue() override { ++g_calls; }
  void SendMessage() override { ++g_calls; }
  void GameEnd(const std::string&) override { ++g_calls; }
  void GameOver(const std::string&) override { ++g_calls; }
};

// Has no data and hands out the base ClipBehaviour, so the plain track still has clips to enter
// and leave but adds no clip work of its own.
class PlainClip : public Engine::ClipAsset {
 public:
  nlohmann::json ToJson() const override { return nlohmann::json::object(); }
  std::unique_ptr<Engine::ClipBehaviour> CreateBehaviour(Engine::TimelineDirector&,
                                                         const Engine::TimelineClip&) const override {
    return std::make_unique<Engine::ClipBehaviour>();
  }
};

// Built once, on first use, and kept for the whole process: MakeTimeline passes its address to
// every asset it makes, so it must not be a local that ends before them.
Engine::TrackTypeRegistry& Registry() {
  static Engine::TrackTypeRegistry registry = [] {
    Engine::TrackTypeRegistry r;
    r.Register(DialogControlTrackType());
    Engine::TrackType plain;
    plain.Kind = "Plain";
    plain.ReadClip = [](const Engine::Json::Cursor&) { return std::make_shared<PlainClip>(); };
    plain.NewClip = [] { return std::make_shared<PlainClip>(); };
    plain.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
      return std::make_unique<Engine::TrackMixer>();
    };
    r.Register(plain);
    return r;
  }();
  return registry;
}

// 20 clips of 0.5 s end to end, cycling through the kinds that do not end the scene.
std::shared_ptr<Engine::TimelineAsset> MakeTimeline(const std::string& kind) {
  auto asset = std::make_shared<Engine::TimelineAsset>("bench", &Registry());
  asset->AddTrack(kind, "Dialog");
  const DialogueType types[] = {DialogueType::Continue, DialogueType::SendMessage, DialogueType::GameEnd,
                                DialogueType::GameOver};
  for (int c = 0; c < 20; ++c) {
    std::shared_ptr<Engine::ClipAsset> data;
    // Only dialog-control clips get data here; for the plain kind the pointer stays null. The
    // kinds repeat every four clips: clip 5 takes types[1], a SendMessage.
    if (kind == DialogControlAsset::Kind) {
      auto dialog = std::make_shared<DialogControlAsset>();
      dialog->Data = {types[c % 4], "stxt_bench"};
      data = dialog;
    }
    // Track 0 is the only one added above. Clip 19 starts at 9.5 s and ends at 10 s, which is
    // where RunTrackFrames wraps its time; change the count or length here and that limit has to
    // follow.
    asset->AddClip(0, c * 0.5, 0.5, data);
  }
  return asset;
}

// Both track benchmarks run through here, so they differ in the track kind alone. The runtime is
// not ticked inside the loop: an iteration is one SetTime and one Evaluate, with no other scene
// update in the figure.
void RunTrackFrames(benchmark::State& state, const std::string& kind) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  auto director = Engine::GameObject::Create("Director")->AddComponent<Engine::TimelineDirector>();
  auto dialog = Engine::GameObject::Create("GameDialog")->AddComponent<CountingDialog>();
  // In manual mode the loop below decides the time of each pass.
  director->SetUpdateMode(Engine::DirectorUpdateMode::Manual);
  director->SetAsset(MakeTimeline(kind));
  director->SetBinding("Dialog", dialog);
  double t = 0;
  for (auto _ : state) {
    // A clip entered or left every tenth frame.
    t = t >= 10 ? 0 : t + 0.05;
    // Once t has reached 10 the next pass goes back to 0, so a run of any length keeps crossing
    // clips instead of sitting past the last one.
    director->SetTime(t);
    director->Evaluate();
  }
  state.SetLabel("20 clips");
  benchmark::DoNotOptimize(g_calls);
}

void BM_ReferenceTrackFrame(benchmark::State& state) { RunTrackFrames(state, "Plain"); }
BENCHMARK(BM_ReferenceTrackFrame)->Unit(benchmark::kMicrosecond);

void BM_DialogControlTrackFrame(benchmark::State& state) {
  RunTrackFrames(state, std::string(DialogControlAsset::Kind));
}
BENCHMARK(BM_DialogControlTrackFrame)->Unit(benchmark::kMicrosecond);

// A running game for the flow benchmarks: runtime, content, a filled dialogue store, the gameplay
// objects and the dialog. Each benchmark builds its own before its timed loop, so none of this
// set-up is measured.
struct GameplayWorld {
  GameplayWorld() {
    Engine::Log::SetStderrEnabled(false);
    const std::filesystem::path fixtures = HALFDAY_BENCH_GAMEPLAY_FIXTURES;
    data = std::filesystem::temp_directory_path() / "halfday-story-flow-bench";
    // The folder name is fixed, so whatever an earlier run left there is removed before the
    // runtime opens it.
    std::filesystem::remove_all(data);
    Engine::RuntimeOptions options;
    options.Application.DataDir = data;
    options.Application.AssetsDir = fixtures / "assets";
    runtime = std::make_unique<Engine::Runtime>(options);
    content = std::make_unique<Engine::Content::ContentSystem>();
    resources = std::make_unique<Engine::Content::BuiltinResources>();
    // Initialisation finishes over frames, so the runtime has to be ticked until it is done;
    // waiting without ticks could hang.
    auto init = content->Initialize();
    while (!init.IsDone()) runtime->Tick();
    Halfday::AssetLoaderHandle::Instance();

    save = Bench::PlaceGameSave({"0", "1", "2", "3"});

    auto database = Engine::DialogueDatabase::LoadFile(fixtures / "story.json", nullptr);
    auto dm = Engine::GameObject::Create("DialogueManager2D(Clone)")->AddComponent<Engine::DialogueManager>();
    dm->Open(std::move(*database));
    ds = Engine::DialogueManager::Instance();
    ds->Start();
    // The store is filled, and a frame run, before OnDialogueInit is raised, so whatever answers
    // that event meets the full store.
    Bench::FillStore(*ds);
    runtime->Tick();
    Halfday::GameDelegate::InvokeOnDialogueInit();
    save->SetSlotIndex(0);

    auto scene = Engine::GameObject::Create("GamePlay");
    // The object stays inactive while its components go on, so it becomes active with the actor
    // list filled and _dialogueActorSO already assigned.
    scene->SetActive(false);
    scene->AddComponent<Halfday::DialogueVariableManager>();
    manager = scene->AddComponent<Halfday::GamePlayManager>();
    auto actors = scene->AddComponent<Halfday::DialogueActorSO>();
    actors->ActorNames = {"Teyra", "Volmarin", "Ossic", "Main", "Mireva", "Daska"};
    scene->AddComponent<Halfday::PlayerStatusModel>()->_dialogueActorSO = actors;
    scene->SetActive(true);
    dialog = Engine::GameObject::Create("GameDialog")->AddComponent<Halfday::GameDialog>();
    ds->SetVariable("CurrentActor", "Teyra");
    Halfday::GamePlayEvents::GameStart();
    // Lets the game start play out and its writes reach the disk, so the first timed iteration
    // does not pay for them.
    runtime->TickFrames(60);
    Engine::FileWriter::Shared().WaitIdle();
  }
  // The order matters: shut down first, then wait for the writes still queued, then release
  // content before the runtime it was created under. The folder goes last, when nothing here can
  // still write to it.
  ~GameplayWorld() {
    runtime->Shutdown();
    Engine::FileWriter::Shared().WaitIdle();
    resources.reset();
    content.reset();
    runtime.reset();
    std::filesystem::remove_all(data);
  }
  // Lets the frames run for that long, and the background writes end, off the clock.
  void Settle(double seconds) {
    // Counts 60 frames to a second and adds one, so Settle(0) still runs one frame and Settle(2.1)
    // runs 127.
    runtime->TickFrames(static_cast<int>(seconds * 60) + 1);
    Engine::FileWriter::Shared().WaitIdle();
  }

  std::filesystem::path data;
  std::unique_ptr<Engine::Runtime> runtime;
  std::unique_ptr<Engine::Content::ContentSystem> content;
  std::unique_ptr<Engine::Content::BuiltinResources> resources;
  Engine::Ref<Halfday::GameSave> save;
  // Not owned: it points at the system the DialogueManager gave out, so it must not be used after
  // the runtime has shut down.
  Engine::DialogueSystem* ds = nullptr;
  Engine::Ref<Halfday::GamePlayManager> manager;
  Engine::Ref<Halfday::GameDialog> dialog;
};

void BM_PickUpToTheLoaderWait(benchmark::State& state) {
  GameplayWorld world;
  for (auto _ : state) {
    // Only this call is timed, which covers the pick up to its first wait. The rest of it is
    // ticked to the end off the clock, so no iteration starts with an earlier pick still running.
    auto pick = world.manager->SelectActor("Teyra");
    state.PauseTiming();
    while (!pick.IsDone()) world.runtime->Tick();
    world.Settle(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PickUpToTheLoaderWait)->Unit(benchmark::kMillisecond);

void BM_EndOfSceneFrame(benchmark::State& state) {
  GameplayWorld world;
  for (auto _ : state) {
    state.PauseTiming();
    // A half swap each time: the slot is saved twice.
    world.ds->SetVariable("TempIsDay", !world.ds->GetVariable("IsDay").AsBool());
    state.ResumeTiming();
    // The variable was set to the opposite of the current IsDay, read anew each time, so every
    // iteration asks for a change. The timed part is the call and the one frame after it.
    world.dialog->EndDialogue();
    world.runtime->Tick();
    state.PauseTiming();
    // Runs 127 frames off the clock, so what the scene end set going does not spill into the next
    // measurement.
    world.Settle(2.1);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EndOfSceneFrame)->Unit(benchmark::kMillisecond);

void AddIdleWatchers(Engine::DialogueSystem& ds) {
  // Watches Var0 to Var199 with empty callbacks. The loops that use these watchers do not write
  // those variables, so their cost is that of checking, not of being notified.
  for (int i = 0; i < 200; ++i) ds.Watchers().Add("Variable['Var" + std::to_string(i) + "']", [](const Engine::LuaValue&) {});
}

// The same world and watchers as BM_ClipWriteToSelectTimeline without the write, so subtracting
// this figure leaves the cost of the write and its event.
void BM_Reference200WatcherUpdate(benchmark::State& state) {
  GameplayWorld world;
  AddIdleWatchers(*world.ds);
  for (auto _ : state) world.runtime->Tick();
}
BENCHMARK(BM_Reference200WatcherUpdate)->Unit(benchmark::kMicrosecond);

void BM_ClipWriteToSelectTimeline(benchmark::State& state) {
  GameplayWorld world;
  AddIdleWatchers(*world.ds);
  // Subscribed after the world is built, so selections made during set-up are not counted.
  int selected = 0;
  Engine::DisposableList subscriptions;
  Halfday::GameDialog::OnSelectTimeline().Subscribe([&](const std::string&) { ++selected; }).AddTo(subscriptions);
  int i = 0;
  for (auto _ : state) {
    // Any name other than the one selected last selects the node clip again.
    world.ds->SetVariable("Clip", (++i % 2) ? "Written_A" : "Written_B");
    world.runtime->Tick();
  }
  // Needs exactly one event per write, each by the end of its own Tick: if events came a frame
  // late, 100 writes would give 99 and the run would be reported as an error.
  if (selected != i) state.SkipWithError("a Clip write was not turned into OnSelectTimeline");
}
BENCHMARK(BM_ClipWriteToSelectTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
