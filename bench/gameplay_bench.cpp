// The gameplay scene in play on the real clock: the shipped scenes with the fixture story of
// tests/fixtures/gameplay laid over them, its clip A a 1080p30 H.264 video with sound made by
// ffmpeg when the bench runs, and everything on (director, video, audio through a null output,
// dialogue update, subtitle, UI in the null renderer). Targets:
//  - main-thread frame median ≤ 4 ms, 99th percentile ≤ 10 ms over 10 s of play;
//  - the frame of an event clip with three popups (money, HP, a relationship) ≤ 2 ms over the
//    median quiet frame;
//  - a new Thai subtitle line laid out ≤ 0.5 ms (median);
//  - peak memory in play ≤ 300 MB.
#include "app/GameStartup.h"
#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/preload/SceneSwitchManager.h"
#include "core/settings/SettingsHolders.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/starter/StarterScene.h"
#include "story/state/GameSave.h"
#include "story/subtitles/LocalizedManager.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines never shown before, so each is shaped and wrapped anew: two phrases joined in a
// different order and numbered, never the same text twice.
constexpr int ThaiLines = 60;
std::string ThaiLine(int i) {
  static const char* const phrases[] = {"ฉันจะรอเธออยู่ตรงนี้", "จนกว่าพระอาทิตย์จะขึ้น", "อย่าลืมสัญญาที่เราให้กันไว้",
                                        "เมื่อคืนนี้นะ", "เธอจะกลับมาหาฉันไหม", "ทะเลยังคงสวยเหมือนเดิม",
                                        "ฉันไม่เคยลืมเธอเลย", "พรุ่งนี้เราจะไปด้วยกัน"};
  return std::string(phrases[i % 8]) + phrases[(i / 8 + i + 1) % 8] + " " + std::to_string(i + 1);
}

using Clock = std::chrono::steady_clock;
using namespace Engine;
using namespace Halfday;
namespace fs = std::filesystem;

constexpr double PlaySeconds = 10.0;
constexpr double Frame = 1.0 / 60;
constexpr double EventAt = 4.0;  // clip time of the three-popup event

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const auto index = std::size_t(std::clamp(p * double(values.size() - 1), 0.0, double(values.size() - 1)));
  return values[index];
}

nlohmann::json ClipA() {
  auto clip = [](double start, double duration, nlohmann::json asset) {
    return nlohmann::json{{"start", start}, {"duration", duration}, {"asset", std::move(asset)}};
  };
  return {{"name", "Teyra_Day1_A"},
          {"tracks",
           {{{"name", "Video Track"}, {"kind", "Video"},
             {"clips", {clip(0, 60, {{"videoMode", 1}, {"url", "Videos/Teyra/Teyra_Day1_A.mp4"}, {"mute", false}})}}},
            {{"name", "Localized Control Track"}, {"kind", "LocalizedControl"},
             {"clips", {clip(0.5, 2.5, {{"Key", "Teyra_Day1_A_Line1"}})}}},
            {{"name", "Event Control Track"}, {"kind", "EventControl"},
             {"clips", {clip(EventAt, 0.5,
                             {{"EventName", "Bench"},
                              {"PlayerInventory", {{"Invoke", true}, {"HP", -10}, {"Money", 50}}},
                              {"RelationshipData", {{"Invoke", true}, {"Character", "Teyra"}, {"RelationshipAmount", 5}}}})}}},
            {{"name", "Dialog Control Track"}, {"kind", "DialogControl"},
             {"clips", {clip(50, 5, {{"DialogueType", "Continue"}})}}}}}};
}

// The assets and data of one run in a temp folder, removed at the end.
class PlayWorld {
 public:
  PlayWorld() {
    std::random_device rd;
    _root = fs::temp_directory_path() / ("halfday-gameplay-bench-" + std::to_string(rd()));
  }
  ~PlayWorld() {
    _subscriptions.Clear();
    if (_runtime) {
      _runtime->Shutdown();
      _output.reset();
      _game.reset();
      _runtime.reset();
    }
    VideoPlayableAsset::Scene() = {};
    std::error_code ec;
    fs::remove_all(_root, ec);
  }

