// halfday-editor [--data-dir DIR] [--headless --frames N]: the video timeline editor, in a
// 1280x720 window or headless for N frames of the virtual clock. The project's video files are
// in "EditorProject" under the data folder.
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/UIComponents.h"
#include "tools/halfday-editor/EditorRun.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage = "usage: halfday-editor [--data-dir DIR] [--headless --frames N]\n";

struct Options {
  std::string dataDir;
  bool headless = false;
  long frames = 0;
};

// Returns the options, or nothing with the reason in error. A flag that needs a value but comes
// last fails its i + 1 < argc test and ends in the final else, which is why that message names
// both causes.
std::optional<Options> Parse(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--data-dir" && i + 1 < argc) {
      o.dataDir = argv[++i];
    } else if (arg == "--frames" && i + 1 < argc) {
      const std::string value = argv[++i];
      try {
        std::size_t used = 0;
        o.frames = std::stol(value, &used);
        // stol accepts "12x" and stops after 12, so used (2) is compared with the length (3). The
        // throw lands in the catch below, giving "12x", "0" and "-3" the same message as text that
        // stol itself refuses.
        if (used != value.size() || o.frames <= 0) throw std::invalid_argument(value);
      } catch (const std::exception&) {
        error = "--frames needs a positive number of frames, not " + value;
        return std::nullopt;
      }
    } else {
      error = "unknown option or missing value: " + arg;
      return std::nullopt;
    }
  }
  // frames stays 0 unless a positive number was given, so the two sides differ exactly when one
  // option came without the other: --headless alone is true against false.
  if (o.headless != (o.frames > 0)) {
    error = "--headless and --frames go together (a window runs until it is closed)";
    return std::nullopt;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = Parse(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "halfday-editor: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  Engine::RuntimeOptions runtimeOptions;
  runtimeOptions.VirtualClock = options->headless;
  runtimeOptions.Application.DataDir = options->dataDir;
  runtimeOptions.Application.WriteLogFile = true;
  Engine::Runtime runtime(runtimeOptions);
  // Only the real clock is paced to 60 frames per second; headless frames run on the virtual
  // clock.
  if (!runtime.IsVirtualClock()) runtime.App().SetTargetFrameRate(60);
  Engine::RegisterUIComponents();

  std::unique_ptr<Engine::Backend> backend;
  Engine::VideoCamera* camera = nullptr;
  if (options->headless) {
    auto headless = std::make_unique<Engine::HeadlessBackend>(runtime);
    if (!headless->Open(error)) {
      std::fprintf(stderr, "halfday-editor: %s\n", error.c_str());
      return 1;
    }
    // The camera's address is taken before the pointer is moved; the move changes the owner, not
    // the object, so camera stays valid as long as backend lives.
    camera = &headless->Camera();
    backend = std::move(headless);
  } else {
    Engine::SdlWindowOptions window;
    window.Title = "Halfday video timeline editor";
    auto sdl = std::make_unique<Engine::SdlBackend>(runtime, window);
    if (!sdl->Open(error)) {
      std::fprintf(stderr, "halfday-editor: %s (run with --headless --frames N to run without a window)\n",
                   error.c_str());
      return 1;
    }
    camera = &sdl->Camera();
    backend = std::move(sdl);
  }

  int status = 0;
  {
    // The inner block makes the editor end after Shutdown but before the backend and the runtime
    // are destroyed, so the camera it was given is still there throughout.
    Tools::EditorRun editor(camera);
    if (!editor.Open()) {
      status = 1;
    } else {
      // In a window frames is 0, which sets no limit.
      const auto frames = backend->Run(options->frames);
      Engine::Log::Info("Ran {} frames", frames);
    }
    runtime.Shutdown();
  }
  return status;
}
