// Story clip playback on the real clock, with 1080p30 H.264 clips made by ffmpeg into a temp
// folder when the bench runs:
//  - a clip change to the next clip's first frame presented, split into prepare (change to the
//    player prepared), settle (to the director resumed) and present (to the first frame loop
//    that draws the new clip's picture); targets: median ≤ 150 ms, worst of 20 ≤ 200 ms. Both
//    from a direct change and from a choice: a response picked through the conversation runner
//    whose script writes Clip, which GameDialog's watcher turns into OnSelectTimeline on the
//    real Lua store (the gameplay fixture database of tests/fixtures/story/gameplay);
//  - a playing scene (director, 1080p video, three audio tracks, a control track) for 10 s:
//    main-thread frame median ≤ 3 ms and 99th percentile ≤ 8 ms, process CPU ≤ 1.3 × a bare
//    video player on the same file in the same run, peak memory ≤ 300 MB across the switches.
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/sound/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueDatabase.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoPlayer.h"
#include "story/flow/GameDialog.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameDelegate.h"
#include "story/tracks/DialogControlTrack.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace Engine;
using namespace Halfday;

constexpr double SceneSeconds = 10.0;
constexpr int Switches = 20;
const char* const ClipNames[] = {"Bench_Clip_A", "Bench_Clip_B"};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

// A temp folder with the two clips' files, their timelines in a catalog, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::random_device rd;
    _root = std::filesystem::temp_directory_path() / ("halfday-playback-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(_root / "assets" / "content");
    std::filesystem::create_directories(_root / "assets" / "timelines");
    std::filesystem::create_directories(_root / "data");
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
  }
  bool Make() {
    nlohmann::json entries = nlohmann::json::array();
    int hue = 0;
    for (const char* name : ClipNames) {
      const auto file = Data() / (std::string(name) + ".mp4");
      const std::string command =
          "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
          "sine=frequency=440:sample_rate=48000 -vf hue=h=" + std::to_string(hue += 90) + " -t " +
          std::to_string(SceneSeconds + 1) + " -c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p -c:a aac \"" +
          file.string() + "\"";
      if (std::system(command.c_str()) != 0) return false;
      std::ofstream(_root / "assets" / "timelines" / (std::string(name) + ".json")) << Timeline(name).dump();
      entries.push_back({{"key", name}, {"type", "data"}, {"path", std::string("timelines/") + name + ".json"},
                         {"labels", {"TimelineAssets"}}});
    }
    std::ofstream(_root / "assets" / "content" / "catalog.json") << nlohmann::json{{"entries", entries}}.dump();
    // The story's dialogue component binds once localization is up.
    std::error_code ec;
    std::filesystem::create_directories(_root / "assets" / "localization", ec);
    std::filesystem::copy_file(
        std::filesystem::path(HALFDAY_BENCH_GAMEPLAY_FIXTURES) / "assets" / "localization" / "locales.json",
        _root / "assets" / "localization" / "locales.json", ec);
    return !ec;
  }
  std::filesystem::path Assets() const { return _root / "assets"; }
  std::filesystem::path Data() const { return _root / "data"; }

 private:
  // A story clip as authored: the video, music, voice-over and effects, and the choice.
  static nlohmann::json Timeline(const std::string& name) {
    auto audio = [](const char* track, const char* clip) {
      return nlohmann::json{{"name", track}, {"kind", "Audio"},
                            {"clips", {{{"start", 0}, {"duration", SceneSeconds}, {"asset", {{"clip", clip}}}}}}};
    };
    return {{"name", name},
            {"tracks",
             {{{"name", "Video Track"}, {"kind", "Video"},
               {"clips", {{{"start", 0}, {"duration", SceneSeconds},
                           {"asset", {{"videoMode", 1}, {"url", name + ".mp4"}, {"mute", true}}}}}}},
              audio("BGM Track", "music"), audio("Voice Over (TH) Track", "voice"), audio("SFX Track", "effects"),
              {{"name", "Dialog Control Track"}, {"kind", "DialogControl"},
               {"clips", {{{"start", SceneSeconds - 1}, {"duration", 1}, {"asset", {{"DialogueType", "Continue"}}}}}}}}}};
  }
  std::filesystem::path _root;
};

