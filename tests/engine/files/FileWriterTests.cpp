/*
 * Tests the writer that takes whole-file writes in a queue and carries them out in the background.
 * Write returns before the bytes need be on disk, and WaitIdle blocks until the queue is empty, so
 * tests with their own writer wait before they look. The shared writer is also waited for by the
 * engine's read and list helpers and by the runtime's teardown. Errors reach the caller only
 * through the log and a failure count.
 */
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "tests/engine/files/TempFolder.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace {
namespace fs = std::filesystem;
using Engine::FileWriter;
using TestSupport::TempFolder;

std::string Read(const fs::path& path) {
  std::string bytes;
  EXPECT_TRUE(Engine::Files::ReadBytes(path, bytes)) << path;
  return bytes;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileWriter, ShortWriteAfterLongLeavesExactlyTheShortText) {
  TempFolder dir;
  FileWriter writer;
  writer.Write(dir / "record.text", std::string(10000, 'x'));
  // Waiting here puts the long text on disk first, so leftover bytes would show if the file were
  // overwritten in place.
  writer.WaitIdle();
  writer.Write(dir / "record.text", "short");
  writer.WaitIdle();
  EXPECT_EQ(Read(dir / "record.text"), "short");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"record.text"}) << "no temporary file left";
}

TEST(FileWriter, WritesOfEachPathLandInOrder) {
  TempFolder dir;
  FileWriter writer;
  for (int i = 0; i < 100; ++i) {
    writer.Write(dir / "a.text", "a" + std::to_string(i));
    // The last multiple of 3 below 100 is 99, so both files end with the number 99. The wait at 50
    // checks that the queue carries on after running empty.
    if (i % 3 == 0) writer.Write(dir / "b.text", "b" + std::to_string(i));
    if (i == 50) writer.WaitIdle();
  }
  writer.WaitIdle();
  EXPECT_EQ(Read(dir / "a.text"), "a99");
  EXPECT_EQ(Read(dir / "b.text"), "b99");
  EXPECT_EQ(writer.FailureCount(), 0u);
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.text", "b.text"}));
}

TEST(FileWriter, ReaderSeesTheOldFileOrTheNewNeverAPart) {
  TempFolder dir;
  const fs::path path = dir / "save.text";
  // The two texts differ in length and in each byte, so a cut or mixed read equals neither.
  const std::string first(1 << 20, 'a'), second(2 << 20, 'b');
  ASSERT_TRUE(Engine::Files::ReplaceFile(path, first));

  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0};
  std::thread reader([&] {
    while (!done) {
      std::string bytes;
      if (!Engine::Files::ReadBytes(path, bytes)) {
        // A failed read counts as torn too, because the file must exist at each moment of the
        // replacement.
        ++torn;
        continue;
      }
      if (bytes != first && bytes != second) ++torn;
      ++reads;
    }
  });
  FileWriter writer;
  for (int i = 0; i < 20; ++i) {
    writer.Write(path, i % 2 ? first : second);
    writer.WaitIdle();
  }
  // The flag must be set before the join, or the reader would never leave its loop. The count of
  // reads then makes sure that the reader really ran.
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
}

// Each read of a file waits for the shared writer's queued writes of it, however the path is
// spelt, and a listing for those below its folder: no read finds the bytes from before.
TEST(FileWriter, ReadsRightAfterASharedWriteSeeItsBytes) {
  TempFolder dir;
  FileWriter& writer = FileWriter::Shared();
  // At 4 MiB the write is likely still under way when the read after it begins.
  const std::string big(4 << 20, 'n');
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const fs::path folder = dir / ("slots" + std::to_string(round));
    ASSERT_TRUE(Engine::Files::CreateDirectories(folder));
    ASSERT_TRUE(Engine::Files::ReplaceFile(folder / "old.text", "old"));

    writer.Write(folder / "old.text", big);
    EXPECT_EQ(Read(folder / "old.text"), big);
    // The extra "." spells the same file differently, and the size must be the 5 bytes of "again",
    // not the 4 MiB from before.
    writer.Write(folder / "." / "old.text", "again");
    EXPECT_EQ(Engine::Files::SizeOf(folder / "old.text"), 5);

    writer.Write(folder / "new.text", big);
    std::vector<Engine::Files::DirectoryEntry> entries;
    ASSERT_TRUE(Engine::Files::ListDirectory(folder, entries));
    // The second file was only just queued, so the listing has to wait for it to count two.
    EXPECT_EQ(entries.size(), 2u);
    writer.Write(dir / ("first" + std::to_string(round) + ".text"), big);
    EXPECT_TRUE(Engine::Files::IsFile(dir / ("first" + std::to_string(round) + ".text")));
  }
  // The shared writer outlives this test, so its queue must be empty before the temporary folder
  // goes away.
  writer.WaitIdle();
}

// Limits the size of files this process may write, so a write fails half way like a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write return an error instead, so it has to be set before the limit is lowered.
    _oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &_old);
    rlimit limit = _old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in reverse order, so the signal stays ignored for as long as the low limit holds.
    setrlimit(RLIMIT_FSIZE, &_old);
    std::signal(SIGXFSZ, _oldHandler);
  }

 private:
  rlimit _old{};
  void (*_oldHandler)(int) = nullptr;
};

TEST(FileWriter, FailedWriteIsLoggedAndLeavesTheOldFile) {
  TempFolder dir;
  const fs::path path = dir / "settings.text";
  ASSERT_TRUE(Engine::Files::ReplaceFile(path, "old"));
  TestSupport::LogCapture log;
  FileWriter writer;
  {
    FileSizeLimit limit(4096);
    writer.Write(path, std::string(100000, 'n'));
    // The wait belongs inside the block: the limit must still hold when the background write runs,
    // and must be gone before the test goes on.
    writer.WaitIdle();
  }
  EXPECT_EQ(writer.FailureCount(), 1u);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, path.string()));
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"settings.text"}) << "temporary file removed";
}

TEST(FileWriter, MissingFolderIsLoggedWithThePath) {
  TempFolder dir;
  TestSupport::LogCapture log;
  FileWriter writer;
  // The writer does not create missing parent folders, so this counts as a failure.
  writer.Write(dir / "nowhere" / "x.text", "x");
  writer.WaitIdle();
  EXPECT_EQ(writer.FailureCount(), 1u);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, (dir / "nowhere" / "x.text").string()));
}

// Queues a large write from its destroy callback, the last moment at which a component can still
// ask for one.
class SavesOnDestroy : public Engine::Component {
 public:
  explicit SavesOnDestroy(fs::path path) : _path(std::move(path)) {}
  void OnDestroy() override { FileWriter::Shared().Write(_path, std::string(8 << 20, 's')); }

 private:
  fs::path _path;
};

// The object is never destroyed by hand, so its callback runs when the runtime goes out of scope.
// The size is then read through the standard library, which knows nothing of the queue; the full 8
// MiB can only be there if the teardown waited.
TEST(FileWriter, SharedWriterIsDrainedAtRuntimeTeardown) {
  TempFolder dir;
  {
    Engine::Runtime runtime;
    Engine::GameObject::Create("saver")->AddComponent<SavesOnDestroy>(dir / "last.text");
    FileWriter::Shared();  // under this runtime
    runtime.Tick();
  }
  // The runtime's teardown waited for the write queued by the destroy callback.
  EXPECT_EQ(fs::file_size(dir / "last.text"), 8u << 20);
}

}  // namespace
