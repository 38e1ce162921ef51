// The download scene's chunked pack downloader against a real HTTP server on 127.0.0.1: the
// Range steps and the 10 MiB fall, one row per server fault (each a failed try that appends
// nothing), the resume from a zip's length, the network popup, unsafe manifests and zips, and
// its progress file as the live reader reads it.
#include "content/downloaders/VideoDownloader.h"
#include "content/videopacks/DownloadProgressData.h"
#include "core/events/GamePlayEvents.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Engine::LogLevel;
using Halfday::VideoDownloader;
using TestSupport::HttpFault;
using TestSupport::ReadWhole;

namespace {

// Signed and 64 bits wide, so it can also be negated for a body delta such as -30 * kMiB.
constexpr std::int64_t kMiB = 1024 * 1024;

// Starts from a default fault and lets the lambda change what the case needs, so a case names only
// the field it is about.
HttpFault Fault(const std::function<void(HttpFault&)>& set) {
  HttpFault fault;
  set(fault);
  return fault;
}

// The product wraps in unsigned arithmetic, and the odd multiplier keeps different seeds apart.
// The same size and seed are meant to give the same bytes again, so each file in a test takes its
// own seed and a mixed-up clip shows in the comparison.
std::string Bytes(std::size_t n, unsigned seed) { return TestSupport::Noise(n, seed * 2654435761u + 1); }

// Holds a real server, a runtime and the component under test over one folder tree: root/server is
// what the server hands out, root/data is what the app writes. A test publishes zips and a
// manifest, calls Make, waits for the manifest, then starts a pass. StopRuntime and StartRuntime
// can be called mid-test to act as an app restart, because server, request list and data folder
// outlive the runtime.
class VideoDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    root = fs::temp_directory_path() / ("halfday-video-downloader-" + std::to_string(TestSupport::ThisProcessId()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run with the same id could have left a zip or a progress file here, and
    // the downloader would resume from it.
    fs::remove_all(root);
    fs::create_directories(root / "server");
    fs::create_directories(root / "data");
    server = std::make_unique<TestSupport::TestHttpServer>(root / "server");
    // Accepts inside the call, so the user's yes has already been given when Download720p returns.
    // The text is kept so a test can check both what was asked and that nothing was asked.
    VideoDownloader::PresentConfirm = [this](const std::string& text, std::function<void()> accept) {
      confirmTexts.push_back(text);
      accept();
    };
    // Presses nothing. The messages pile up while popupButtons holds the latest popup's buttons
    // only, so a test chooses the moment and the button itself.
    VideoDownloader::PresentMessage = [this](const std::string& message,
                                             std::vector<std::pair<std::string, std::function<void()>>> buttons) {
      messages.push_back(message);
      popupButtons = std::move(buttons);
    };
    StartRuntime();
  }
  void TearDown() override {
    // The component goes first, while the handlers and the server it uses still exist.
    StopRuntime();
    // The handlers are static and capture this fixture, so leaving them set would give the next
    // test a dangling pointer.
    VideoDownloader::PresentConfirm = nullptr;
    VideoDownloader::PresentMessage = nullptr;
    server.reset();
    fs::remove_all(root);
  }
  void StartRuntime() {
    Engine::RuntimeOptions options;
    // The same folder on each start, which is what turns a second StartRuntime into a resume.
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Engine::Runtime>(options);
  }
  void StopRuntime() {
    // The fixture's own reference is dropped before the runtime that ticks the component.
    downloader.reset();
    runtime.reset();
    // The shared writer is not owned by the runtime. Waiting here means a test can read, replace
    // or delete the data folder without a late write of the progress file landing in it.
    Engine::FileWriter::Shared().WaitIdle();
  }

  // Zips "<key folder>/<name>.zip" holding "<name>/clip.mp4" with the given bytes, listed under key.
  void Publish(const std::vector<std::pair<std::string, std::string>>& zips, const std::string& key = "r720") {
    nlohmann::json files = nlohmann::json::array();
    std::int64_t total = 0;
    // The files are listed in the order given, and the first test expects them to be fetched in
    // that order.
    for (auto& [name, data] : zips) {
      const std::string path = "720/" + name + ".zip";
      fs::create_directories(root / "server" / "720");
      TestSupport::MakeZip(root / "server" / path, {{name + "/clip.mp4", data}});
      // The size of the zip, not of the clip: headers and directory make it a little longer, and
      // the last range must end at this size minus one.
      const auto size = static_cast<std::int64_t>(fs::file_size(root / "server" / path));
      total += size;
      files.push_back({{"name", name + ".zip"}, {"path", path}, {"size", size}});
    }
    // Replaces this key's group and leaves the others, since manifest lives as long as the
    // fixture. A test can therefore add or change a group and write the file again.
    manifest["videos"][key] = {{"resolution", 720}, {"total_size", total}, {"files", files}};
    TestSupport::WriteWhole(root / "server" / "videos_zip_manifest.json", manifest.dump());
  }
  // The component as the download scene holds it, with its panel.
  void Make() {
    auto object = Engine::GameObject::Create("VideoDownloader");
    // Kept inactive until the URL and the panel are set, so the component does not start with an
    // empty URL or missing buttons.
    object->SetActive(false);
    downloader = object->AddComponent<VideoDownloader>();
    downloader->manifestUrl = server->Url("videos_zip_manifest.json");
    downloader->DEBUG = true;
    downloader->statusText = Engine::GameObject::Create("Status", object)->AddComponent<Engine::Text>();
    downloader->_resumeBtn = Engine::GameObject::Create("Resume", object)->AddComponent<Engine::Button>();
    downloader->_cancelBtn = Engine::GameObject::Create("Cancel", object)->AddComponent<Engine::Button>();
    downloader->_playBtn = Engine::GameObject::Create("Play", object)->AddComponent<Engine::Button>();
    // Six buttons stand for the resolution choices; a later test checks that the first is usable
    // when the choice is open.
    for (int i = 0; i < 6; ++i)
      downloader->resolutionButtons.push_back(
          Engine::GameObject::Create("Res", object)->AddComponent<Engine::Button>());
    object->SetActive(true);
    runtime->Tick();  // its first frame
  }
  // Ticks until done holds: no game time passes while the network or a worker is busy, so
  // the stall limit counts only frames in which nothing arrives.
  bool RunUntil(
      const std::function<bool()>& done, const std::function<double()>& busyDt = [] { return 0.0; }) {
    return TestSupport::WaitUntil(
        [&] {
          // Checked before the tick, so a condition that already holds costs no frame and the
          // state the test looks at is not moved on.
          if (done()) return true;
          // With work pending a frame takes busyDt, which is 0 by default, so a slow machine
          // cannot run into the stall limit. With nothing pending it takes 0.1 s, so waits
          // measured in game time still end.
          runtime->Tick(Engine::PendingWork::Count() > 0 ? busyDt() : 0.1);
          return false;
        },
        std::chrono::seconds(120));
  }
  bool RunPass() {
    // RunUntil looks before it ticks, so without this frame a pass that has not yet marked itself
    // busy would be taken for a finished one.
    runtime->Tick();
    return RunUntil([&] { return !downloader->IsBusy(); });
  }
  std::string Status() const { return downloader->statusText->GetText(); }
  // The Range headers of the zip GETs in the order the server lists them; HEAD requests and the
  // manifest are left out. The list grows for the server's whole life, so a test that restarts the
  // runtime notes the size first and looks only at what follows.
  std::vector<std::string> Ranges() const {
    std::vector<std::string> out;
    for (auto& r : server->Requests())
      if (r.method == "GET" && r.path != "/videos_zip_manifest.json") out.push_back(r.range);
    return out;
  }
  fs::path Videos() const { return root / "data" / "Videos"; }
  std::optional<Halfday::DownloadVideo::DownloadProgressData> Progress() {
    // The record is written by another thread, so reading before the writer is idle could see an
    // older state.
    Engine::FileWriter::Shared().WaitIdle();
    return Halfday::DownloadVideo::ParseProgress(ReadWhole(root / "data" / "downloaded_files.json"));
  }

  fs::path root;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Ref<VideoDownloader> downloader;
  nlohmann::json manifest;
  std::vector<std::string> confirmTexts, messages;
  std::vector<std::pair<std::string, std::function<void()>>> popupButtons;
  TestSupport::LogCapture log;
};

TEST_F(VideoDownloaderTest, APackComesInTwentyMegabyteStepsAndIsExtractedOffTheFrame) {
  // 45 MiB takes two full steps of 20 MiB and a rest of just over 5 MiB, while the small zip fits
  // into one.
  const std::string big = Bytes(45 * kMiB, 1), small = Bytes(1000, 2);
  Publish({{"ep1", big}, {"ep2", small}});
  Make();
  // This first wait covers only the manifest; no zip is fetched until a resolution is chosen.
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  EXPECT_EQ(Status(), "Please select the video resolution to download.");
  downloader->Download720p();
  ASSERT_EQ(confirmTexts.size(), 1u);
  // The total also holds the second zip and the zip headers, but they add far less than the 0.005
  // MB that would change the rounding. MB here means 1048576 bytes; counted in millions the same
  // size would read about 47.19.
  EXPECT_TRUE(confirmTexts[0].starts_with("\t Resolution: 720p\nFile Size: 45.00 MB\nDisk Available: "))
      << confirmTexts[0];
  EXPECT_EQ(Progress()->selected_resolution, "r720");  // saved before any byte
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Status(), "Download complete") << Status();
  const auto zipSize = static_cast<std::int64_t>(fs::file_size(root / "server/720/ep1.zip"));
  // Ranges include both ends, so a step of 20971520 bytes from 0 ends at 20971519 and the next
  // starts at 20971520. The last step is cut at the zip's final byte, and the second zip starts
  // again from 0.
  EXPECT_EQ(Ranges(), (std::vector<std::string>{
                          "bytes=0-20971519", "bytes=20971520-41943039", fmt::format("bytes=41943040-{}", zipSize - 1),
                          fmt::format("bytes=0-{}", fs::file_size(root / "server/720/ep2.zip") - 1)}));
  // The name appears twice because each zip gets a folder of its own and its entry already starts
  // with that name. Comparing inside EXPECT_TRUE keeps a failure from printing 45 MiB of noise.
  EXPECT_TRUE(ReadWhole(Videos() / "ep1/ep1/clip.mp4") == big);
  EXPECT_TRUE(ReadWhole(Videos() / "ep2/ep2/clip.mp4") == small);
  EXPECT_FALSE(fs::exists(Videos() / "ep1.zip"));
  EXPECT_FALSE(fs::exists(Videos() / "ep1.zip.early"));  // the entries staged while it came went into place
  // The live reader reads the record: relative paths completed, zip names unzipped.
  auto progress = Progress();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->completed, (std::set<std::string>{"ep1.zip", "ep2.zip"}));
  EXPECT_EQ(progress->unzipped, (std::set<std::string>{"ep1.zip", "ep2.zip"}));
  EXPECT_TRUE(progress->completed_all);
  EXPECT_TRUE(downloader->_playBtn->Interactable());
}

