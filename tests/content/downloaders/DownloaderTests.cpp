// The per-file video downloader against a real HTTP server on 127.0.0.1: the list, the chain
// and what a failed file leaves, the size sum, unsafe entries and the start page.
#include "content/downloaders/Downloader.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using Engine::LogLevel;
using Halfday::Downloader;
using TestSupport::HttpFault;

namespace {

// Starts from a default fault and lets the caller change single fields, so a fault can be written
// inline in a call or a case table.
TestSupport::HttpFault Fault(const std::function<void(TestSupport::HttpFault&)>& set) {
  TestSupport::HttpFault fault;
  set(fault);
  return fault;
}

// Repeatable content that differs by seed, so a truncated, mixed-up or stale file doesn't compare
// equal to the one expected.
std::string Bytes(std::size_t n, char seed) {
  std::string s(n, '\0');
  // The remainder is taken before the seed is added, so the pattern repeats every 251 bytes. With
  // seed 1 it runs 1, 8, 15 and so on, and at i = 36 (252 % 251 = 1) gives 2.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 % 251);
  return s;
}
void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before the function returns. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}
std::string Read(const fs::path& path) {
  // A missing file reads as an empty string, so a comparison with real content simply fails.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Lists regular files only, so empty folders left by a failed download don't count, and a missing
// folder gives the same empty list as an empty one. Paths use forward slashes and are sorted,
// because directory order is unspecified.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> out;
  if (!fs::exists(folder)) return out;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), folder).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

// Gives each test its own server, data folder and runtime. A test calls Make to get a downloader,
// starts it with NextDownload and drives it with RunChain, which supplies the frames.
class DownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("halfday-downloader-" + std::to_string(TestSupport::ThisProcessId()));
    fs::remove_all(root);
    fs::create_directories(root / "server");
    fs::create_directories(root / "data");
    server = std::make_unique<TestSupport::TestHttpServer>(root / "server");
    Engine::RuntimeOptions options;
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Engine::Runtime>(options);
  }
  void TearDown() override {
    // The order matters: the component reference goes before the runtime that holds its object,
    // the writer is drained once the runtime can queue no more, and the folder is removed last,
    // when neither the writer nor the server uses it.
    downloader.reset();
    runtime.reset();
    Engine::FileWriter::Shared().WaitIdle();
    server.reset();
    fs::remove_all(root);
  }

  // A downloader over the list, its files served under "/Videos720/".
  void Make(const std::string& list, const std::map<std::string, std::string>& served) {
    for (auto& [path, bytes] : served) Write(root / "server" / "Videos720" / path, bytes);
    auto object = Engine::GameObject::Create("Downloader");
    // Kept inactive while the address, list and resolution are filled in, so the component first
    // becomes active with its settings complete.
    object->SetActive(false);
    downloader = object->AddComponent<Downloader>();
    downloader->cloudflareURL = server->Url("");
    downloader->LoadCSV(&list);
    downloader->SetResolution("720");
    object->SetActive(true);
  }
  bool RunChain() {
    return TestSupport::WaitUntil([&] {
      // Frames of zero seconds: real transfer time doesn't count as silence, so a slow machine
      // can't trigger the stall limit.
      runtime->Tick(0.0);
      return !downloader->IsDownloading();
    });
  }
  std::string Status() const { return downloader->textUI ? downloader->textUI->GetText() : status; }
  fs::path Videos() const { return root / "data" / "Videos"; }

  fs::path root;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<Engine::Runtime> runtime;
  Engine::Ref<Downloader> downloader;
  std::string status;
  // A member, so it is capturing before SetUp runs and still is after TearDown.
  TestSupport::LogCapture log;
};

TEST_F(DownloaderTest, TheListSkipsBlankAndCommaLessLinesAndTrimsCarriageReturns) {
  // Of the seven lines, the blank one and the one of spaces are dropped, "no comma here" and
  // ",nameless" are dropped with a warning, and a third field is ignored. Three entries remain,
  // the repeated name among them.
  Make("a.mp4, Intro\r\n\r\n   \r\nb.mp4,Day 1,ignored\r\nno comma here\r\n,nameless\r\na.mp4,Later\n", {});
  EXPECT_EQ(downloader->dataName, (std::vector<std::string>{"a.mp4", "b.mp4", "a.mp4"}));
  EXPECT_EQ(downloader->GetValue("a.mp4"), "Later");  // a repeated name takes the last folder
  EXPECT_EQ(downloader->GetValue("b.mp4"), "Day 1");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "no comma"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no file name"));
  EXPECT_EQ(downloader->GetValue("c.mp4"), "");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Name 'c.mp4' not found in CSV"));
  downloader->LoadCSV(nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "CSV file not found!"));
}

