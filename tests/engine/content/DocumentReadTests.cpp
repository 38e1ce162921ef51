#include "engine/content/DocumentRead.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <optional>
#include <unistd.h>

using namespace Engine;
using namespace Engine::Content;

namespace {

struct DocumentReadTest : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("halfday-document-read-" + std::to_string(::getpid()));

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }
  // A read ahead is not pending work; on the one worker a counted job queued behind it ends
  // after it.
  static void WaitForWorkers(Runtime& runtime) {
    runtime.RunOnWorker([] {});
    ASSERT_TRUE(PendingWork::WaitIdle(std::chrono::seconds(10)));
  }
  static RuntimeOptions OneWorker() {
    RuntimeOptions options;
    options.WorkerThreads = 1;
    return options;
  }
};

TEST_F(DocumentReadTest, TheWorkerReadsTheFileBeforeItIsTaken) {
  Runtime runtime(OneWorker());
  const auto file = Write("a.json", R"({"objects": [1, 2, 3]})");
  auto read = DocumentRead::Start(file);
  WaitForWorkers(runtime);
  // Gone from the disk: only a read already made can still give it.
  std::filesystem::remove(file);
  EXPECT_EQ(read->Take()["objects"].size(), 3u);
}

// The one worker held by another job until the scope ends.
struct BusyWorker {
  explicit BusyWorker(Runtime& runtime) {
    runtime.RunOnWorker([gate = release.get_future().share()] { gate.wait(); });
  }
  ~BusyWorker() { release.set_value(); }
  std::promise<void> release;
};

TEST_F(DocumentReadTest, ATakeBeforeTheWorkerStartedReadsInPlaceAndNeverWaitsForIt) {
  Runtime runtime(OneWorker());
  BusyWorker busy(runtime);
  auto read = DocumentRead::Start(Write("b.json", R"({"name": "b"})"));
  EXPECT_EQ(read->Take()["name"], "b");
}

// A scripted run waits for pending work before each frame; a read no frame waits for must not
// hold it up; one still queued at shutdown is dropped and Take reads in place.
TEST_F(DocumentReadTest, AReadAheadIsNotPendingWorkAndIsStillTakenAfterShutdown) {
  std::shared_ptr<DocumentRead> read;
  {
    Runtime runtime(OneWorker());
    std::promise<void> release;
    runtime.RunAheadOnWorker([gate = release.get_future().share()] { gate.wait(); });
    const int before = PendingWork::Count();
    read = DocumentRead::Start(Write("c.json", R"({"name": "c"})"));
    EXPECT_EQ(PendingWork::Count(), before);
    EXPECT_EQ(before, 0);
    release.set_value();
    runtime.Shutdown();
  }
  EXPECT_EQ(PendingWork::Count(), 0);
  EXPECT_EQ(read->Take()["name"], "c");
}

TEST_F(DocumentReadTest, AFaultyFileThrowsWhatTheSceneDataReaderThrowsNamingTheFile) {
  struct Case {
    const char* name;
    const char* text;  // null: no file
    const char* says;
  };
  const Case cases[] = {
      {"missing.json", nullptr, "cannot be read"},
      {"broken.json", R"({"objects": [)", "not valid JSON"},
  };
  for (bool ahead : {true, false}) {
    Runtime runtime(OneWorker());
    std::optional<BusyWorker> busy;
    if (!ahead) busy.emplace(runtime);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ahead ? " read ahead" : " read in place"));
      const auto file = c.text ? Write(c.name, c.text) : dir / c.name;
      auto read = DocumentRead::Start(file);
      if (ahead) WaitForWorkers(runtime);
      try {
        read->Take();
        ADD_FAILURE() << "no error";
      } catch (const SceneDataError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      }
    }
  }
}

}  // namespace
