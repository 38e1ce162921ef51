// The runner settles each frame's background work before it plays on: a worker job or an HTTP
// answer that takes long in wall time lands in the same virtual frame as a quick one, so the
// log does not depend on the machine.
#include "app/script/ScriptRunner.h"
#include "core/events/GamePlayEvents.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/http/HttpClient.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/Task.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace Halfday::Script;
namespace fs = std::filesystem;

const char* kScript =
    "wait 0.05\n"
    "wait event OnTapScreen within 2\n"
    "wait 0.1\n";

// Plays kScript while `background` runs from the third frame on: a task whose end publishes
// OnTapScreen. The log of the run.
std::string PlayWhile(const std::function<Engine::Task<void>()>& background) {
  TestSupport::LogCapture quiet;
  Engine::Runtime runtime;
  Engine::HeadlessBackend backend(runtime);
  std::string error;
  EXPECT_TRUE(backend.Open(error)) << error;
  EventLog log(runtime);
  auto script = ReadPlayScript(kScript, "settle.script", error);
  EXPECT_TRUE(script) << error;
  ScriptRunner runner(runtime, backend.Input(), backend.UI(), std::move(*script), log);
  int frames = 0;
  std::optional<Engine::Task<void>> task;
  const int hook = runtime.AddHook(Engine::FrameHook::Early, [&] {
    if (++frames == 3) task.emplace(background());
  });
  backend.Run(1000);
  runtime.RemoveHook(hook);
  runner.OnRunEnded();
  EXPECT_FALSE(runner.Failed()) << runner.Error();
  EXPECT_TRUE(task && task->IsDone());
  return log.Text();
}

// Work a worker does in a time the machine decides: no sleep, just arithmetic.
std::uint64_t Spin(std::uint64_t rounds) {
  std::uint64_t x = 88172645463325252ull;
  for (std::uint64_t i = 0; i < rounds; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
  return x;
}

TEST(ScriptRunnerSettling, ASlowWorkerJobLandsInTheSameFrameAsAQuickOne) {
  auto withWork = [](std::uint64_t rounds) {
    return PlayWhile([rounds]() -> Engine::Task<void> {
      volatile std::uint64_t result =
          co_await Engine::Runtime::Current().RunOnWorker([rounds] { return Spin(rounds); });
      (void)result;
      Halfday::GamePlayEvents::OnTapScreen().OnNext();
    });
  };
  const std::string quick = withWork(1);
  EXPECT_NE(quick.find("event OnTapScreen"), std::string::npos) << quick;
  // Some hundred milliseconds of work: unsettled, dozens of virtual frames would pass meanwhile.
  EXPECT_EQ(withWork(300'000'000), quick);
}

TEST(ScriptRunnerSettling, AStalledHttpAnswerLandsInTheSameFrameAsAPromptOne) {
  const fs::path root = fs::temp_directory_path() / ("halfday-settle-http-" + std::to_string(::getpid()));
  fs::create_directories(root);
  std::ofstream(root / "answer.txt") << "forty-two";
  TestSupport::TestHttpServer server(root);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/answer.txt";
  Engine::HttpClient client;
  auto fetch = [&] {
    return PlayWhile([&]() -> Engine::Task<void> {
      Engine::HttpResponse response = co_await client.Get(url);
      EXPECT_EQ(response.Body, "forty-two");
      Halfday::GamePlayEvents::OnTapScreen().OnNext();
    });
  };
  const std::string prompt = fetch();
  EXPECT_NE(prompt.find("event OnTapScreen"), std::string::npos) << prompt;

  // The answer is held back until the request has reached the server; the frame loop stands
  // still meanwhile.
  TestSupport::HttpFault stall;
  stall.stallBeforeHeaders = true;
  server.AddFault("/answer.txt", stall);
  std::thread release([&] {
    TestSupport::WaitUntil([&] { return server.RequestCount("/answer.txt") >= 2; });
    // A release can come before the server's handler begins to stall: release until answered.
    TestSupport::WaitUntil([&] {
      server.ReleaseStalls();
      return client.ActiveCount() == 0;
    });
  });
  const std::string stalled = fetch();
  release.join();
  EXPECT_EQ(stalled, prompt);
  fs::remove_all(root);
}

}  // namespace

namespace {

// A drag as the mouse plays it, frame by frame: the button held over the moves, each frame's
// delta one equal part, the pointer ending where the distance says, released after.
TEST(ScriptRunnerDrag, HoldsTheButtonOverEqualMovesAndReleasesAtTheEnd) {
  TestSupport::LogCapture quiet;
  Engine::Runtime runtime;
  Engine::HeadlessBackend backend(runtime);
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  EventLog log(runtime);
  auto script = ReadPlayScript("drag 100 200 -60 30 6\nwait 0.1\n", "drag.script", error);
  ASSERT_TRUE(script) << error;
  ScriptRunner runner(runtime, backend.Input(), backend.UI(), std::move(*script), log);
  struct Reading {
    bool held;
    Engine::Vector2 delta, position;
  };
  std::vector<Reading> frames;
  const int hook = runtime.AddHook(Engine::FrameHook::Early, [&] {
    auto* mouse = backend.Input().FindDevice(Engine::Input::DeviceKind::Mouse);
    if (!mouse) return;
    auto value = [&](const char* name) { return mouse->ControlAt(mouse->FindControl(name)).Value; };
    frames.push_back({value("leftButton").x > 0.5f, value("delta").AsVector2(), value("position").AsVector2()});
  });
  backend.Run(200);
  runtime.RemoveHook(hook);
  runner.OnRunEnded();
  ASSERT_FALSE(runner.Failed()) << runner.Error();

  int moves = 0;
  Engine::Vector2 moved{0, 0};
  bool released = false;
  for (const auto& f : frames) {
    const bool moving = f.delta.x != 0 || f.delta.y != 0;
    if (moving) {
      EXPECT_TRUE(f.held) << "every move is made with the button down";
      EXPECT_FLOAT_EQ(f.delta.x, -10);
      EXPECT_FLOAT_EQ(f.delta.y, 5);
      EXPECT_FALSE(released) << "no move after the release";
      ++moves;
      moved = {moved.x + f.delta.x, moved.y + f.delta.y};
    }
    if (moves > 0 && !f.held) released = true;
  }
  EXPECT_EQ(moves, 6);
  EXPECT_FLOAT_EQ(moved.x, -60);
  EXPECT_FLOAT_EQ(moved.y, 30);
  EXPECT_TRUE(released);
  ASSERT_FALSE(frames.empty());
  EXPECT_FLOAT_EQ(frames.back().position.x, 40);
  EXPECT_FLOAT_EQ(frames.back().position.y, 230);
  // Pressed where it starts, before any move.
  auto firstHeld = std::find_if(frames.begin(), frames.end(), [](const Reading& f) { return f.held; });
  ASSERT_NE(firstHeld, frames.end());
  EXPECT_FLOAT_EQ(firstHeld->position.x, 100);
  EXPECT_FLOAT_EQ(firstHeld->position.y, 200);
}

}  // namespace