std::shared_ptr<const AudioClip> Tone(const std::string& name, double frequency) {
  std::vector<float> samples(std::size_t(48000 * SceneSeconds) * 2);
  for (std::size_t i = 0; i < samples.size() / 2; ++i)
    samples[2 * i] = samples[2 * i + 1] = 0.1f * float(std::sin(2 * M_PI * frequency * double(i) / 48000.0));
  return AudioClip::FromSamples(name, std::move(samples));
}

// The game's frame loop at 60 Hz: the audio output pulled by the time that passed, one tick,
// the camera's present (Work, timed: the main thread's share), then the wait for the next slot.
class FrameLoop {
 public:
  FrameLoop(Runtime& runtime, NullAudioOutput& output, VideoCamera& camera)
      : _runtime(runtime), _output(output), _camera(camera), _next(Clock::now()), _last(_next) {}
  double Work() {
    const auto begin = Clock::now();
    const double dt = std::chrono::duration<double>(begin - _last).count();
    _last = begin;
    _output.Pull(std::int64_t(48000 * dt));
    _runtime.Tick();
    _camera.BeginFrame({0, 0, 0, 1});
    _camera.Submit(_scene);
    return Ms(Clock::now() - begin);
  }
  void Wait() {
    _next += std::chrono::microseconds(16667);
    if (_next < Clock::now()) _next = Clock::now();
    std::this_thread::sleep_until(_next);
  }
  double Frame() {
    const double took = Work();
    Wait();
    return took;
  }

 private:
  Runtime& _runtime;
  NullAudioOutput& _output;
  VideoCamera& _camera;
  DrawList _scene;
  Clock::time_point _next, _last;
};

// A bare video player on the file for the scene's length: the CPU reference.
double BarePlayerCpu(Runtime& runtime, NullAudioOutput& output, VideoCamera& camera, const std::filesystem::path& file,
                     std::int64_t& shown) {
  auto player = GameObject::Create("bare video")->AddComponent<VideoPlayer>();
  player->SetSource(VideoSource::Url);
  player->SetUrl(file.string());
  player->SetAudioOutputMode(VideoAudioOutputMode::None);
  player->SetTargetCamera(&camera);
  auto counted = player->FrameReady().Subscribe([&](const VideoFrameReady&) { ++shown; });
  FrameLoop loop(runtime, output, camera);
  player->Play();
  while (!player->IsPrepared()) loop.Frame();
  const double before = CpuSeconds();
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::duration<double>(SceneSeconds)) loop.Frame();
  const double cpu = CpuSeconds() - before;
  GameObject::Destroy(player->OwnerRef());
  loop.Frame();
  return cpu;
}

