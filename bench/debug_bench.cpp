// The debug screen's costs on the main thread: a frame of the 1,000-timeline list while it
// scrolls (target under 1 ms; "scroll_vs_still" is its ratio to a frame of the same list at
// rest), and the slot exports over 20 slots of a 2,000-value store with the real slot files,
// the canvas's listed-slot walk and the debug model's capacity walk, each reporting its longest
// frame as "max_frame_ms" (target under 16.7); the model's walk takes a slot a frame.
#include "authoring/common/TimelineTools.h"
#include "bench/GameSaveWorld.h"
#include "bench/TwoThousandValueStore.h"
#include "debug/saveslots/GameDebugModel.h"
#include "debug/saveslots/UISaveSlotController.h"
#include "debug/videolist/VideoListView.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "story/state/GameDelegate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A full-screen list of 1,000 timelines, shown, on a 1280x720 null renderer.
struct ListWorld {
  // Builds the hierarchy by hand: a canvas, the list object with its scroll rect, and an inactive
  // item used as the row template. The list object stays inactive until its components have their
  // references, so none of them becomes active half wired.
  ListWorld() {
    Engine::Log::SetStderrEnabled(false);
    auto root = Engine::GameObject::Create("Canvas");
    root->AddComponent<Engine::RectTransform>();
    root->AddComponent<Engine::Canvas>();
    auto listObject = Engine::GameObject::Create("VideoList", root);
    listObject->SetActive(false);
    listObject->AddComponent<Engine::RectTransform>()->Stretch();
    auto group = listObject->AddComponent<Engine::CanvasGroup>();
    auto content = Engine::GameObject::Create("Content", listObject)->AddComponent<Engine::RectTransform>();
    scroll = listObject->AddComponent<Engine::ScrollRect>();
    scroll->content = content;
    // Inertia is off and movement unrestricted so that the position the benchmark writes is the
    // one the list works from, with no gliding or pulling back of the scroll rect's own.
    scroll->inertia = false;
    scroll->movementType = Engine::ScrollRect::MovementType::Unrestricted;
    auto item = Engine::GameObject::Create("Item", listObject);
    item->SetActive(false);
    item->AddComponent<Engine::RectTransform>();
    item->AddComponent<Engine::Button>();
    auto title = Engine::GameObject::Create("Title", item)->AddComponent<Engine::Text>();
    item->AddComponent<Halfday::VideoContentItem>()->VideoTitle = title;
    auto list = listObject->AddComponent<Halfday::RecyclingListView>();
    list->_scrollRect = scroll;
    list->_itemTemplate = item;
    list->_itemHeight = 40;
    auto tools = listObject->AddComponent<Halfday::TimelineTools>();
    for (int i = 0; i < 1000; ++i) tools->TimelineAssets.push_back("Teyra_Event" + std::to_string(i) + "_S1");
    auto view = listObject->AddComponent<Halfday::VideoListView>();
    view->_group = group;
    view->_timelineTools = tools;
    view->_listView = list;
    listObject->SetActive(true);
    // One tick runs with the components active before Show, and a second after it, so the measured
    // frames start from a list already shown.
    runtime.Tick();
    view->Show();
    runtime.Tick();
  }
  // The declaration order is needed: the UI system is built from the runtime and the renderer, so
  // it comes after both and is destroyed before them. The constructor's body runs once these
  // members exist, which lets it create objects at once.
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1280, 720};
  Engine::UISystem ui{runtime, &renderer};
  Engine::Ref<Engine::ScrollRect> scroll;
};

