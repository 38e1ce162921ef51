#pragma once
// The editor's scene on the headless backend, on the virtual clock, with a data folder of its
// own, videos made with the ffmpeg command-line tool and a stand-in for the file dialog.
#include "authoring/editor/ClipTrack.h"
#include "authoring/editor/FileDragOverlay.h"
#include "authoring/editor/PlayerScreens.h"
#include "authoring/editor/ProjectFilesScreen.h"
#include "authoring/editor/RunTimeTimeline.h"
#include "authoring/editor/TimeBar.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FileDialog.h"
#include "engine/ui/UIComponents.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tools/halfday-editor/EditorRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace EditorTests {

using namespace Halfday::Editor;

// A flat colour for `seconds` at 30 frames a second, 160x90 (the render texture's shape).
inline std::filesystem::path MakeFlatClip(const std::filesystem::path& file, const std::string& colour,
                                          double seconds) {
  std::filesystem::create_directories(file.parent_path());
  VideoTests::RunFfmpeg("-f lavfi -i \"color=c=" + colour + ":size=160x90:rate=30\" -t " + std::to_string(seconds) +
                        " -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p \"" + file.string() + "\"");
  return file;
}

// Runs frames of the virtual clock, each after the workers' jobs have ended, until done holds.
template <typename F>
bool PumpUntil(Engine::Runtime& runtime, F done, int maxFrames = 2000) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Engine::PendingWork::WaitIdle(std::chrono::seconds(20));
    runtime.Tick(1.0 / 60.0);
  }
  return done();
}

inline void Settle(Engine::Runtime& runtime, int frames = 3) {
  for (int i = 0; i < frames; ++i) {
    Engine::PendingWork::WaitIdle(std::chrono::seconds(20));
    runtime.Tick(1.0 / 60.0);
  }
}

// A runtime whose data folder is a fresh temporary folder.
class EditorRuntime {
 public:
  EditorRuntime() : _runtime(Options(_data.Path())) { Engine::RegisterUIComponents(); }
  ~EditorRuntime() { _runtime.Shutdown(); }
  Engine::Runtime& Runtime() { return _runtime; }
  const std::filesystem::path& Data() const { return _data.Path(); }

 private:
  static Engine::RuntimeOptions Options(const std::filesystem::path& data) {
    Engine::RuntimeOptions options;
    options.Application.DataDir = data.string();
    return options;
  }
  VideoTests::TempFolder _data;
  Engine::Runtime _runtime;
};

// The file dialog's stand-in: hands out the files queued for it and records the options.
struct FakeDialog {
  FakeDialog() {
    Engine::FileDialog::SetBackend([this](const Engine::FileDialog::OpenOptions& options) {
      Asked.push_back(options);
      return Answer;
    });
  }
  ~FakeDialog() { Engine::FileDialog::SetBackend({}); }
  std::vector<std::string> Answer;
  std::vector<Engine::FileDialog::OpenOptions> Asked;
};

// The editor's scene on the headless backend.
class EditorScene : public EditorRuntime {
 public:
  EditorScene() {
    std::string error;
    EXPECT_TRUE(_backend.Open(error)) << error;
    std::filesystem::create_directories(Project());
    _editor.emplace(&_backend.Camera());
  }
  ~EditorScene() {
    Runtime().Shutdown();
    _editor.reset();
  }

  bool Open() {
    if (!_editor->Open()) return false;
    Settle(Runtime());
    return true;
  }
  std::filesystem::path Project() const { return Data() / "EditorProject"; }

  template <typename T>
  Engine::Ref<T> Find() {
    return Runtime().Scenes().FindFirst<T>();
  }
  template <typename T>
  std::vector<Engine::Ref<T>> FindAll() {
    std::vector<Engine::Ref<T>> out;
    Runtime().Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
      for (auto& c : o.GetComponents<T>()) out.push_back(c);
      return true;
    });
    return out;
  }
  Engine::EventSystem& Events() { return *Engine::EventSystem::Current(); }
  Engine::HeadlessBackend& Backend() { return _backend; }

  // A press on the point, a drag through the points, a release at the last, a frame each.
  void Drag(std::vector<Engine::Vector2> points) {
    Events().PointerDown(-1, points.front());
    Settle(Runtime(), 1);
    for (std::size_t i = 1; i < points.size(); ++i) {
      Events().PointerMove(-1, points[i]);
      Settle(Runtime(), 1);
    }
    Events().PointerUp(-1, points.back());
    Settle(Runtime(), 2);
  }

  // The screen centre of a UI object.
  static Engine::Vector2 Centre(const Engine::GameObject& object) {
    auto corners = Engine::RectTransform::Of(object)->GetWorldCorners();
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }

 private:
  Engine::HeadlessBackend _backend{Runtime()};
  std::optional<Tools::EditorRun> _editor;
};

}  // namespace EditorTests
