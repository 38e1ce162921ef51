// halfday: loads the start-up scene (or the one named) and runs the frame loop, in a window
// or, with --headless, without one (the UI still lays out and builds its draw lists).
#include "app/CommandLine.h"
#include "app/GameStartup.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl-audio/SdlAudioOutput.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/net/NetworkReachability.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::string error;
  auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "halfday: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  Engine::RuntimeOptions options;
  options.VirtualClock = false;
  options.Application.DataDir = line->DataDir;
  options.Application.AssetsDir = line->AssetsDir;
  options.Application.WriteLogFile = true;
  Engine::Runtime runtime(options);
  Engine::RegisterUIComponents();
  if (!line->ManifestUrl.empty()) {
    Halfday::DownloadVideo::DownloadVideoHandle::DefaultManifestUrl = line->ManifestUrl;
    Engine::Network::SetConfiguredServer(line->ManifestUrl);
  }

  std::unique_ptr<Engine::SdlBackend> window;
  std::unique_ptr<Engine::NullRenderer> nullRenderer;
  std::unique_ptr<Engine::UISystem> headlessUi;
  if (line->Headless) {
    nullRenderer = std::make_unique<Engine::NullRenderer>();
    nullRenderer->SetRecording(false);
    headlessUi = std::make_unique<Engine::UISystem>(runtime, nullRenderer.get());
  } else {
    window = std::make_unique<Engine::SdlBackend>(runtime, Engine::SdlWindowOptions{});
    if (!window->Open(error)) {
      std::fprintf(stderr, "halfday: %s (run with --headless to play without a window)\n", error.c_str());
      return 1;
    }
  }

  Halfday::GameStartup startup;
  // In a window the mixer plays on the sound device; without one the game runs silent.
  std::unique_ptr<Engine::SdlAudioOutput> sound;
  if (window) {
    sound = Engine::SdlAudioOutput::Open(startup.Mixer(), error);
    if (!sound) Engine::Log::Warning("No sound device: {}", error);
  }
  if (!startup.LoadScene(line->Scene)) return 1;
  std::int64_t frames = 0;
  if (window) {
    frames = window->Run(line->Frames);
  } else {
    Engine::HeadlessBackend backend(runtime);
    frames = backend.Run(line->Frames);
  }
  Engine::Log::Info("Ran {} frames", frames);
  runtime.Shutdown();
  return 0;
}