// The clips' world: the runtime on the real clock over the bench folder, the timelines loaded,
// the camera on a 1080p screen, and the gameplay scene's playable manager with its director,
// the three audio tracks' tones and the binding table.
class PlaybackWorld {
 public:
  explicit PlaybackWorld(const BenchFolder& folder)
      : _mixer(AudioMixer::CreateGameMixer()),
        _output(*_mixer),
        _runtime(Options(folder)),
        _screen(1920, 1080),
        _camera(_screen),
        _loop(_runtime, _output, _camera) {
    RegisterPlaybackTypes();
    RegisterStoryTrackTypes();
    auto init = _content.Initialize();
    while (!init.IsDone()) _runtime.Tick();
    AssetLoaderData loaderData;
    loaderData.Name = "TimelineLoader";
    loaderData.Key = "Timeline";
    loaderData.LabelToPoolDatas.push_back({"TimelineAssets", false, LabelToPoolData::ObjectType::Object});
    AssetLoaderHandle::Instance()->AddPreloadData(loaderData);
    auto load = AssetLoaderHandle::Instance()->Load();
    while (!load.IsDone()) _runtime.Tick();
    SoundManager::Instance();

    VideoPlayableAsset::Scene().DataFolder = folder.Data();
    VideoPlayableAsset::Scene().MainCamera = &_camera;

    auto object = GameObject::Create("PlayableManager");
    object->SetActive(false);
    _director = object->AddComponent<TimelineDirector>();
    _director->SetAudioClipLookup([tones = _tones](const std::string& name) {
      auto it = tones.find(name);
      return it == tones.end() ? nullptr : it->second;
    });
    _manager = object->AddComponent<PlayableManager>();
    _manager->SetDirector(_director);
    PlayableManager::BindingTable table;
    for (const char* key : {"AudioSource", "BGMAudioSource", "VOAudioSource", "SFXAudioSource"}) {
      auto source = GameObject::Create(key, object);
      source->AddComponent<AudioSource>();
      table.emplace_back(key, source);
    }
    _manager->SetBindingAssets(table);
    object->SetActive(true);
    _caught = VideoPlayableAsset::OnVideoPlayerCreated().Subscribe([this](VideoPlayer* p) { _latest = p; });
  }
  ~PlaybackWorld() {
    _caught.Dispose();
    VideoPlayableAsset::Scene() = {};
    SoundManager::FindVideoAudioSource = nullptr;
    _runtime.Shutdown();
  }

  Runtime& Run() { return _runtime; }
  NullAudioOutput& Output() { return _output; }
  VideoCamera& Camera() { return _camera; }
  FrameLoop& Loop() { return _loop; }
  TimelineDirector& Director() { return *_director; }
  PlayableManager& Manager() { return *_manager; }
  // The video player made last, by the latest clip change.
  VideoPlayer* Latest() const { return _latest; }
  void ForgetLatest() { _latest = nullptr; }
  void StopCatching() { _caught.Dispose(); }

 private:
  static RuntimeOptions Options(const BenchFolder& folder) {
    RuntimeOptions options;
    options.VirtualClock = false;
    options.Application.AssetsDir = folder.Assets();
    options.Application.DataDir = folder.Data();
    return options;
  }

  std::unique_ptr<AudioMixer> _mixer;
  NullAudioOutput _output;
  Runtime _runtime;
  Content::ContentSystem _content;
  NullRenderer _screen;
  VideoCamera _camera;
  FrameLoop _loop;
  const std::map<std::string, std::shared_ptr<const AudioClip>> _tones = {
      {"music", Tone("music", 220)}, {"voice", Tone("voice", 330)}, {"effects", Tone("effects", 550)}};
  Ref<TimelineDirector> _director;
  Ref<PlayableManager> _manager;
  VideoPlayer* _latest = nullptr;
  Disposable _caught;
};

// Clip changes to the next clip's first frame presented, in milliseconds, without the first
// change (it opens the decoder libraries too).
struct SwitchTimes {
  std::vector<double> Total, Prepare, Settle, Present;

  void Report(benchmark::State& state) const {
    state.counters["switch_median_ms"] = Percentile(Total, 0.5);
    state.counters["switch_worst_ms"] = Percentile(Total, 1.0);
    state.counters["prepare_median_ms"] = Percentile(Prepare, 0.5);
    state.counters["settle_median_ms"] = Percentile(Settle, 0.5);
    state.counters["present_median_ms"] = Percentile(Present, 0.5);
  }
};