TEST_F(VideoDownloaderTest, EveryServerFaultIsAFailedTryThatAppendsNothing) {
  struct Case {
    const char* name;
    HttpFault fault;
  };
  // The first byte of the second 20 MiB step. With 25 MiB of data that step is the last and
  // carries a little over 5 MiB.
  const std::int64_t second = 20971520;
  // Each fault hits the second step, when 20 MiB are already on disk and a wrong append would
  // spoil them. The wrong Content-Range starts at 1 instead of 20971520, and the empty body takes
  // 30 MiB off an answer of about 5 MiB.
  const std::vector<Case> cases{
      {"ignored Range", Fault([](HttpFault& f) { f.ignoreRange = true; })},
      {"short body", Fault([](HttpFault& f) { f.bodyDelta = -10; })},
      {"long body", Fault([](HttpFault& f) { f.bodyDelta = 10; })},
      {"wrong Content-Range", Fault([](HttpFault& f) { f.contentRange = "bytes 1-20971520/99999999"; })},
      {"dropped mid-body", Fault([](HttpFault& f) { f.dropAfterBytes = 1000; })},
      {"stalled", Fault([](HttpFault& f) { f.stallAfterBytes = 1000; })},
      {"404", Fault([](HttpFault& f) { f.status = 404; })},
      {"empty body", Fault([](HttpFault& f) { f.bodyDelta = -30 * kMiB; })},
  };
  const std::string data = Bytes(25 * kMiB, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty data folder, or the zip finished by the one before would leave
    // nothing to fetch. The runtime stops first so that nothing still writes there.
    StopRuntime();
    fs::remove_all(root / "data");
    fs::create_directories(root / "data");
    server->ClearFaults();
    StartRuntime();
    Publish({{"ep", data}});
    // The second chunk's first answer misbehaves; what it sent is never appended.
    std::atomic<int> gets{0};
    HttpFault fault = c.fault;
    // The server runs this while the test thread reads the counter, which is why gets is atomic.
    // HEAD requests and other ranges are answered normally.
    server->SetHook([&](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
      if (r.method != "GET" || r.Header("range").rfind("bytes=20971520-", 0) != 0) return std::nullopt;
      // Only the first request for the second step gets the fault; the retry finds a healthy
      // server.
      if (gets++ == 0) return fault;
      return std::nullopt;
    });
    // The server keeps its request list across the cases, so this marks where the present one
    // begins.
    const std::size_t before = Ranges().size();
    Make();
    ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
    downloader->Download720p();
    runtime->Tick();
    // A stalled answer is given up after 8 s of frames in which nothing arrives: game time runs
    // only while the stalled request is the one in flight.
    const bool stalls = c.fault.stallAfterBytes >= 0;
    ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); },
                         [&] {
                           // While gets is 1 the faulty request is the latest one seen. Before it
                           // and once the retry has arrived, time stands still, so a slow but
                           // healthy answer is not given up.
                           if (!stalls || gets != 1) return 0.0;
                           // The stall has been noticed, so the clock stops here and cannot run on
                           // against the retry.
                           if (log.Contains(LogLevel::Warning, "no bytes received for 8 s")) {
                             server->ReleaseStalls();  // the aborted answer goes, so the retry is not held behind it
                             return 0.0;
                           }
                           // Half a second a frame reaches the 8 s limit in about 16 frames,
                           // without a real wait of 8 s.
                           return 0.5;
                         }));
    server->ReleaseStalls();
    // The hook refers to gets and fault, which end with this iteration.
    server->SetHook(nullptr);
    EXPECT_EQ(Status(), "Download complete");
    auto all = Ranges();
    const std::vector<std::string> ranges(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The good first step, the spoiled second and its retry.
    ASSERT_EQ(ranges.size(), 3u) << testing::PrintToString(ranges);
    EXPECT_EQ(ranges[1], ranges[2]);  // retried from the same byte: nothing was appended
    // The prefix is 15 characters long: "bytes=" has 6, the offset 8 and the dash 1.
    EXPECT_EQ(ranges[1].substr(0, 15), fmt::format("bytes={}-", second));
    EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == data);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Downloader] Chunk failed (20MB) retry 1"));
    // The next case must find its own warnings, and the stall case must not see an old one and
    // stop its clock too early.
    log.Clear();
  }
}

