/*
 * Compares the free-space query with what statvfs reports for the same folder, checks its result
 * for a folder that does not exist, and swaps the service behind Engine::Permissions().
 */
#include "engine/storage/Permissions.h"
#include "engine/storage/StorageSpace.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace {

TEST(StorageSpace, IsBlockSizeTimesAvailableBlocksOfTheFolder) {
  auto folder = std::filesystem::temp_directory_path();
  auto space = Engine::QueryStorageSpace(folder);
  ASSERT_TRUE(space.Ok()) << space.Error;
  struct statvfs info {};
  ASSERT_EQ(::statvfs(folder.c_str(), &info), 0);
  // Free space moves while the test runs; a block-size multiple within a margin is enough.
  const auto expected = static_cast<std::int64_t>(info.f_frsize) * static_cast<std::int64_t>(info.f_bavail);
  EXPECT_EQ(space.AvailableBytes % static_cast<std::int64_t>(info.f_frsize), 0);
  EXPECT_NEAR(static_cast<double>(space.AvailableBytes), static_cast<double>(expected), 256.0 * 1024 * 1024);
  EXPECT_TRUE(space.Error.empty());
}

TEST(StorageSpace, MissingFolderFailsWithTheReason) {
  auto space = Engine::QueryStorageSpace("/no/such/folder/anywhere");
  EXPECT_FALSE(space.Ok());
  // Zero would be a real answer for a full disk, so failure has its own value.
  EXPECT_EQ(space.AvailableBytes, -1);
  EXPECT_NE(space.Error.find("No such file or directory"), std::string::npos) << space.Error;
}

// Refuses each permission and records the requests, which shows that calls reach the installed
// object and not the default.
class RefusingPermissions : public Engine::PermissionService {
 public:
  bool IsGranted(const std::string&) const override { return false; }
  void Request(const std::string& p) override { requested.push_back(p); }
  std::vector<std::string> requested;
};

TEST(Permissions, DesktopGrantsEverythingAndAServiceCanBeInstalled) {
  EXPECT_TRUE(Engine::Permissions().IsGranted("android.permission.READ_EXTERNAL_STORAGE"));
  RefusingPermissions refusing;
  Engine::SetPermissionService(&refusing);
  EXPECT_FALSE(Engine::Permissions().IsGranted("x"));
  Engine::Permissions().Request("x");
  EXPECT_EQ(refusing.requested, std::vector<std::string>{"x"});
  // The installed service is a local object reached through a raw pointer, so it must be taken out
  // before the test returns; null brings back the default that grants.
  Engine::SetPermissionService(nullptr);
  EXPECT_TRUE(Engine::Permissions().IsGranted("x"));
}

}  // namespace
