// halfday: loads the start-up scene (or the one named) and runs the frame loop.
#include "app/CommandLine.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <cstdio>

int main(int argc, char** argv) {
  std::string error;
  auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!line) {
    std::fprintf(stderr, "halfday: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (!line->Headless) {
    std::fprintf(stderr, "halfday: this build has no window backend yet; run with --headless\n");
    return 2;
  }

  Engine::RuntimeOptions options;
  options.VirtualClock = false;
  options.Application.DataDir = line->DataDir;
  options.Application.AssetsDir = line->AssetsDir;
  options.Application.WriteLogFile = true;
  Engine::Runtime runtime(options);

  if (!Engine::LoadSceneFromAssets(line->Scene, Engine::LoadSceneMode::Single).IsValid()) {
    Engine::Log::Error("The scene '{}' could not be loaded", line->Scene);
    return 1;
  }
  Engine::HeadlessBackend backend(runtime);
  std::int64_t frames = backend.Run(line->Frames);
  Engine::Log::Info("Ran {} frames", frames);
  runtime.Shutdown();
  return 0;
}