  bool Make(std::string* why) {
    const fs::path story = fs::path(HALFDAY_BENCH_GAMEPLAY_FIXTURES) / "assets";
    const auto assets = _root / "assets";
    fs::create_directories(assets);
    fs::copy(HALFDAY_BENCH_ASSETS_DIR, assets, fs::copy_options::recursive);
    for (const char* part : {"dialogue", "localization/strings", "resources/LoaderData"})
      fs::copy(story / part, assets / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(assets / "timelines");
    std::ofstream(assets / "timelines" / "Teyra_Day1_A.json") << ClipA().dump();
    nlohmann::json lines = nlohmann::json::parse(std::ifstream(assets / "localization" / "strings" / "SubtitleTable.json"));
    for (int i = 0; i < ThaiLines; ++i) lines["Bench_Thai_" + std::to_string(i)] = {{"en", "Line"}, {"th", ThaiLine(i)}};
    std::ofstream(assets / "localization" / "strings" / "SubtitleTable.json") << lines.dump();
    auto catalog = nlohmann::json::parse(std::ifstream(assets / "content" / "catalog.json"));
    catalog["entries"].push_back(
        {{"key", "Teyra_Day1_A"}, {"type", "data"}, {"path", "timelines/Teyra_Day1_A.json"}, {"labels", {"Teyra_Day1"}}});
    std::ofstream(assets / "content" / "catalog.json") << catalog.dump();

    const auto videos = _root / "data" / "Videos" / "Teyra";
    fs::create_directories(videos);
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -t 12 -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac \"" +
        (videos / "Teyra_Day1_A.mp4").string() + "\"";
    if (std::system(command.c_str()) != 0) {
      *why = "ffmpeg could not make the 1080p clip";
      return false;
    }
    return true;
  }

  // The start-up scene, the menu, a new game into play, and the pick of Teyra up to clip A
  // running, all off the clock.
  bool EnterPlay(std::string* why) {
    RuntimeOptions options;
    options.Application.AssetsDir = _root / "assets";
    options.Application.DataDir = _root / "data";
    _runtime = std::make_unique<Runtime>(options);
    _game = std::make_unique<GameStartup>();
    _output = std::make_unique<NullAudioOutput>(_game->Mixer());
    _subscriptions.Add(PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Unit) { ++_completions; }));
    _subscriptions.Add(GamePlayEvents::OnGameStart().Subscribe([this](Unit) { ++_starts; }));
    _subscriptions.Add(
        GamePlayEvents::OnTimelineChanged().Subscribe([this](const std::string& c) { _clipA = c == "Teyra_Day1_A"; }));
    if (!_game->LoadScene("Starter")) return Fail(why, "the start-up scene");
    _runtime->Scenes().FindFirst<StarterScene>()->_delayLogo = 0;
    if (!Until([&] { return _completions == 1; })) return Fail(why, "the main menu");
    VideoPlayableAsset::Scene().DataFolder = _root / "data";
    auto control = PersistentDataCenter::Instance()->ControlSettingData();
    control->Data->EnableSubtitleMode = true;
    if (!GameSave::Instance()->NewGame()) return Fail(why, "the new game");
    SceneSwitchManager::Instance()->ToGamePlay();
    if (!Until([&] { return _starts == 1; })) return Fail(why, "the game start");
    Until([] { return false; }, 40);  // the map hears picks once its 0.5 s opening is over
    GamePlayEvents::SelectActor("Teyra");
    if (!Until([&] { return _clipA; })) return Fail(why, "clip A");
    // Its player opens and decodes on its own thread.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    auto* director = Director();
    while (Clock::now() < deadline && (!director || director->Time() <= 0.05)) {
      Tick(Frame);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      director = Director();
    }
    return director && director->Time() > 0.05 ? true : Fail(why, "clip A's first frames");
  }

  // One frame: the audio a frame holds, then the frame itself; its main-thread time.
  double Tick(double dt) {
    _output->Pull(static_cast<std::int64_t>(48000 * dt));
    const auto start = Clock::now();
    _runtime->Tick(dt);
    return Ms(Clock::now() - start);
  }
  TimelineDirector* Director() const {
    auto manager = _runtime->Scenes().FindFirst<PlayableManager>();
    return manager ? manager->Director() : nullptr;
  }
  Runtime& Run() { return *_runtime; }

 private:
  bool Until(const std::function<bool()>& done, int frames = 3000) {
    for (int i = 0; i < frames && !done(); ++i) Tick(1.0 / 30);
    return done();
  }
  static bool Fail(std::string* why, const char* step) {
    *why = std::string("play was not reached: ") + step;
    return false;
  }

  fs::path _root;
  std::unique_ptr<Runtime> _runtime;
  std::unique_ptr<GameStartup> _game;
  std::unique_ptr<NullAudioOutput> _output;
  DisposableList _subscriptions;
  int _completions = 0;
  int _starts = 0;
  bool _clipA = false;
};

void BM_GameplayScene(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  for (auto _ : state) {
    PlayWorld world;
    std::string why;
    if (!world.Make(&why) || !world.EnterPlay(&why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    // Play paced to 60 frames a second on the real clock.
    std::vector<double> quiet;
    double eventFrame = -1;
    auto* ds = DialogueManager::Instance();
    auto next = Clock::now();
    auto last = Clock::now();
    const auto end = Clock::now() + std::chrono::duration<double>(PlaySeconds);
    while (Clock::now() < end) {
      const int money = ds->GetItemField("Money", "Amount").AsInt();
      const double dt = std::chrono::duration<double>(Clock::now() - last).count();
      last = Clock::now();
      const double ms = world.Tick(std::clamp(dt, 0.0, 0.1));
      if (ds->GetItemField("Money", "Amount").AsInt() != money) eventFrame = ms;
      else quiet.push_back(ms);
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Frame));
      std::this_thread::sleep_until(next);
    }
    const double median = Percentile(quiet, 0.5);

    // New Thai lines, each shown and measured for its background at once.
    GamePlayEvents::OnAudioLanguageChanged().OnNext(LanguageEnum::TH);
    world.Tick(Frame);
    auto subtitles = world.Run().Scenes().FindFirst<LocalizedManager>();
    std::vector<double> lines;
    for (int i = 0; subtitles && i < ThaiLines; ++i) {
      const auto start = Clock::now();
      subtitles->OnInvokeEntry("Bench_Thai_" + std::to_string(i));
      subtitles->UpdateSubtitleBackground();  // measures the new line
      lines.push_back(Ms(Clock::now() - start));
    }

    state.counters["frame_median_ms"] = median;
    state.counters["frame_p99_ms"] = Percentile(quiet, 0.99);
    state.counters["event_frame_ms"] = eventFrame;
    state.counters["event_over_quiet_ms"] = eventFrame >= 0 ? eventFrame - median : -1;
    state.counters["thai_line_median_ms"] = Percentile(lines, 0.5);
    state.counters["frames"] = double(quiet.size());
    state.counters["peak_rss_mb"] = PeakRssMb();
  }
}
BENCHMARK(BM_GameplayScene)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