TEST_F(VideoDownloaderTest, ThreeFailuresFallToTenMegabytesThenThePackFailsForGood) {
  const std::string data = Bytes(25 * kMiB, 4);
  Publish({{"ep", data}});
  // Fails only the zip GETs, so the manifest and any HEAD still succeed and the failure comes from
  // the steps themselves.
  server->SetHook([](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
    if (r.method == "GET" && r.path != "/videos_zip_manifest.json") return Fault([](HttpFault& f) { f.status = 503; });
    return std::nullopt;
  });
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  downloader->Download720p();
  ASSERT_TRUE(RunPass());
  // Three tries at 20 MiB, then three at half of it, where 10485760 bytes end at 10485759. They
  // all start at 0 because no failed try moved the zip's length.
  const std::vector<std::string> expected{"bytes=0-20971519", "bytes=0-20971519", "bytes=0-20971519",
                                          "bytes=0-10485759", "bytes=0-10485759", "bytes=0-10485759"};
  EXPECT_EQ(Ranges(), expected);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Downloader] Reducing chunk size to 10MB and retrying..."));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[Downloader] Download failed permanently (curl 56 safe exit)"));
  EXPECT_EQ(Status(), "Download failed");
  EXPECT_TRUE(downloader->_resumeBtn->Owner().ActiveSelf());
  EXPECT_FALSE(downloader->_cancelBtn->Owner().ActiveSelf());
  // Either no zip or an empty one is fine; a single byte would mean that an error answer was
  // written as data.
  EXPECT_LE(fs::exists(Videos() / "ep.zip") ? fs::file_size(Videos() / "ep.zip") : 0u, 0u);
  EXPECT_TRUE(Progress()->completed.empty());
}