// Before each change, ready(clip) runs off the clock; the change, change(clip), starts it.
SwitchTimes TimeSwitches(PlaybackWorld& world, const std::function<void(const char*)>& ready,
                         const std::function<void(const char*)>& change) {
  SwitchTimes times;
  auto& loop = world.Loop();
  for (int i = 0; i <= Switches; ++i) {
    const char* clip = ClipNames[i % 2];
    world.ForgetLatest();
    ready(clip);
    const auto start = Clock::now();
    change(clip);
    // Each phase ends in the frame that shows it, timed when that frame's work is done.
    Clock::time_point prepared{}, resumed{}, shown{};
    while (Clock::now() - start < std::chrono::seconds(3)) {
      loop.Work();
      const auto now = Clock::now();
      auto* latest = world.Latest();
      if (latest && prepared == Clock::time_point{} && latest->IsPrepared()) prepared = now;
      if (resumed == Clock::time_point{} && !world.Manager().IsStarting() &&
          world.Director().State() == PlayState::Playing)
        resumed = now;
      if (resumed != Clock::time_point{} && latest && latest->Frame() >= 0 && latest->TargetCameraAlpha() > 0) {
        shown = now;
        loop.Wait();
        break;
      }
      loop.Wait();
    }
    if (i > 0) {
      times.Total.push_back(Ms(shown - start));
      times.Prepare.push_back(Ms(prepared - start));
      times.Settle.push_back(Ms(resumed - prepared));
      times.Present.push_back(Ms(shown - resumed));
    }
    for (int f = 0; f < 12; ++f) loop.Frame();
  }
  return times;
}

