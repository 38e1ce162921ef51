/*
 * Loads built-in resources from a fixture folder by index name, and checks typed loading, caching,
 * refusal and unloading. Each test gets its own log, runtime and resource set, so the cache and
 * the error count start empty.
 */
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace Engine::Content;

namespace {

struct BuiltinResourcesTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  BuiltinResources resources{std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "content" / "resources"};
};

TEST_F(BuiltinResourcesTest, LoadsTemplatesDataAndFilesByIndexName) {
  auto fader = resources.Load<TemplateAsset>("ResourceFaderCanvas");
  ASSERT_TRUE(fader);
  EXPECT_EQ(fader->Name(), "ResourceFaderCanvas");
  EXPECT_EQ(fader->Root()->Children().size(), 1u);
  auto loader = resources.Load<DataAsset>("Loaders/UILoader");
  ASSERT_TRUE(loader);
  EXPECT_EQ(loader->Name(), "UILoader");
  EXPECT_EQ(loader->Data()["Key"], "UI");
  EXPECT_TRUE(resources.Load<BinaryAsset>("Icon"));
  EXPECT_EQ(resources.Load("ResourceFaderCanvas"), fader);  // cached
}

TEST_F(BuiltinResourcesTest, NamesOutsideTheIndexAreRefusedNeverOpened) {
  // "Loaders/../ResourceFaderCanvas" would lead to a listed resource if it were resolved as a
  // path. It is refused because names are matched as they stand. Each of the six names logs one
  // error.
  for (const char* name : {"../content/assets/content/catalog", "/etc/passwd", "Loaders/../ResourceFaderCanvas",
                           "ResourceFaderCanvas.json", "", "Missing"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resources.Load(name), nullptr);
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 6);
}

TEST_F(BuiltinResourcesTest, UnloadUnusedDropsOnlyWhatNothingHolds) {
  auto held = resources.Load("ResourceFaderCanvas");
  resources.Load("Loaders/UILoader");
  // The loader's result was not kept, so it alone is dropped; held keeps the canvas loaded until
  // the reset below.
  EXPECT_EQ(resources.UnloadUnusedAssets(), 1);
  EXPECT_EQ(resources.Load("ResourceFaderCanvas"), held);
  held.reset();
  EXPECT_EQ(resources.UnloadUnusedAssets(), 1);
}

}  // namespace