TEST_F(VideoDownloaderTest, ARestartResumesFromTheZipsLengthWithoutAskingAgain) {
  const std::string data = Bytes(25 * kMiB, 5);
  Publish({{"ep", data}});
  // A run that ended with the first chunk on disk and the key saved.
  fs::create_directories(Videos());
  const std::string zip = ReadWhole(root / "server/720/ep.zip");
  // Exactly 20 MiB of the real zip, which is the state a run leaves after one whole step. The
  // record does not mention it, so the file's length is the only sign of how far it got.
  TestSupport::WriteWhole(Videos() / "ep.zip", zip.substr(0, 20971520));
  TestSupport::WriteWhole(root / "data" / "downloaded_files.json",
                          R"({"selected_resolution": "r720", "completed": []})");
  Make();
  // No resolution is chosen here: the saved key lets the pass go straight from the manifest to the
  // download, so one wait covers both.
  ASSERT_TRUE(RunPass());
  EXPECT_TRUE(confirmTexts.empty());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[Downloader] Resume From: 20 MB"));
  // A single request for the rest. Anything starting at 0 would mean the first 20 MiB were fetched
  // twice.
  EXPECT_EQ(Ranges(), std::vector<std::string>{fmt::format("bytes=20971520-{}", zip.size() - 1)});
  EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == data);
}