void BM_ClipChangeAndPlayingScene(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  BenchFolder folder;
  if (!folder.Make()) {
    state.SkipWithError("ffmpeg could not make the 1080p clips");
    return;
  }
  for (auto _ : state) {
    PlaybackWorld world(folder);
    auto& manager = world.Manager();
    auto& loop = world.Loop();
    const SwitchTimes switches = TimeSwitches(
        world, [](const char*) {}, [&](const char* clip) { manager.ChangeTimeline(clip); });

    // The playing scene, from the start of a clip.
    manager.ChangeTimeline(ClipNames[0]);
    while (manager.IsStarting()) loop.Frame();
    std::vector<double> frames;
    std::int64_t sceneShown = 0;
    auto counted = world.Latest()->FrameReady().Subscribe([&](const VideoFrameReady&) { ++sceneShown; });
    const double cpuBefore = CpuSeconds();
    const auto sceneStart = Clock::now();
    while (Clock::now() - sceneStart < std::chrono::duration<double>(SceneSeconds)) frames.push_back(loop.Frame());
    const double sceneCpu = CpuSeconds() - cpuBefore;
    counted.Dispose();
    manager.Stop();
    loop.Frame();
    world.StopCatching();
    std::int64_t bareShown = 0;
    const double bareCpu = BarePlayerCpu(world.Run(), world.Output(), world.Camera(),
                                         folder.Data() / (std::string(ClipNames[0]) + ".mp4"), bareShown);

    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sceneStart).count());
    switches.Report(state);
    state.counters["frame_median_ms"] = Percentile(frames, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frames, 0.99);
    state.counters["scene_core_fraction"] = sceneCpu / SceneSeconds;
    state.counters["bare_core_fraction"] = bareCpu / SceneSeconds;
    state.counters["cpu_ratio_to_bare"] = bareCpu > 0 ? sceneCpu / bareCpu : -1;
    state.counters["scene_frames_shown"] = double(sceneShown);
    state.counters["bare_frames_shown"] = double(bareShown);
    state.counters["peak_rss_mb"] = PeakRssMb();
  }
}
BENCHMARK(BM_ClipChangeAndPlayingScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The story over the clips' world: the dialogue system on the gameplay fixture database with
// the bench's choice conversation added in memory, the scene's variables
// and GameDialog bound and watching after the game start.
class StoryOverPlayback {
 public:
  explicit StoryOverPlayback(PlaybackWorld& world) {
    std::string error;
    auto database = DialogueDatabase::Parse(Database().dump(), "bench story", &error);
    if (!database) {
      Error = "the bench database cannot be read: " + error;
      return;
    }
    GameObject::Create("DialogueManager2D(Clone)")->AddComponent<DialogueManager>()->Open(std::move(*database));
    _ds = DialogueManager::Instance();
    _ds->Start();
    world.Run().Tick();
    GameDelegate::InvokeOnDialogueInit();
    GameObject::Create("GamePlay")->AddComponent<DialogueVariableManager>();
    _dialog = GameObject::Create("GameDialog")->AddComponent<GameDialog>();
    _ds->SetVariable("CurrentActor", "Teyra");
    _ds->SetVariable("IsDay", true);
    _ds->SetVariable("IsContinueScene", true);
    GamePlayEvents::GameStart();
    for (int i = 0; i < 600 && !_dialog->IsBound(); ++i) world.Loop().Frame();
    if (!_dialog->IsBound()) Error = "GameDialog did not bind";
  }
  // The choice conversation, up to its open menu.
  bool OpenMenu() { return _ds->StartConversation(ChoiceTitle) && _ds->Conversations().IsMenuOpen(); }
  // Picks the response whose script writes that clip as the node and as Clip.
  void Choose(const char* clip) {
    const auto at = std::find(std::begin(ClipNames), std::end(ClipNames), std::string_view(clip));
    _ds->Conversations().ChooseResponse(std::size_t(at - std::begin(ClipNames)));
  }

  // Empty once the story is ready.
  std::string Error;

 private:
  static constexpr const char* ChoiceTitle = "BenchChoice";
  // The fixture database and a conversation for Teyra whose line offers one response a clip,
  // each writing it as her day node and as Clip, as an author's choice does.
  static nlohmann::json Database() {
    auto database =
        nlohmann::json::parse(std::ifstream(std::filesystem::path(HALFDAY_BENCH_GAMEPLAY_FIXTURES) / "story.json"));
    nlohmann::json entries = {{{"id", 0}, {"title", "START"}, {"links", {{{"entryId", 1}}}}},
                              {{"id", 1},
                               {"actorId", 2},
                               {"conversantId", 1},
                               {"text", {{"", "Which one?"}}},
                               {"links", nlohmann::json::array()}}};
    int id = 1;
    for (const char* clip : ClipNames) {
      entries[1]["links"].push_back({{"entryId", ++id}});
      entries.push_back(
          {{"id", id},
           {"actorId", 1},
           {"conversantId", 2},
           {"menuText", {{"", clip}}},
           {"script", std::string("Actor['Teyra'].DayNode = '") + clip + "'; Variable['Clip'] = '" + clip + "'"},
           {"links", nlohmann::json::array()}});
    }
    database["conversations"].push_back(
        {{"id", 900}, {"title", ChoiceTitle}, {"actorId", 2}, {"conversantId", 1}, {"entries", entries}});
    return database;
  }

  DialogueSystem* _ds = nullptr;
  Ref<GameDialog> _dialog;
};

void BM_ClipChangeFromAChoice(benchmark::State& state) {
  Log::SetStderrEnabled(false);
  BenchFolder folder;
  if (!folder.Make()) {
    state.SkipWithError("ffmpeg could not make the 1080p clips");
    return;
  }
  for (auto _ : state) {
    PlaybackWorld world(folder);
    StoryOverPlayback story(world);
    if (!story.Error.empty()) {
      state.SkipWithError(story.Error.c_str());
      return;
    }
    // Each choice selects the clip it picked, once.
    int selected = 0;
    std::string chosen;
    auto counted =
        GameDialog::OnSelectTimeline().Subscribe([&](const std::string& clip) { selected += clip == chosen; });
    bool menus = true;
    const auto start = Clock::now();
    const SwitchTimes switches = TimeSwitches(
        world, [&](const char*) { menus = story.OpenMenu() && menus; },
        [&](const char* clip) {
          chosen = clip;
          story.Choose(clip);
        });
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    counted.Dispose();
    world.Manager().Stop();
    world.Loop().Frame();
    if (!menus) state.SkipWithError("the choice conversation did not open its menu");
    else if (selected != Switches + 1) state.SkipWithError("a choice was not turned into its OnSelectTimeline");
    switches.Report(state);
  }
}
BENCHMARK(BM_ClipChangeFromAChoice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
