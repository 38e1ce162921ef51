#pragma once
// A pack server on 127.0.0.1 (the test HTTP server over a folder of generated zips and a
// manifest), a data folder, a runtime on the virtual clock and the downloader, plus a pump
// that lets game time pass only while no request is in flight: waits (retries, polls) cost
// no wall time and no watchdog fires because the real transfer is slower than the loop.
#include "content/videopacks/ChunkProgress.h"
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"
#include "engine/reactive/Disposable.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"
#include "tests/support/ProcessId.h"


#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace PackTests {

namespace fs = std::filesystem;
using Halfday::DownloadVideo::BASE_CHUNK_SIZE;
using Halfday::DownloadVideo::DownloadVideoHandle;

inline std::string SeededBytes(std::uint32_t seed, std::size_t n) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (auto& c : bytes) c = static_cast<char>(rng() & 0xff);
  return bytes;
}

struct PackSpec {
  std::string path;  // manifest path, e.g. "r720/ep1.zip"
  std::vector<TestSupport::ZipFixtureEntry> entries;
  std::int64_t sizeOverride = 0;  // the manifest's size when not 0 (-1: not given)
  std::int64_t size = 0;          // filled when written
};

// One entry of about n bytes; the zip is a little larger (headers).
inline PackSpec Pack(std::string path, std::size_t n, std::uint32_t seed, std::string entry = "clip.mp4") {
  return PackSpec{std::move(path), {{std::move(entry), SeededBytes(seed, n)}}};
}

// Holds every worker of a runtime's pool until released: jobs started meanwhile wait in the
// queue (it is first in, first out), so a test pins how far a pass has got when it closes the
// app. Released at the latest when it goes, which must be before the runtime goes.
class WorkerHold {
 public:
  WorkerHold() = default;
  WorkerHold(const WorkerHold&) = delete;
  WorkerHold& operator=(const WorkerHold&) = delete;
  ~WorkerHold() { Release(); }

  void Take(Engine::Runtime& runtime) {
    if (_taken) return;
    _taken = true;
    for (int i = 0; i < runtime.Workers().ThreadCount(); ++i)
      runtime.Workers().Submit([gate = _gate] { gate->Wait(); }, [] {});
  }
  bool Taken() const { return _taken; }
  void Release() { _gate->Open(); }

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void Wait() {
      std::unique_lock lock(mutex);
      opened.wait(lock, [this] { return open; });
    }
    void Open() {
      std::lock_guard lock(mutex);
      open = true;
      opened.notify_all();
    }
  };
  std::shared_ptr<Gate> _gate = std::make_shared<Gate>();
  bool _taken = false;
};

class PackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("halfday-packs-" + std::to_string(TestSupport::ThisProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    serverRoot = root / "server";
    dataDir = root / "data";
    fs::create_directories(serverRoot);
    fs::create_directories(dataDir);
    server = std::make_unique<TestSupport::TestHttpServer>(serverRoot);
    Engine::Network::SetReachabilityOverride(Engine::NetworkReachability::LocalNetwork);
    StartRuntime();
  }

  void TearDown() override {
    StopRuntime();
    server.reset();
    Engine::Network::SetReachabilityOverride(std::nullopt);
    fs::remove_all(root);
  }

  void StartRuntime() {
    Engine::RuntimeOptions options;
    options.Application.DataDir = dataDir;
    runtime = std::make_unique<Engine::Runtime>(options);
    handle = Engine::GameObject::Create("Downloads")->AddComponent<DownloadVideoHandle>();
    handle->manifestUrl = server->Url("videos_zip_manifest.json");
    handle->retryDelaySeconds = 1;
    handle->maxRetryPerFile = 4;
    events.clear();
    subscriptions.push_back(DownloadVideoHandle::OnSelectResolution.Subscribe([this](Engine::Unit) { events.push_back("select"); }));
    subscriptions.push_back(DownloadVideoHandle::OnStartDownload.Subscribe([this](Engine::Unit) { events.push_back("start"); }));
    subscriptions.push_back(DownloadVideoHandle::OnDownloadComplete.Subscribe([this](Engine::Unit) { events.push_back("downloaded"); }));
    subscriptions.push_back(DownloadVideoHandle::OnProgressCompleted.Subscribe([this](Engine::Unit) { events.push_back("completed"); }));
    handle->OnUpdateSpeed().Add([this](const std::string& text) { statusTexts.push_back(text); });
  }

  // Destroys the runtime mid-whatever, as a closed app would.
  void StopRuntime() {
    for (auto& s : subscriptions) s.Dispose();
    subscriptions.clear();
    handle.reset();
    runtime.reset();
    Engine::FileWriter::Shared().WaitIdle();
  }

  void WritePacks(std::vector<PackSpec>& packs, const std::string& key = "r720", int resolution = 720) {
    nlohmann::json files = nlohmann::json::array();
    std::int64_t total = 0;
    for (auto& p : packs) {
      fs::path file = serverRoot / p.path;
      fs::create_directories(file.parent_path());
      TestSupport::MakeZip(file, p.entries);
      p.size = static_cast<std::int64_t>(fs::file_size(file));
      std::int64_t listed = p.sizeOverride == 0 ? p.size : p.sizeOverride;
      total += p.size;
      files.push_back({{"name", fs::path(p.path).filename().string()}, {"path", p.path}, {"size", listed}});
    }
    manifest["generated_at"] = "test";
    manifest["videos"][key] = {{"resolution", resolution}, {"total_size", total}, {"files", files}};
    TestSupport::WriteWhole(serverRoot / "videos_zip_manifest.json", manifest.dump());
  }

  // Ticks until pred holds; false after a wall-time bound (a hang fails instead of blocking).
  bool RunUntil(const std::function<bool()>& pred, double wallSeconds = 60) {
    return TestSupport::WaitUntil(
        [&] {
          if (pred()) return true;
          runtime->Tick(handle->RequestsInFlight() > 0 ? 0.0 : 0.25);
          return false;
        },
        std::chrono::duration<double>(wallSeconds));
  }
  bool RunUntilIdle(double wallSeconds = 60) {
    return RunUntil([&] { return !handle->IsProcessing(); }, wallSeconds);
  }

  // Loads the manifest, confirms the group and runs the pass to its end.
  void ChooseAndRun(const std::string& key = "r720") {
    handle->CheckVideoProgress();
    ASSERT_TRUE(RunUntil([&] { return Saw("select") || !handle->IsProcessing(); }));
    ASSERT_TRUE(handle->ConfirmResolution(key));
    ASSERT_TRUE(RunUntilIdle());
  }

  bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

  fs::path VideosDir() const { return dataDir / "Videos"; }
  fs::path ZipOf(const std::string& rel) const { return VideosDir() / rel; }

  Halfday::DownloadVideo::DownloadProgressData Progress() {
    Engine::FileWriter::Shared().WaitIdle();
    auto data = Halfday::DownloadVideo::ParseProgress(TestSupport::ReadWhole(dataDir / "downloaded_files.json"));
    EXPECT_TRUE(data.has_value());
    return data.value_or(Halfday::DownloadVideo::DownloadProgressData{});
  }

  // Every file under dir (relative, generic form), sorted, once queued saves have landed.
  static std::vector<std::string> FilesUnder(const fs::path& dir) {
    Engine::FileWriter::Shared().WaitIdle();
    std::vector<std::string> out;
    if (!fs::exists(dir)) return out;
    for (auto& e : fs::recursive_directory_iterator(dir))
      if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // The GET requests for a server path with their [first, last] byte ranges.
  std::vector<std::pair<std::int64_t, std::int64_t>> RangesFor(const std::string& path) const {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    for (auto& r : server->Requests()) {
      if (r.method != "GET" || r.path != "/" + path) continue;
      long long a = 0, b = 0;
      if (std::sscanf(r.range.c_str(), "bytes=%lld-%lld", &a, &b) == 2) out.emplace_back(a, b);
    }
    return out;
  }
  int CountRequests(const std::string& method, const std::string& path) const {
    int n = 0;
    for (auto& r : server->Requests()) n += r.method == method && r.path == "/" + path;
    return n;
  }

  fs::path root, serverRoot, dataDir;
  nlohmann::json manifest;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Ref<DownloadVideoHandle> handle;
  std::vector<std::string> events;
  std::vector<std::string> statusTexts;
  std::vector<Engine::Disposable> subscriptions;
};

}  // namespace PackTests