// The argument picks the case: 0 ticks a list at rest, 1 moves the content before each tick. The
// world is built outside the timed loop.
void BM_TimelineListFrame(benchmark::State& state) {
  ListWorld world;
  const bool scrolling = state.range(0) != 0;
  float y = 0;
  for (auto _ : state) {
    if (scrolling) {
      y += 37;  // about one row a frame, so cells change hands every frame
      // Wraps to the top before the content runs past the list. The limit is 44 × 990 = 43,560, so
      // at 37 a frame the 1,177th step (43,549) still stands and the 1,178th (43,586) goes back to
      // 0.
      if (y > 44 * 990) y = 0;
      world.scroll->content->SetAnchoredPosition({0, y});
    }
    world.runtime.Tick(1.0 / 60);
  }
}
BENCHMARK(BM_TimelineListFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Times 300 still frames and then 300 scrolling ones inside one iteration, so both halves of the
// ratio come from the same world and the same moment. The counters are overwritten each time, so
// the last of the three iterations is the one reported.
void BM_TimelineListScrollRatio(benchmark::State& state) {
  ListWorld world;
  for (auto _ : state) {
    auto frames = [&](bool scrolling) {
      auto start = Clock::now();
      float y = 0;
      for (int i = 0; i < 300; ++i) {
        // The scroll needs no wrap here: 300 steps of 37 end at 11,100, well within the list.
        if (scrolling) world.scroll->content->SetAnchoredPosition({0, y += 37});
        world.runtime.Tick(1.0 / 60);
      }
      return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const double still = frames(false);
    const double moving = frames(true);
    state.counters["scroll_vs_still"] = moving / still;
    // Seconds for 300 frames become microseconds for one: 0.15 s / 300 × 1e6 = 500.
    state.counters["scroll_frame_us"] = moving / 300 * 1e6;
  }
}
BENCHMARK(BM_TimelineListScrollRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20 saved slots, each holding the 2,000-value store, listed and within the capacity.
struct SlotWorld {
  // Prepares the state the exports read, in order: an empty data folder, the runtime, the save
  // object with its 20 slot names, the filled dialogue store, the saved slots and last the debug
  // canvas. The store is filled before the slots are saved so that each of them holds the 2,000
  // values.
  SlotWorld() {
    Engine::Log::SetStderrEnabled(false);
    data = std::filesystem::temp_directory_path() / "halfday-debug-bench";
    // A run that was cut short may have left its slot files here; they would be counted as this
    // run's.
    std::filesystem::remove_all(data);
    Engine::RuntimeOptions options;
    options.Application.DataDir = data;
    options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
    runtime = std::make_unique<Engine::Runtime>(options);
    std::vector<std::string> list;
    for (int i = 0; i < 20; ++i) list.push_back(std::to_string(i));
    save = Bench::PlaceGameSave(std::move(list));
    save->SetSlotCapacity(20);
    auto dm = Engine::GameObject::Create("DialogueManager2D(Clone)")->AddComponent<Engine::DialogueManager>();
    dm->Open("dialogue/story.json");
    Engine::DialogueManager::Instance()->Start();
    Bench::FillStore(*Engine::DialogueManager::Instance());
    runtime->Tick();
    Halfday::GameDelegate::InvokeOnDialogueInit();
    for (int slot = 0; slot < 20; ++slot) save->SetSlotAndSave(slot);
    runtime->Tick();
    // Waits for the slot files to reach the disk, so that the writes of the setup don't run beside
    // the measured frames.
    Engine::FileWriter::Shared().WaitIdle();
    auto canvasObject = Engine::GameObject::Create("UISaveDebug");
    canvasObject->AddComponent<Engine::Canvas>();
    canvasObject->AddComponent<Engine::CanvasGroup>();
    canvas = canvasObject->AddComponent<Halfday::UISaveSlotController>();
    canvas->_toFileTxt = Engine::GameObject::Create("ToFile", canvasObject)->AddComponent<Engine::Text>();
    runtime->Tick();
  }
  ~SlotWorld() {
    // Shutdown may still leave background writes queued, so the writer is drained before the
    // runtime goes and the folder is deleted.
    runtime->Shutdown();
    Engine::FileWriter::Shared().WaitIdle();
    runtime.reset();
    std::filesystem::remove_all(data);
  }
  // The longest of the frames from the start of the export to its end (and one more).
  template <typename F>
  double LongestFrameMs(F start, int frames) {
    double longest = 0;
    // The clock starts before the export is called, so the first frame's time includes the work
    // the call itself does.
    auto t0 = Clock::now();
    start();
    // The bound is inclusive: 21 gives 22 ticks, enough for 20 slots at one a frame with some to
    // spare.
    for (int i = 0; i <= frames; ++i) {
      runtime->Tick();
      auto t1 = Clock::now();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(t1 - t0).count());
      // The next frame is measured from the end of this one, so no time between ticks goes
      // uncounted.
      t0 = t1;
    }
    Engine::FileWriter::Shared().WaitIdle();  // the background writes are not the main thread's
    return longest;
  }
  std::filesystem::path data;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Ref<Halfday::GameSave> save;
  Engine::Ref<Halfday::UISaveSlotController> canvas;
};

void BM_ExportListedSlots(benchmark::State& state) {
  SlotWorld world;
  double longest = 0;
  // Keeps the worst frame over the five iterations, not an average, because one long frame is what
  // a player would notice.
  for (auto _ : state) longest = std::max(longest, world.LongestFrameMs([&] { world.canvas->SaveToFile(); }, 21));
  state.counters["max_frame_ms"] = longest;
  // Reported as 1 or 0. It reads the label once after the last iteration, so a 0 means the export
  // had not finished within its frames.
  state.counters["completed"] = world.canvas->_toFileTxt->GetText() == "Completed";
}
BENCHMARK(BM_ExportListedSlots)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportCapacityWalk(benchmark::State& state) {
  SlotWorld world;
  auto model = Halfday::GameDebugModel::Instance();
  double longest = 0;
  for (auto _ : state) longest = std::max(longest, world.LongestFrameMs([&] { model->WriteAllSaveSlotToFiles(); }, 21));
  state.counters["max_frame_ms"] = longest;
  int written = 0;
  // Adds one for each slot whose text file exists, so a complete walk reports 20. The writer has
  // been drained by then, at the end of LongestFrameMs.
  for (int slot = 0; slot < 20; ++slot) written += std::filesystem::exists(Halfday::GameSave::SlotTextFile(slot));
  state.counters["files"] = written;
}
BENCHMARK(BM_ExportCapacityWalk)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
