// The main menu and the download road's screens: the menu's own work on an entry with complete
// packs (worst frame against 16.7 ms), a 1280x720 capture and blur (against 16.7 ms), the
// memory of ten entries through the policy road (peak growth against 5 MB), and a 1 GiB
// download from the local pack server (the progress screen's work a frame against 1 ms, the
// longest frame against 16.7 ms).
#include "app/GameStartup.h"
#include "content/loader/AssetLoaderHandle.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadSceneHandle.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UISystem.h"
#include "screens/frontend/UIProgressVideo.h"
#include "screens/mainmenu/MainMenuScene.h"
#include "tools/halfday-packserver/PackServer.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Halfday::DownloadVideo::DownloadVideoHandle;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// A pack group of one zip: a stored entry of `bytes` bytes, written in blocks.
bool WritePack(const fs::path& root, std::int64_t bytes) {
  fs::create_directories(root / "r720");
  const fs::path clip = root / "clip.mp4";
  {
    std::ofstream out(clip, std::ios::binary);
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 24);
    for (std::int64_t left = bytes; left > 0; left -= static_cast<std::int64_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(std::min<std::int64_t>(left, block.size())));
  }
  const fs::path zipPath = root / "r720" / "ep1.zip";
  int code = 0;
  zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return false;
  zip_source_t* source = zip_source_file(archive, clip.c_str(), 0, -1);
  const zip_int64_t index = source ? zip_file_add(archive, "clip.mp4", source, ZIP_FL_ENC_UTF_8) : -1;
  if (index < 0 || zip_set_file_compression(archive, index, ZIP_CM_STORE, 0) != 0 || zip_close(archive) != 0) return false;
  fs::remove(clip);
  const auto size = static_cast<std::int64_t>(fs::file_size(zipPath));
  std::ofstream(root / "videos_zip_manifest.json")
      << fmt::format(R"({{"generated_at":"bench","videos":{{"r720":{{"resolution":720,"total_size":{0},)"
                     R"("files":[{{"name":"ep1.zip","path":"r720/ep1.zip","size":{0}}}]}}}}}})",
                     size);
  return true;
}

// The game started headless on the virtual clock up to its menu, against a local pack server.
class MenuWorld {
 public:
  explicit MenuWorld(std::int64_t packBytes) {
    Engine::Log::SetStderrEnabled(false);
    fs::remove_all(_root);
    fs::create_directories(_root / "data");
    _ok = WritePack(_root / "server", packBytes);
    std::string error;
    _ok = _ok && _server.Listen(_root / "server", 0, error);
    if (!_ok) return;
    _serverThread = std::thread([this] { _server.Run(); });
    Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::LocalNetwork);
    DownloadVideoHandle::DefaultManifestUrl = fmt::format("http://127.0.0.1:{}/videos_zip_manifest.json", _server.Port());
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_BENCH_ASSETS_DIR;
    options.Application.DataDir = _root / "data";
    runtime = std::make_unique<Engine::Runtime>(options);
    backend = std::make_unique<Engine::HeadlessBackend>(*runtime);
    backend->Open(error);
    Engine::Screen::SetSize({1280, 720});
    _game = std::make_unique<Halfday::GameStartup>();
    int completions = 0;
    auto sub = Halfday::PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([&](Engine::Unit) { ++completions; });
    _ok = _game->LoadScene("Starter") && RunUntil([&] { return completions > 0; });
    sub.Dispose();
  }
  ~MenuWorld() {
    if (runtime) runtime->Shutdown();
    _game.reset();
    backend.reset();
    runtime.reset();
    Engine::FileWriter::Shared().WaitIdle();
    _server.Stop();
    if (_serverThread.joinable()) _serverThread.join();
    DownloadVideoHandle::DefaultManifestUrl.clear();
    Engine::Network::SetReachabilityOverride(std::nullopt);
    fs::remove_all(_root);
  }
  bool Ok() const { return _ok; }

  // One frame of 1/60 s; its wall time.
  double Frame() {
    const auto start = Clock::now();
    runtime->Tick(1.0 / 60.0);
    return Ms(Clock::now() - start);
  }
  bool RunUntil(const std::function<bool()>& done, int frames = 200000) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  Engine::Ref<Engine::GameObject> Screen(const std::string& name) const {
    for (auto& child : Halfday::ObjectPoolManager::Instance()->Root(Halfday::RootName::UI)->Children())
      if (child->Name() == name && child->ActiveInHierarchy() && !child->IsDestroyed()) return child;
    return nullptr;
  }
  bool Click(const std::string& screen, const std::string& button) {
    std::function<Engine::Ref<Engine::GameObject>(const Engine::Ref<Engine::GameObject>&)> find =
        [&](const Engine::Ref<Engine::GameObject>& under) -> Engine::Ref<Engine::GameObject> {
      if (!under) return nullptr;
      for (auto& child : under->Children()) {
        if (child->Name() == button) return child;
        if (auto found = find(child)) return found;
      }
      return nullptr;
    };
    auto object = find(Screen(screen));
    auto b = object ? object->GetComponent<Engine::Button>() : nullptr;
    if (!b) return false;
    b->onClick.Invoke();
    Frame();
    return true;
  }
  // The menu scene's root off and on again: an entry as the scene switch makes it.
  // Found while it is active, kept while it is switched off.
  Engine::Ref<Engine::GameObject> MenuRoot() {
    if (!_menuRoot)
      if (auto scene = runtime->Scenes().FindFirst<Halfday::MainMenuScene>()) _menuRoot = scene->OwnerRef();
    return _menuRoot;
  }
  // Downloads and extracts the pack through the road; true when the menu is back.
  bool FirstRun() {
    return RunUntil([&] { return Screen("UIPolicy") != nullptr; }) && Click("UIPolicy", "AcceptBtn") &&
           Click("UISelectResolution", "Resolution720p") && Click("UISelectResolutionConfirm", "ConfirmBtn") &&
           RunUntil([&] { return Screen("MainMenu2") != nullptr; }) && (Engine::FileWriter::Shared().WaitIdle(), true);
  }

  std::unique_ptr<Engine::Runtime> runtime;
  std::unique_ptr<Engine::HeadlessBackend> backend;

 private:
  fs::path _root = fs::temp_directory_path() / ("halfday-frontend-bench-" + std::to_string(::getpid()));
  Halfday::Tools::PackServer _server;
  std::thread _serverThread;
  std::unique_ptr<Halfday::GameStartup> _game;
  Engine::Ref<Engine::GameObject> _menuRoot;
  bool _ok = false;
};