TEST_F(DownloaderTest, AFailedFileStopsTheChainAndIsFetchedAgainByTheNextPress) {
  const std::string one = Bytes(300000, 1), two = Bytes(200000, 2), three = Bytes(100000, 3);
  Make("one.mp4,Day 1\r\ntwo.mp4,Day 1\r\nthree.mp4,Day 2\r\n",
       {{"Day 1/one.mp4", one}, {"Day 1/two.mp4", two}, {"Day 2/three.mp4", three}});
  Write(Videos() / "Day 1/one.mp4", "an old copy");  // downloaded again and overwritten
  // A fault is used up by one request, so the same file is served normally on the next press.
  server->AddFault("/Videos720/Day 1/two.mp4", Fault([](HttpFault& f) { f.status = 404; }));
  downloader->NextDownload();
  downloader->NextDownload();  // one chain at a time
  ASSERT_TRUE(RunChain());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "already running"));
  // The index of the file that failed: entry 0 is done, entry 1 is not. The next press resumes
  // there, and at the end the index equals the list's length, 3.
  EXPECT_EQ(downloader->curr_index, 1);
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print 300000 bytes of binary data.
  EXPECT_TRUE(Read(Videos() / "Day 1/one.mp4") == one);
  // Nothing of the failed file is left to look complete.
  EXPECT_EQ(FilesUnder(Videos()), (std::vector<std::string>{"Day 1/one.mp4"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Download failed: "));

  downloader->NextDownload();
  ASSERT_TRUE(RunChain());
  EXPECT_EQ(downloader->curr_index, 3);
  EXPECT_TRUE(Read(Videos() / "Day 1/two.mp4") == two);
  EXPECT_TRUE(Read(Videos() / "Day 2/three.mp4") == three);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "All Downloaded"));
  EXPECT_EQ(server->RequestCount("/Videos720/Day 1/two.mp4"), 2);
  // One request over both presses: the second press didn't go back to the file already finished.
  EXPECT_EQ(server->RequestCount("/Videos720/Day 1/one.mp4"), 1);
  // The space goes out percent-encoded.
  EXPECT_EQ(downloader->PlacesOf("one.mp4")->url, server->Url("Videos720/Day%201/one.mp4"));
}

TEST_F(DownloaderTest, EveryBrokenAnswerFailsTheFileAndLeavesNothingBehind) {
  struct Case {
    const char* name;
    HttpFault fault;
  };
  // The first case cuts the connection after 1000 of 50000 bytes, the second announces 100 bytes
  // more than it sends, the third answers with an error status.
  const Case cases[] = {
      {"dropped mid-body", Fault([](HttpFault& f) { f.dropAfterBytes = 1000; })},
      {"Content-Length above the body", Fault([](HttpFault& f) { f.contentLengthDelta = 100; })},
      {"500", Fault([](HttpFault& f) { f.status = 500; })},
  };
  const std::string video = Bytes(50000, 4);
  Make("v.mp4,F\n", {{"F/v.mp4", video}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server->AddFault("/Videos720/F/v.mp4", c.fault);
    downloader->NextDownload();
    ASSERT_TRUE(RunChain());
    // The index stays at 0, so each press tries the same file again, and the last one, with no
    // fault left, completes it.
    EXPECT_EQ(downloader->curr_index, 0);
    EXPECT_EQ(FilesUnder(Videos()), std::vector<std::string>{});
  }
  downloader->NextDownload();
  ASSERT_TRUE(RunChain());
  EXPECT_TRUE(Read(Videos() / "F/v.mp4") == video);
}

TEST_F(DownloaderTest, AStalledAnswerFailsAfterEightSecondsOfSilence) {
  Make("v.mp4,F\n", {{"F/v.mp4", Bytes(50000, 5)}});
  server->AddFault("/Videos720/F/v.mp4", Fault([](HttpFault& f) { f.stallAfterBytes = 100; }));
  downloader->NextDownload();
  // Waits in real time until the request has arrived, so that simulated time starts only with the
  // transfer under way.
  ASSERT_TRUE(server->WaitForRequests("/Videos720/F/v.mp4", 1, std::chrono::seconds(10)));
  double waited = 0;
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    // Silence is measured in ticked time, so at 0.5 s a frame the eight seconds take 16 frames
    // instead of a real wait.
    runtime->Tick(0.5);
    waited += 0.5;
    return !downloader->IsDownloading();
  }));
  // Lets the held answer go before TearDown destroys the server.
  server->ReleaseStalls();
  EXPECT_GE(waited, Downloader::StallSeconds);
  EXPECT_EQ(downloader->curr_index, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no bytes received for 8 s"));
  EXPECT_EQ(FilesUnder(Videos()), std::vector<std::string>{});
}