TEST_F(VideoDownloaderTest, ANetworkLossOpensOnePopupWhoseRetryResumes) {
  Publish({{"ep", Bytes(1000, 6)}});
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
  Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
  // Two losses in a row give one message, since the first popup is still open at the second.
  ASSERT_EQ(messages, std::vector<std::string>{"Internet not reachable. Please check your network connection."});
  ASSERT_EQ(popupButtons.size(), 2u);
  EXPECT_EQ(popupButtons[0].first, "OK");
  EXPECT_EQ(popupButtons[1].first, "Retry");
  popupButtons[0].second();  // OK closes it: the next loss opens another
  Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
  ASSERT_EQ(messages.size(), 2u);
  // Retry loads the manifest again.
  const int before = server->RequestCount("/videos_zip_manifest.json");
  // The buttons were replaced when the second popup opened, so this presses the Retry of the one
  // now showing.
  popupButtons[1].second();
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(server->RequestCount("/videos_zip_manifest.json"), before + 1);
  EXPECT_EQ(Status(), "Please select the video resolution to download.");
}

TEST_F(VideoDownloaderTest, UnsafePathsAndDamagedZipsNeverLeaveAFileBehindOrCountAsDone) {
  // logged decides what a case expects: one with a text must fail with that text in an error, one
  // without must finish and deliver its good entry.
  struct Case {
    const char* name;
    std::function<void()> publish;
    const char* logged;
  };
  const std::vector<Case> cases{
      {"a traversal path",
       [&] {
         // Written by hand because Publish lists only zips it has made. From the server's folder
         // this path climbs one level out, to root/x.zip.
         manifest["videos"]["r720"] = {{"resolution", 720},
                                       {"total_size", 10},
                                       {"files", {{{"name", "x.zip"}, {"path", "720/../../x.zip"}, {"size", 10}}}}};
         TestSupport::WriteWhole(root / "server" / "videos_zip_manifest.json", manifest.dump());
       },
       "is refused"},
      {"a zip-slip entry",
       [&] {
         fs::create_directories(root / "server" / "720");
         // One entry that tries to leave the folder and one good entry, to show that the bad one
         // is dropped without losing the other.
         TestSupport::MakeZip(root / "server/720/ep.zip", {{"../../escape.txt", "out"}, {"ep/clip.mp4", "in"}});
         const auto size = fs::file_size(root / "server/720/ep.zip");
         manifest["videos"]["r720"] = {{"resolution", 720},
                                       {"total_size", size},
                                       {"files", {{{"name", "ep.zip"}, {"path", "720/ep.zip"}, {"size", size}}}}};
         TestSupport::WriteWhole(root / "server" / "videos_zip_manifest.json", manifest.dump());
       },
       ""},
      {"a corrupt zip",
       [&] {
         const std::string data = Bytes(5000, 7);
         Publish({{"ep", data}});
         // Done after Publish has listed the size, so the download itself looks right and the
         // damage shows only when the contents are checked.
         TestSupport::FlipStoredByte(root / "server/720/ep.zip", data, 2500);
       },
       "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopRuntime();
    fs::remove_all(root / "data");
    fs::create_directories(root / "data");
    StartRuntime();
    c.publish();
    Make();
    ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
    downloader->Download720p();
    ASSERT_TRUE(RunPass());
    EXPECT_FALSE(fs::exists(root / "x.zip"));
    // "../../" leads to root when counted from Videos and to root/data when counted from
    // Videos/ep, so both places are checked.
    EXPECT_FALSE(fs::exists(root / "escape.txt"));
    EXPECT_FALSE(fs::exists(root / "data" / "escape.txt"));
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
      EXPECT_EQ(Status(), "Download failed");
      EXPECT_FALSE(downloader->IsCompletedAll());
      EXPECT_TRUE(Progress()->completed.empty());  // fetched again by the next pass
      EXPECT_FALSE(fs::exists(Videos() / "ep.zip"));
    } else {
      EXPECT_EQ(Status(), "Download complete");
      EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == "in");
    }
    log.Clear();
  }
}

