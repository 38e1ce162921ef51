/*
 * Exercises two free-space checkers and a component that requests a storage permission, inside a
 * live engine runtime. The fixture gives the runtime a temporary data folder, so the checkers and
 * the direct query they are compared with look at the same place, and removing that folder makes
 * the checkers fail. Captured log lines and a recording permission service show what happened on
 * the way.
 */
#include "content/storage/PermissionRequester.h"
#include "content/storage/StorageChecker.h"

#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Runtime.h"
#include "engine/storage/Permissions.h"
#include "engine/storage/StorageSpace.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

Engine::RuntimeOptions WithDataDir(const fs::path& dir) {
  Engine::RuntimeOptions options;
  options.Application.DataDir = dir;
  return options;
}

class StorageCheckTest : public ::testing::Test {
 protected:
  ~StorageCheckTest() override {
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }
  // Must stay above runtime, whose initializer reads it; the process id keeps parallel runs apart.
  fs::path _dir = fs::temp_directory_path() / ("halfday-storage-" + std::to_string(TestSupport::ThisProcessId()));
  Engine::Runtime runtime{WithDataDir(_dir)};
  TestSupport::LogCapture log;
};

TEST_F(StorageCheckTest, BothCheckersGiveTheFreeBytesOfTheDataFolder) {
  auto expected = Engine::QueryStorageSpace(_dir).AvailableBytes;
  ASSERT_GT(expected, 0);
  // Other processes write meanwhile; the unit (bytes, not blocks or megabytes) is the point.
  EXPECT_NEAR(static_cast<double>(Halfday::StorageChecker::GetAvailableStorage()), static_cast<double>(expected), 64e6);
  EXPECT_NEAR(static_cast<double>(Halfday::DownloadVideo::StorageChecker::GetAvailableStorage()),
              static_cast<double>(expected), 64e6);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(StorageCheckTest, FailedQueryGivesMinusOneAndOnlyTheOlderCheckerLogs) {
  fs::remove_all(_dir);
  // This checker goes first, while the log is still empty, so the single line found later can only
  // come from the other one.
  EXPECT_EQ(Halfday::DownloadVideo::StorageChecker::GetAvailableStorage(), -1);
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_EQ(Halfday::StorageChecker::GetAvailableStorage(), -1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
  EXPECT_TRUE(log.Lines()[0].text.starts_with("Android storage check failed: ")) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[0].text.find("No such file or directory"), std::string::npos);
}

class RecordingPermissions : public Engine::PermissionService {
 public:
  bool IsGranted(const std::string&) const override { return granted; }
  // Records the request without granting it, so three ticks with one entry show that the requester
  // asks once, not that it stopped because access arrived.
  void Request(const std::string& p) override { requests.push_back(p); }
  bool granted = false;
  std::vector<std::string> requests;
};

TEST_F(StorageCheckTest, PermissionIsAskedOnceWhenTheRequesterFirstRunsAndOnlyIfMissing) {
  RecordingPermissions permissions;
  Engine::SetPermissionService(&permissions);
  Halfday::RegisterStorageComponents();
  ASSERT_NE(Engine::ComponentRegistry::Global().Find("Halfday::PermissionRequester"), nullptr);

  auto object = Engine::GameObject::Create("Permissions");
  object->AddComponent<Halfday::PermissionRequester>();
  EXPECT_TRUE(permissions.requests.empty()) << "asked when it first runs, not when added";
  runtime.TickFrames(3);
  EXPECT_EQ(permissions.requests, std::vector<std::string>{"android.permission.READ_EXTERNAL_STORAGE"});

  permissions.granted = true;
  Engine::GameObject::Create("Again")->AddComponent<Halfday::PermissionRequester>();
  runtime.TickFrames(2);
  EXPECT_EQ(permissions.requests.size(), 1u);
  // The service was installed by the address of a local, so it is taken out before that local
  // dies.
  Engine::SetPermissionService(nullptr);
}

}  // namespace