TEST_F(DownloaderTest, EntriesThatWouldLeaveTheVideosFolderAreRefusedBeforeAnyRequest) {
  // The folder climbs out, the name climbs out, the folder enters F and then climbs two levels,
  // and the folder is a drive path.
  for (const char* list : {"passwd,../../etc\n", "../x.mp4,F\n", "a.mp4,F/../..\n", "a.mp4,C:\\x\n"}) {
    SCOPED_TRACE(list);
    Make(list, {});
    downloader->NextDownload();
    ASSERT_TRUE(RunChain());
    EXPECT_EQ(downloader->curr_index, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "is refused"));
    // Cleared so that each list has to produce its own refusal and can't pass on the previous
    // one's.
    log.Clear();
  }
  EXPECT_TRUE(server->Requests().empty());
  // Where the first entry would have landed: "../../etc" from data/Videos leads to the root
  // folder's "etc".
  EXPECT_FALSE(fs::exists(root / "etc"));

  Make("a.mp4,F\n", {});
  downloader->cloudflareURL.clear();  // the content address is a setting with no default
  downloader->NextDownload();
  ASSERT_TRUE(RunChain());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "has no content address"));
}

TEST_F(DownloaderTest, TheSizeSumAddsTheHeadAnswersAndCountsFailuresAsNothing) {
  Make("a.mp4,F\nb.mp4,F\nc.mp4,F\nd.mp4,F\n",
       {{"F/a.mp4", Bytes(1024 * 1024, 6)}, {"F/b.mp4", Bytes(512 * 1024, 7)}, {"F/c.mp4", "c"}, {"F/d.mp4", "d"}});
  server->AddFault("/Videos720/F/c.mp4", Fault([](HttpFault& f) { f.status = 404; }));
  server->AddFault("/Videos720/F/d.mp4", Fault([](HttpFault& f) { f.omitContentLength = true; }));
  auto text = Engine::GameObject::Create("Status")->AddComponent<Engine::Text>();
  downloader->textUI = text;
  downloader->CalculateTotalDownloadSize();
  ASSERT_TRUE(TestSupport::WaitUntil([&] {
    runtime->Tick(0.0);
    return downloader->CurrentSizeSum().IsDone();
  }));
  // 1048576 + 524288 = 1572864 bytes, which is 1.50 MB. The 404 and the answer without a length
  // add nothing, and each logs its own error.
  EXPECT_EQ(text->GetText(), "Total download size: 1.50 MB");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "a.mp4 = 1048576 bytes"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "HEAD failed: "));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "No Content-Length header"));
  // Only HEAD requests went out, so the sum is made without fetching a single video.
  for (auto& r : server->Requests()) EXPECT_EQ(r.method, "HEAD");
}

TEST_F(DownloaderTest, FormatBytesSwitchesUnitAtEachPowerOfTwo) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The unit is chosen from the byte count before rounding: 1048575 is still below 1 MB, so it
  // shows as 1024.00 KB and not 1.00 MB. 1535 / 1024 = 1.499 rounds to 1.50.
  for (Case c : {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{1024, "1.00 KB"}, Case{1535, "1.50 KB"},
                 Case{1048575, "1024.00 KB"}, Case{1048576, "1.00 MB"}, Case{1073741823, "1024.00 MB"},
                 Case{1073741824, "1.00 GB"}, Case{5368709120, "5.00 GB"}}) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Downloader::FormatBytes(c.bytes), c.text);
  }
}

TEST_F(DownloaderTest, WithoutTheRecordFileTheSecondPageShowsAtStart) {
  // The pass without a record has to come first, because the second one saves a file that stays in
  // the data folder.
  for (bool recorded : {false, true}) {
    SCOPED_TRACE(recorded);
    if (recorded) Halfday::JsonSaveLoad::Save({"intro", 10, true});
    auto canvas = Engine::GameObject::Create("Pages");
    auto first = Engine::GameObject::Create("First", canvas);
    auto second = Engine::GameObject::Create("Second", canvas);
    // Starts hidden while the first page is visible, so without a record the downloader itself
    // must swap the two.
    second->SetActive(false);
    auto object = Engine::GameObject::Create("Downloader");
    object->SetActive(false);
    auto d = object->AddComponent<Downloader>();
    d->_canvas = canvas;
    object->SetActive(true);
    runtime->Tick();
    EXPECT_EQ(first->ActiveSelf(), recorded);
    EXPECT_EQ(second->ActiveSelf(), !recorded);
    EXPECT_EQ(d->videoData.has_value(), recorded);
    Engine::GameObject::Destroy(canvas);
    Engine::GameObject::Destroy(object);
    // Runs a frame after the destroy calls, so this pass's pages and downloader are gone before
    // the next pass builds its own.
    runtime->Tick();
  }
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "JSON file not found"));
  // A record that can't be parsed loads as nothing, and the damaged content is kept beside it
  // under the same name with ".bad" added.
  Write(Halfday::JsonSaveLoad::FilePath(), "{broken");
  EXPECT_FALSE(Halfday::JsonSaveLoad::Load());
  EXPECT_TRUE(fs::exists(Halfday::JsonSaveLoad::FilePath().string() + ".bad"));
}

}  // namespace