TEST_F(VideoDownloaderTest, AKeyNamingNoGroupAndAGroupWithoutFilesGoBackToTheChoice) {
  Publish({{"ep", Bytes(1000, 8)}});
  // A group that exists but lists no files, next to a saved key that names no group at all.
  manifest["videos"]["r480"] = {{"resolution", 480}, {"total_size", 0}, {"files", nlohmann::json::array()}};
  TestSupport::WriteWhole(root / "server" / "videos_zip_manifest.json", manifest.dump());
  TestSupport::WriteWhole(root / "data" / "downloaded_files.json", R"({"selected_resolution": "r360"})");
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  EXPECT_EQ(Status(), "Please select the video resolution to download.");
  EXPECT_TRUE(downloader->resolutionButtons[0]->Interactable());
  // The stale key is dropped as well, so a later resume cannot pick it up again.
  EXPECT_EQ(downloader->SelectedResolutionKey(), "");
  downloader->Download480p();
  // Refused before the question is asked: with nothing to fetch there is no size to confirm.
  EXPECT_TRUE(confirmTexts.empty());
  EXPECT_EQ(Status(), "This resolution is not available.");
  downloader->Download1080p();  // absent from the manifest
  EXPECT_TRUE(confirmTexts.empty());
  EXPECT_FALSE(downloader->IsBusy());
}

TEST_F(VideoDownloaderTest, AZipMissingAtExtractionCountsOnlyWhenItsFolderIsThere) {
  const std::string data = Bytes(1000, 9);
  Publish({{"ep", data}});
  // Listed as downloaded by an earlier run, but neither the zip nor its videos are on disk.
  TestSupport::WriteWhole(root / "data" / "downloaded_files.json",
                          R"({"selected_resolution": "r720", "completed": ["ep.zip"]})");
  Make();
  // The record calls the zip downloaded, so this pass skips the fetch and fails at extraction.
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Status(), "Download failed");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Zip file not found: "));
  // Taking the name off the record is what makes the resume below fetch the zip; left on, each
  // pass would fail the same way.
  EXPECT_TRUE(Progress()->completed.empty());
  // The resume fetches it again and completes.
  downloader->ResumeDownload();
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Status(), "Download complete");
  EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == data);
}

}  // namespace

