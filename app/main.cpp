// halfday: loads the start-up scene (or the one named) and runs the frame loop, in a window
// or, with --headless, without one (the UI still lays out and builds its draw lists).
#include "app/CommandLine.h"
#include "app/GameStartup.h"
#include "app/script/ScriptRunner.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "engine/audio/FrameClockedAudio.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl-audio/SdlAudioOutput.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/input/ScriptedInput.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/net/NetworkReachability.h"
#include "engine/ui/UIComponents.h"

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  std::string error;
  auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "halfday: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  // A script plays on the virtual clock, so a run gives the same frames every time.
  std::optional<std::vector<Engine::Input::ScriptedStep>> script;
  if (!line->InputScript.empty()) {
    script = Engine::Input::ScriptedInput::Load(line->InputScript, &error);
    if (!script) {
      std::fprintf(stderr, "halfday: %s\n", error.c_str());
      return 1;
    }
  }

  std::optional<Halfday::Script::PlayScript> playScript;
  if (!line->PlayScript.empty()) {
    playScript = Halfday::Script::LoadPlayScript(line->PlayScript, error);
    if (!playScript) {
      std::fprintf(stderr, "halfday: %s\n", error.c_str());
      return 1;
    }
  }

  Engine::RuntimeOptions options;
  options.VirtualClock = script.has_value() || playScript.has_value();
  options.Application.DataDir = line->DataDir;
  options.Application.AssetsDir = line->AssetsDir;
  options.Application.WriteLogFile = true;
  Engine::Runtime runtime(options);
  Engine::RegisterUIComponents();
  if (!line->ManifestUrl.empty()) {
    Halfday::DownloadVideo::DownloadVideoHandle::DefaultManifestUrl = line->ManifestUrl;
    Engine::Network::SetConfiguredServer(line->ManifestUrl);
  }

  std::unique_ptr<Engine::Backend> backend;
  Engine::HeadlessBackend* headless = nullptr;
  Engine::SdlBackend* window = nullptr;
  if (line->Headless) {
    auto made = std::make_unique<Engine::HeadlessBackend>(runtime);
    headless = made.get();
    backend = std::move(made);
  } else {
    auto made = std::make_unique<Engine::SdlBackend>(runtime, Engine::SdlWindowOptions{});
    window = made.get();
    backend = std::move(made);
  }
  if (!backend->Open(error)) {
    std::fprintf(stderr, "halfday: %s (run with --headless to play without a window)\n", error.c_str());
    return 1;
  }
  // Without --frames a scripted run ends in the frame its last step is played.
  std::unique_ptr<Engine::Input::ScriptedInput> scripted;
  if (script && headless) {
    scripted = std::make_unique<Engine::Input::ScriptedInput>(runtime, headless->Input());
    scripted->Play(std::move(*script));
    if (line->Frames == 0)
      runtime.AddHook(Engine::FrameHook::Early, [&runtime, &scripted] {
        if (scripted->Finished()) runtime.Quit();
      });
  }

  // The log listens from before the first scene, so it holds the start-up's events too.
  std::unique_ptr<Halfday::Script::EventLog> eventLog;
  std::unique_ptr<Halfday::Script::ScriptRunner> runner;
  if (playScript) {
    eventLog = std::make_unique<Halfday::Script::EventLog>(runtime);
    Halfday::Script::RunnerOptions runnerOptions;
    runnerOptions.ScreenshotFolder = line->Screenshots;
    runner = std::make_unique<Halfday::Script::ScriptRunner>(runtime, headless ? headless->Input() : window->Input(),
                                                             headless ? headless->UI() : window->UI(),
                                                             std::move(*playScript), *eventLog, runnerOptions);
  }

  Halfday::GameStartup startup;
  startup.SetVideoCamera(headless ? &headless->Camera() : &window->Camera());
  // In a window the mixer plays on the sound device; without one the game runs silent. So does
  // a scripted run: its virtual clock keeps no wall time, and a device's clock would.
  std::unique_ptr<Engine::SdlAudioOutput> sound;
  if (!line->Headless && !options.VirtualClock) {
    sound = Engine::SdlAudioOutput::Open(startup.Mixer(), error);
    if (!sound) Engine::Log::Warning("No sound device: {}", error);
  }
  // Without a sound device (headless, or none found) the frame clock pulls the mixer, so the
  // audio clock the clips play on keeps time.
  std::unique_ptr<Engine::FrameClockedAudio> silent;
  if (!sound) silent = std::make_unique<Engine::FrameClockedAudio>(runtime, startup.Mixer());
  if (!startup.LoadScene(line->Scene)) return 1;
  std::int64_t frames = backend->Run(line->Frames);
  Engine::Log::Info("Ran {} frames", frames);
  int status = 0;
  if (runner) {
    runner->OnRunEnded();
    if (runner->Failed()) {
      std::fprintf(stderr, "halfday: %s\n", runner->Error().c_str());
      status = 1;
    }
    if (!line->EventLog.empty() && !eventLog->WriteTo(line->EventLog, error)) {
      std::fprintf(stderr, "halfday: the event log could not be written: %s\n", error.c_str());
      status = 1;
    }
    // What the shutdown publishes is not part of the run.
    runner.reset();
    eventLog.reset();
  }
  runtime.Shutdown();
  return status;
}