// An entry with complete packs: the check, the subscriptions, the menu screen set up when the
// assets report in, and the frames that draw it; the worst of those frames.
void BM_MenuEntryWithCompletePacks(benchmark::State& state) {
  MenuWorld world(64 * 1024);
  if (!world.Ok() || !world.FirstRun()) {
    state.SkipWithError("the menu or its first download did not come");
    return;
  }
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.MenuRoot()->SetActive(false);
    world.Frame();
    state.ResumeTiming();
    auto start = Clock::now();
    world.MenuRoot()->SetActive(true);
    double frame = Ms(Clock::now() - start) + world.Frame();
    worst = std::max(worst, frame);
    start = Clock::now();
    Halfday::AssetLoaderHandle::OnAllAssetLoaded.OnNext(Engine::Unit{});
    frame = Ms(Clock::now() - start) + world.Frame();
    worst = std::max(worst, frame);
    for (int i = 0; i < 3; ++i) worst = std::max(worst, world.Frame());
    if (!world.Screen("MainMenu2")) {
      state.SkipWithError("the menu screen did not come");
      break;
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["budget_fraction"] = worst / 16.7;
}
BENCHMARK(BM_MenuEntryWithCompletePacks)->Iterations(20)->Unit(benchmark::kMillisecond);

// A 1280x720 screen read back, shrunk and blurred as the menu does it, and put on a raw image.
void BM_CaptureAndBlur1280x720(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{1280, 720};
  Engine::UISystem ui{runtime, &renderer};
  auto object = Engine::GameObject::Create("Blur");
  auto image = object->AddComponent<Engine::RawImage>();
  constexpr int blurRadius = 6, blurDownscale = 2;  // as the menu scene sets them
  double worst = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto capture = Engine::ScreenCapture::CaptureNow(blurRadius, blurDownscale);
    image->SetTexture(capture);
    worst = std::max(worst, Ms(Clock::now() - start));
    if (!capture) {
      state.SkipWithError("nothing captured");
      break;
    }
  }
  state.counters["worst_ms"] = worst;
  state.counters["budget_fraction"] = worst / 16.7;
}
BENCHMARK(BM_CaptureAndBlur1280x720)->Iterations(30)->Unit(benchmark::kMillisecond);

