/*
 * Boots the whole game inside the test process and moves it forward by hand, one frame at a time.
 * SetUp prepares the folders, the server and the manifest but does not start the game: a test
 * calls Start itself, after changing whatever must differ at boot. Frames, RunUntil, Click and
 * PressEscape advance through Frame, which decides how much virtual time passes. The lookups read
 * the live UI root and the captured log, so they need a started game. TearDown stops the game
 * before it takes away the server and the folder.
 */
#pragma once
// The game from its start-up scene to the main menu on the virtual clock, headless (a null
// renderer and an input system with test devices), with the demo's video packs served by the
// test HTTP server on 127.0.0.1 and real records, slots and data folder. Time passes only
// while no request is in flight, unless a test asks otherwise, so waits cost no wall time.
#include "app/GameStartup.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/sceneflow/SceneFlow.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace MenuTests {

namespace fs = std::filesystem;
using Halfday::DownloadVideo::DownloadVideoHandle;

class MenuRun : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id and the test name keep runs in parallel out of each other's folders; anything
    // left under the same name is removed first.
    root = fs::temp_directory_path() / ("halfday-menu-" + std::to_string(TestSupport::ThisProcessId()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "server");
    fs::create_directories(root / "data");
    server = std::make_unique<TestSupport::TestHttpServer>(root / "server");
    WritePacks();
    // A fixed answer, so that the outcome does not depend on the network of the machine running
    // the tests.
    Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::LocalNetwork);
    DownloadVideoHandle::DefaultManifestUrl = server->Url("videos_zip_manifest.json");
  }
  void TearDown() override {
    // The game stops first, so that it no longer uses the server. The folder goes last, after Stop
    // has waited for pending file writes.
    Stop();
    server->ReleaseStalls();
    server.reset();
    DownloadVideoHandle::DefaultManifestUrl.clear();
    Engine::Network::SetReachabilityOverride(std::nullopt);
    fs::remove_all(root);
  }

  // Two zips of a 720p group, one entry each.
  void WritePacks() {
    nlohmann::json files = nlohmann::json::array();
    std::int64_t total = 0;
    fs::create_directories(root / "server" / "r720");
    for (int i = 1; i <= 2; ++i) {
      const std::string path = "r720/ep" + std::to_string(i) + ".zip";
      // The sizes and bytes differ per pack: clip1.mp4 is 4001 times 'b' and clip2.mp4 is 4002
      // times 'c', so mixed-up contents can be told apart.
      TestSupport::MakeZip(root / "server" / path, {{"clip" + std::to_string(i) + ".mp4", std::string(4000 + i, char('a' + i))}});
      // The size of the finished zip, not of its entry, because the zip is what gets downloaded;
      // the group's total is the sum of these.
      const auto size = static_cast<std::int64_t>(fs::file_size(root / "server" / path));
      total += size;
      files.push_back({{"name", "ep" + std::to_string(i) + ".zip"}, {"path", path}, {"size", size}});
    }
    nlohmann::json manifest;
    manifest["generated_at"] = "test";
    manifest["videos"]["r720"] = {{"resolution", 720}, {"total_size", total}, {"files", files}};
    TestSupport::WriteWhole(root / "server" / "videos_zip_manifest.json", manifest.dump());
  }

  // Call it after SetUp, which empties the data folder, and before Start when the choice must be
  // there at boot.
  void SaveResolutionKey(const std::string& key) {
    Halfday::DownloadVideo::DownloadProgressData saved;
    saved.selected_resolution = key;
    TestSupport::WriteWhole(root / "data" / "downloaded_files.json", Halfday::DownloadVideo::ProgressToJson(saved));
  }

  // Start-up scene, logo, hand-over: returns once the menu's transition has completed.
  void Start() {
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = root / "data";
    // The backend is built on the runtime and the game runs on both, so they are made in this
    // order and released in reverse by Stop.
    runtime = std::make_unique<Engine::Runtime>(options);
    backend = std::make_unique<Engine::HeadlessBackend>(*runtime);
    std::string error;
    ASSERT_TRUE(backend->Open(error)) << error;
    // The device belongs to the backend's input system, so this pointer is good only until Stop.
    keyboard = &backend->Input().AddDevice(Engine::Input::DeviceKind::Keyboard);
    game = std::make_unique<Halfday::GameStartup>();
    // The count is reset and the subscription made before the scene loads, so the first completion
    // cannot be missed and a restart within a test counts from zero.
    completions = 0;
    completed = Halfday::PreloadSceneHandle::OnPreloadSceneCompleted().Subscribe([this](Engine::Unit) { ++completions; });
    ASSERT_TRUE(game->LoadScene("Starter"));
    RunUntil([&] { return completions >= 1; });
  }
  void Stop() {
    // TearDown calls this too, so it has to do nothing when the test has already stopped the game
    // or never started it.
    if (!runtime) return;
    // Unsubscribed first, so nothing raised during shutdown reaches the counter.
    completed.Dispose();
    runtime->Shutdown();
    game.reset();
    backend.reset();
    runtime.reset();
    // File writes may still be going on in the background; waiting here lets the folder be
    // removed, or the game started again, without racing them.
    Engine::FileWriter::Shared().WaitIdle();
  }

  Engine::Ref<DownloadVideoHandle> Downloads() { return DownloadVideoHandle::Instance(); }

  void Frame() {
    // During a request the frame still runs but with a step of 0, so a slow reply uses up no
    // virtual time. Otherwise a frame is 0.1 seconds, and ten of them make one second. Setting
    // timePassesInFlight keeps the 0.1 step during requests.
    const bool inFlight = Downloads() && Downloads()->RequestsInFlight() > 0;
    runtime->Tick(inFlight && !timePassesInFlight ? 0.0 : 0.1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void RunUntil(const std::function<bool()>& done, double wallSeconds = 60) {
    // The limit is in real time, because virtual time can stand still during a request. The
    // condition is tested before each frame, so one that already holds costs no frame.
    const bool reached = TestSupport::WaitUntil(
        [&] {
          if (done()) return true;
          Frame();
          return false;
        },
        std::chrono::duration<double>(wallSeconds));
    // On a timeout the captured lines above Info level are added to the failure, to show what went
    // wrong while waiting.
    if (!reached)
      for (auto& l : log.Lines())
        if (l.level != Engine::LogLevel::Info) ADD_FAILURE() << l.text;
    // This leaves only RunUntil; the calling test continues with the failure recorded.
    ASSERT_TRUE(reached);
  }

  // The live, shown screens of that template under the UI root.
  int Open(const std::string& name) const {
    // A count rather than a yes or no, so a test can also notice the same screen opened twice.
    auto pools = Halfday::ObjectPoolManager::Instance();
    int count = 0;
    for (auto& child : pools->Root(Halfday::RootName::UI)->Children())
      if (child->Name() == name && child->ActiveInHierarchy() && !child->IsDestroyed()) ++count;
    return count;
  }
  Engine::Ref<Engine::GameObject> Screen(const std::string& name) const {
    auto pools = Halfday::ObjectPoolManager::Instance();
    // The same conditions as in Open; with several matches the first child is returned, and a
    // hidden screen gives null.
    for (auto& child : pools->Root(Halfday::RootName::UI)->Children())
      if (child->Name() == name && child->ActiveInHierarchy() && !child->IsDestroyed()) return child;
    return nullptr;
  }
  static Engine::Ref<Engine::GameObject> Find(const Engine::Ref<Engine::GameObject>& under, const std::string& name) {
    if (!under) return nullptr;
    // Depth first: a child's whole subtree is searched before its next sibling. Hidden objects are
    // found too, and the starting object itself is not considered.
    for (auto& child : under->Children()) {
      if (child->Name() == name) return child;
      if (auto found = Find(child, name)) return found;
    }
    return nullptr;
  }
  Engine::Ref<Engine::Button> ButtonOf(const std::string& screen, const std::string& button) const {
    auto object = Find(Screen(screen), button);
    return object ? object->GetComponent<Engine::Button>() : nullptr;
  }
  // A click as the button hands it on (devices are tried in their own test).
  void Click(const std::string& screen, const std::string& button) {
    auto b = ButtonOf(screen, button);
    ASSERT_TRUE(b) << screen << "/" << button;
    // Invoke bypasses the input path, which would leave out a hidden or disabled button, so both
    // conditions are checked here.
    ASSERT_TRUE(b->Owner().ActiveInHierarchy() && b->IsInteractable()) << screen << "/" << button;
    b->onClick.Invoke();
    Frame();
  }
  std::string TextOf(const std::string& screen, const std::string& object) const {
    auto found = Find(Screen(screen), object);
    auto text = found ? found->GetComponentInChildren<Engine::Text>(true) : nullptr;
    // The marker keeps a missing object apart from a label whose text is empty.
    return text ? text->GetText() : "<none>";
  }
  // How often the pool was asked for that template.
  int Taken(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 or 0. The count comes from the log, so clearing the log starts it
    // again.
    for (auto& l : log.Lines()) n += l.text == "Get " + name;
    return n;
  }
  bool Active(const std::string& scene) const {
    auto handle = Halfday::SceneFlow::Instance()->GetScene(scene).Scene();
    // Being the active scene is not enough: its first root object must be switched on too. The
    // scene needs at least one root object.
    return handle.IsValid() && runtime->Scenes().ActiveScene() == handle && handle.Get()->RootObjects().front()->ActiveSelf();
  }
  int ZipGets() const {
    int n = 0;
    // The path must begin with the pack folder, so manifest requests are not counted, while a
    // repeated GET of the same zip counts again.
    for (auto& r : server->Requests()) n += r.method == "GET" && r.path.rfind("/r720/", 0) == 0;
    return n;
  }
  void PressEscape() {
    backend->Input().SetButton(*keyboard, "escape", true);
    // A frame between down and up lets the game see the key held; changing both within one frame
    // could go unnoticed.
    Frame();
    backend->Input().SetButton(*keyboard, "escape", false);
    Frame();
  }

  // Built with the fixture, before SetUp, so it is already there when the game boots.
  TestSupport::LogCapture log;
  fs::path root;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<Engine::Runtime> runtime;
  std::unique_ptr<Engine::HeadlessBackend> backend;
  std::unique_ptr<Halfday::GameStartup> game;
  Engine::Input::InputDevice* keyboard = nullptr;
  Engine::Disposable completed;
  int completions = 0;
  bool timePassesInFlight = false;
};

}  // namespace MenuTests