namespace {

TEST_F(VideoDownloaderTest, ARuntimeTornDownMidChunkResumesByteIdentical) {
  const std::string data = Bytes(25 * kMiB, 10);
  Publish({{"ep", data}});
  // Stalls each request for the second step after 4 KiB, so the app is certain to close with part
  // of an answer received.
  server->SetHook([](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
    if (r.method == "GET" && r.Header("range").rfind("bytes=20971520-", 0) == 0)
      return Fault([](HttpFault& f) { f.stallAfterBytes = 4096; });
    return std::nullopt;
  });
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  downloader->Download720p();
  ASSERT_TRUE(RunUntil([&] {
    return server->RequestCount("/720/ep.zip") >= 3;  // the HEAD, the first chunk, the stalled second
  }));
  StopRuntime();  // the app closes with the second chunk in flight
  server->SetHook(nullptr);
  // Lets the held answer go before the next start, so the server is free for the new requests.
  server->ReleaseStalls();
  // The 4096 bytes that did arrive are not in the file: a step is appended whole or not at all,
  // and that is what makes the length a valid place to resume from.
  EXPECT_EQ(fs::file_size(Videos() / "ep.zip"), 20971520u);  // only the whole first chunk

  StartRuntime();
  const std::size_t before = Ranges().size();
  Make();
  ASSERT_TRUE(RunPass());
  auto all = Ranges();
  // Stops the test here if nothing was requested, since the next line indexes at before.
  ASSERT_GT(all.size(), before);
  EXPECT_EQ(all[before].substr(0, 15), "bytes=20971520-");
  EXPECT_EQ(Status(), "Download complete");
  EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == data);
}

}  // namespace

namespace {

// The zip's entries are unpacked while it arrives, but the central directory decides: a local
// header naming another file is followed by nothing, and the entry comes out as the directory
// names it.
TEST_F(VideoDownloaderTest, ACentralDirectoryThatDisagreesWithALocalHeaderIsFollowed) {
  // Over 20 MiB, so the local header comes with the first step and the directory at the zip's end
  // only with the second, after unpacking has begun.
  const std::string data = Bytes(25 * kMiB, 11);
  Publish({{"ep", data}});
  std::string zip = ReadWhole(root / "server/720/ep.zip");
  // The first match is the local header, because the central directory stands behind the data.
  const auto local = zip.find("ep/clip.mp4");
  ASSERT_NE(local, std::string::npos);
  // Both names have 11 characters, so no offset or size in the zip changes and the names are the
  // only disagreement.
  zip.replace(local, 11, "ep/clop.mp4");  // the local header only; the directory comes later
  TestSupport::WriteWhole(root / "server/720/ep.zip", zip);
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  downloader->Download720p();
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Status(), "Download complete");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "disagrees with the local header"));
  EXPECT_TRUE(ReadWhole(Videos() / "ep/ep/clip.mp4") == data);
  EXPECT_FALSE(fs::exists(Videos() / "ep/ep/clop.mp4"));
  EXPECT_FALSE(fs::exists(Videos() / "ep.zip.early"));
}

// The app closes while the whole zip is being unpacked: the next start extracts it again, and
// what it leaves is byte-identical to an undisturbed run.
TEST_F(VideoDownloaderTest, ARuntimeTornDownMidExtractionResumesByteIdentical) {
  const std::string first = Bytes(22 * kMiB, 12), second = Bytes(3 * kMiB, 13);
  Publish({{"ep1", first}, {"ep2", second}});
  Make();
  ASSERT_TRUE(RunUntil([&] { return !downloader->IsBusy(); }));
  downloader->Download720p();
  // Waits for the status rather than for the end of the pass, so the stop falls after both
  // downloads and before the pass has finished.
  ASSERT_TRUE(RunUntil([&] { return Status() == "Unzipping files"; }));
  StopRuntime();  // waits for the extraction job on the worker, then drops the pass
  EXPECT_FALSE(Progress()->completed_all);

  StartRuntime();
  const std::size_t before = Ranges().size();
  Make();
  ASSERT_TRUE(RunPass());
  EXPECT_EQ(Status(), "Download complete");
  // Both zips were whole on disk, so the second run has only the extraction left to do.
  EXPECT_EQ(Ranges().size(), before);  // nothing fetched again
  EXPECT_TRUE(ReadWhole(Videos() / "ep1/ep1/clip.mp4") == first);
  EXPECT_TRUE(ReadWhole(Videos() / "ep2/ep2/clip.mp4") == second);
  // Compares the whole tree, so a leftover zip, a staging folder or a half-written file fails the
  // test too.
  EXPECT_EQ(TestSupport::TreeOf(Videos()),
            (std::vector<std::string>{"ep1/", "ep1/ep1/", "ep1/ep1/clip.mp4", "ep2/", "ep2/ep2/", "ep2/ep2/clip.mp4"}));
}

}  // namespace