// Ten entries that each go through the policy road and back (policy, accept, close): the peak
// memory after the tenth against after the first.
void BM_TenMenuEntriesThroughThePolicyRoad(benchmark::State& state) {
  MenuWorld world(64 * 1024);
  if (!world.Ok()) {
    state.SkipWithError("the menu did not come");
    return;
  }
  bool firstDone = false;
  auto entry = [&] {
    // The start-up's own entry opens its policy screen without a toggle.
    if (!firstDone) {
      firstDone = true;
    } else {
      world.MenuRoot()->SetActive(false);
      world.Frame();
      world.MenuRoot()->SetActive(true);
      // The menu's transition reports its assets in, as on a real entry.
      Halfday::AssetLoaderHandle::OnAllAssetLoaded.OnNext(Engine::Unit{});
    }
    const bool policy = world.RunUntil([&] { return world.Screen("UIPolicy") != nullptr; }, 2000);
    const bool accepted = policy && world.Click("UIPolicy", "AcceptBtn");
    const bool closed = accepted && world.Click("UISelectResolution", "CloseBtn");
    const bool menu = closed && world.RunUntil([&] { return world.Screen("MainMenu2") != nullptr; }, 2000);
    if (!menu) std::fprintf(stderr, "entry: policy %d accepted %d closed %d menu %d\n", policy, accepted, closed, menu);
    return menu;
  };
  long first = 0, last = 0;
  for (auto _ : state) {
    if (!entry()) {
      state.SkipWithError("an entry did not come back to the menu");
      break;
    }
    first = PeakKilobytes();
    for (int i = 1; i < 10; ++i)
      if (!entry()) {
        state.SkipWithError("an entry did not come back to the menu");
        break;
      }
    last = PeakKilobytes();
  }
  const double growthMb = static_cast<double>(last - first) / 1024.0;
  state.counters["peak_growth_mb"] = growthMb;
  state.counters["budget_fraction"] = growthMb / 5.0;
}
BENCHMARK(BM_TenMenuEntriesThroughThePolicyRoad)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 1 GiB pack downloaded and extracted from the local pack server with the progress screen up:
// its handlers' time a frame (worst) and the longest frame.
void BM_ProgressDuring1GiBDownload(benchmark::State& state) {
  MenuWorld world(1ll << 30);
  if (!world.Ok()) {
    state.SkipWithError("the menu did not come");
    return;
  }
  double worstUi = 0, worstFrame = 0, uiThisFrame = 0, uiTotal = 0;
  int frames = 0, framesOverBudget = 0;
  for (auto _ : state) {
    if (!world.RunUntil([&] { return world.Screen("UIPolicy") != nullptr; }) || !world.Click("UIPolicy", "AcceptBtn") ||
        !world.Click("UISelectResolution", "Resolution720p")) {
      state.SkipWithError("the road did not open");
      break;
    }
    // Timers around the screen's own handlers: added before it shows and after.
    auto handle = DownloadVideoHandle::Instance();
    Clock::time_point began;
    auto start = [&](auto&&...) { began = Clock::now(); };
    auto stop = [&](auto&&...) { uiThisFrame += Ms(Clock::now() - began); };
    const int a = handle->OnDownloadProgress().Add(start), b = handle->OnExtreactProgress().Add(start),
              c = handle->OnUpdateSpeed().Add(start);
    world.Click("UISelectResolutionConfirm", "ConfirmBtn");
    const int d = handle->OnDownloadProgress().Add(stop), e = handle->OnExtreactProgress().Add(stop),
              f = handle->OnUpdateSpeed().Add(stop);
    while (!world.Screen("MainMenu2") && frames < 2000000) {
      uiThisFrame = 0;
      const double frame = world.Frame();
      worstUi = std::max(worstUi, uiThisFrame);
      uiTotal += uiThisFrame;
      framesOverBudget += uiThisFrame > 1.0;
      worstFrame = std::max(worstFrame, frame);
      ++frames;
      // Paced as the game paces its frames, so the fetch's watchdogs see real time.
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::max(0.0, 1000.0 / 60.0 - frame)));
    }
    for (int id : {a, d}) handle->OnDownloadProgress().Remove(id);
    for (int id : {b, e}) handle->OnExtreactProgress().Remove(id);
    for (int id : {c, f}) handle->OnUpdateSpeed().Remove(id);
    if (!world.Screen("MainMenu2")) state.SkipWithError("the download did not finish");
  }
  state.counters["frames"] = frames;
  state.counters["worst_progress_ui_ms"] = worstUi;
  state.counters["mean_progress_ui_ms"] = frames > 0 ? uiTotal / frames : 0;
  state.counters["ui_frames_over_1ms"] = framesOverBudget;
  state.counters["ui_budget_fraction"] = worstUi / 1.0;
  state.counters["worst_frame_ms"] = worstFrame;
  state.counters["frame_budget_fraction"] = worstFrame / 16.7;
}
BENCHMARK(BM_ProgressDuring1GiBDownload)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
