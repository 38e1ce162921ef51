// halfday-clip [--headless [--real-clock]] [--data-dir DIR] [--hold SECONDS] TIMELINE.json...:
// plays story timelines one after another, as the clip player switches between them, in a
// window or headless, and prints each switch's latency (the change asked for to the next
// clip's first frame shown). Relative video urls open under the data folder, as in the game.
// Headless runs the virtual clock unless --real-clock: its frames wait for the decoders with
// frames of no time, so the latency it prints is the same on every run.
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl-audio/SdlAudioOutput.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tools/halfday-clip/ClipSwitcher.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: halfday-clip [--headless [--real-clock]] [--data-dir DIR] [--hold SECONDS] TIMELINE.json...\n";
constexpr double VirtualFrame = 1.0 / 60.0;
// How long a virtual-clock frame waits for the decoders before it runs anyway.
constexpr double DecoderWaitSeconds = 10.0;

struct Options {
  bool headless = false;
  bool realClock = false;
  std::string dataDir;
  double hold = 1.0;
  std::vector<std::string> timelines;
};

std::optional<Options> Parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--real-clock") {
      o.realClock = true;
    } else if ((arg == "--data-dir" || arg == "--hold") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--data-dir") {
        o.dataDir = value;
        continue;
      }
      try {
        std::size_t used = 0;
        o.hold = std::stod(value, &used);
        if (used != value.size() || !(o.hold >= 0)) throw std::invalid_argument(value);
      } catch (const std::exception&) {
        error = "--hold needs a number of seconds, not " + value;
        return std::nullopt;
      }
    } else if (arg.starts_with("--")) {
      error = "unknown option or missing value: " + arg;
      return std::nullopt;
    } else {
      o.timelines.push_back(arg);
    }
  }
  if (o.timelines.empty()) {
    error = "no timeline file given";
    return std::nullopt;
  }
  if (o.realClock && !o.headless) {
    error = "--real-clock is for --headless runs (a window always runs on the real clock)";
    return std::nullopt;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = Parse(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "halfday-clip: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  Engine::RuntimeOptions runtimeOptions;
  runtimeOptions.VirtualClock = options->headless && !options->realClock;
  runtimeOptions.Application.DataDir = options->dataDir;
  Engine::Runtime runtime(runtimeOptions);
  if (!runtime.IsVirtualClock()) runtime.App().SetTargetFrameRate(60);
  Halfday::RegisterPlaybackTypes();

  std::vector<std::shared_ptr<Engine::TimelineAsset>> timelines;
  for (const auto& file : options->timelines) {
    auto timeline = Engine::LoadTimelineFile(file, &error, &Engine::TrackTypeRegistry::Global());
    if (!timeline) {
      std::fprintf(stderr, "halfday-clip: %s\n", error.c_str());
      return 1;
    }
    timelines.push_back(std::move(timeline));
  }

  std::unique_ptr<Engine::Backend> backend;
  Engine::Renderer* screen = nullptr;
  Engine::NullRenderer headlessScreen;
  if (options->headless) {
    backend = std::make_unique<Engine::HeadlessBackend>(runtime);
    headlessScreen.SetRecording(false);
    screen = &headlessScreen;
  } else {
    auto sdl = std::make_unique<Engine::SdlBackend>(runtime, Engine::SdlWindowOptions{});
    if (!sdl->Open(error)) {
      std::fprintf(stderr, "halfday-clip: %s (run with --headless to play without a window)\n", error.c_str());
      return 1;
    }
    screen = &sdl->Renderer();
    backend = std::move(sdl);
  }
  if (!backend->IsOpen() && !backend->Open(error)) {
    std::fprintf(stderr, "halfday-clip: %s\n", error.c_str());
    return 1;
  }

  // Sound on the device in a window; otherwise pulled with each frame, which drives the audio
  // clock the director follows.
  auto mixer = Engine::AudioMixer::CreateGameMixer();
  std::unique_ptr<Engine::SdlAudioOutput> sound;
  if (!options->headless) {
    sound = Engine::SdlAudioOutput::Open(*mixer, error);
    if (!sound) Engine::Log::Warning("No sound device: {}", error);
  }
  std::unique_ptr<Engine::NullAudioOutput> silent;
  double pulledUntil = 0;
  if (!sound) {
    silent = std::make_unique<Engine::NullAudioOutput>(*mixer);
    runtime.AddHook(Engine::FrameHook::Early, [&] {
      const double now = runtime.RealtimeSinceStartup();
      const auto frames = std::int64_t((now - pulledUntil) * 48000);
      if (frames <= 0) return;
      silent->Pull(frames);
      pulledUntil += double(frames) / 48000;
    });
  }

  Engine::VideoCamera camera(*screen);
  auto& scene = Halfday::VideoPlayableAsset::Scene();
  scene.DataFolder = runtime.App().DataPath();
  scene.MainCamera = &camera;

  Tools::ClipSwitcher switcher(runtime, camera, std::move(timelines), options->hold, std::cout);
  runtime.AddHook(Engine::FrameHook::Render, [&] {
    // Drawn after the UI's frame, which is empty here.
    camera.BeginFrame({0, 0, 0, 1});
    camera.Submit({});
    switcher.AfterRender();
    if (switcher.Finished()) runtime.Quit();
  });
  switcher.Start();

  if (runtime.IsVirtualClock()) {
    while (!runtime.QuitRequested()) {
      const auto waitUntil = std::chrono::steady_clock::now() + std::chrono::duration<double>(DecoderWaitSeconds);
      while (switcher.DecodersBehind(VirtualFrame) && std::chrono::steady_clock::now() < waitUntil) {
        runtime.Tick(0);
        std::this_thread::yield();
      }
      runtime.Tick(VirtualFrame);
    }
  } else {
    backend->Run(0);
  }
  const bool failed = switcher.Failed();
  runtime.Shutdown();
  scene = {};
  return failed ? 1 : 0;
}
