// The key-to-path loader manager over the bundle manager and a real content system, and the
// cloud key's Base64 fields (made-up values only).
#include "content/bundles/AddressableManager.h"
#include "content/keyloader/AssetLoaderLabels.h"
#include "content/keyloader/AssetLoaderManager.h"
#include "content/keyloader/CloudKey.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace Engine;
using namespace Engine::Content;
using Halfday::AssetLoaderManager;
using Halfday::CloudKey;

namespace {

// Builds a small asset folder with a catalog of three templates, Ui/A to Ui/C, and records what
// the manager reports while loading. The lists and the counter run on through a test, so a second
// load adds to what the first one left.
class KeyLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("halfday-keyloader-" + std::to_string(TestSupport::ThisProcessId()));
    fs::remove_all(root);
    fs::create_directories(root / "templates");
    nlohmann::json entries = nlohmann::json::array();
    // Each name gives a template file and a catalog entry pointing at it. Ui/Missing is left out
    // on purpose by a later test.
    for (const char* name : {"A", "B", "C"}) {
      std::ofstream(root / "templates" / (std::string(name) + ".json"))
          << nlohmann::json{{"objects", {{{"name", name}}}}}.dump();
      entries.push_back({{"key", std::string("Ui/") + name},
                         {"type", "template"},
                         {"path", std::string("templates/") + name + ".json"}});
    }
    std::ofstream(root / "catalog.json") << nlohmann::json{{"entries", entries}}.dump();
    RuntimeOptions options;
    options.Application.DataDir = root / "data";
    options.Application.AssetsDir = root;
    runtime = std::make_unique<Runtime>(options);
    ContentOptions contentOptions;
    contentOptions.CatalogFile = root / "catalog.json";
    content = std::make_unique<ContentSystem>(contentOptions);
    auto init = content->Initialize();
    // Loading moves on only with ticks, so the wait has to tick as well.
    TestSupport::WaitUntil([&] {
      runtime->Tick();
      return init.IsDone();
    });
    loader = AssetLoaderManager::Instance();
    runtime->Tick();
    percents.clear();
    names.clear();
    // The events are static, so their ids are kept in this order for TearDown, which removes them
    // by index.
    ids = {AssetLoaderManager::OnLoadProgress.Add([this](float p) { percents.push_back(p); }),
           AssetLoaderManager::OnLoadAssetName.Add([this](const std::string& n) { names.push_back(n); }),
           AssetLoaderManager::OnLoadComplete.Add([this] { ++completes; })};
  }
  void TearDown() override {
    // The handlers capture this fixture and would be called on a dead object by the next test's
    // load.
    AssetLoaderManager::OnLoadProgress.Remove(ids[0]);
    AssetLoaderManager::OnLoadAssetName.Remove(ids[1]);
    AssetLoaderManager::OnLoadComplete.Remove(ids[2]);
    loader.reset();
    runtime->Shutdown();
    content.reset();
    runtime.reset();
    fs::remove_all(root);
  }
  bool RunLoad() {
    loader->Load();
    return TestSupport::WaitUntil([&] {
      runtime->Tick();
      // Asks for the current load on each look, after Load has started it.
      return loader->CurrentLoad().IsDone();
    });
  }

  fs::path root;
  TestSupport::LogCapture log;
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  Ref<AssetLoaderManager> loader;
  std::vector<float> percents;
  std::vector<std::string> names;
  int completes = 0;
  std::vector<int> ids;
};

TEST_F(KeyLoaderTest, ATableLoadsInOrderWithPercentsAndTheFirstKeyWins) {
  loader->AddAsset("first", "Ui/A");
  loader->AddAsset("second", "Ui/B");
  loader->AddAsset("first", "Ui/C");  // the first path of a key stays
  loader->AddAsset("third", "Ui/C");
  ASSERT_TRUE(RunLoad());
  // Ui/C appears once, for "third"; the second path given for "first" was ignored and not queued.
  EXPECT_EQ(names, (std::vector<std::string>{"Ui/A", "Ui/B", "Ui/C"}));
  // Each entry counts the same whatever its size: after entry i of 3 the value is i * 100 / 3.
  EXPECT_EQ(percents, (std::vector<float>{100.0f / 3, 200.0f / 3, 100.0f}));
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(loader->GetAssetLength(), 3);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "asset : firstpercent33.333332"));
  Ref<Asset> found;
  EXPECT_TRUE(loader->TryGetObject("first", found));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, AssetLoaderManager::Get<Asset>("first"));

  // A second load keeps what each key had.
  std::vector<std::pair<std::string, std::string>> table{{"first", "Ui/B"}};
  loader->AddAsset(table);
  // The manager takes the entries out of the caller's table, so the vector cannot be handed over a
  // second time.
  EXPECT_TRUE(table.empty());
  // The first load used up its own entries, so only the new one is waiting.
  EXPECT_EQ(loader->AssetPaths(), (std::vector<std::pair<std::string, std::string>>{{"first", "Ui/B"}}));
  ASSERT_TRUE(RunLoad());
  // "first" now points at Ui/B in the table but keeps the object loaded from Ui/A, so references
  // already handed out stay valid.
  EXPECT_EQ(AssetLoaderManager::Get<Asset>("first"), found);
}

TEST_F(KeyLoaderTest, AnEmptyTableCompletesAtOnceAndAFailedLoadStopsTheWalk) {
  // With no entries there is no percentage to report, yet completion still fires, so a caller
  // waiting for it is not stuck.
  ASSERT_TRUE(RunLoad());
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(percents.empty());

  loader->AddAsset("a", "Ui/A");
  loader->AddAsset("gone", "Ui/Missing");
  loader->AddAsset("c", "Ui/C");
  ASSERT_TRUE(RunLoad());
  // Still the 1 from the empty load: a walk that fails does not report completion.
  EXPECT_EQ(completes, 1);
  // Only "a" got through. "gone" stopped the walk, so "c" was not tried.
  EXPECT_EQ(percents.size(), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'gone' (Ui/Missing)"));
  // Starts out non-null, so the check below proves that a failed lookup clears the caller's
  // reference instead of leaving an old object in it.
  Ref<Asset> none = std::make_shared<Asset>("x", AssetType::Data);
  EXPECT_FALSE(loader->TryGetObject("c", none));
  EXPECT_EQ(none, nullptr);

  loader->ClearData();
  EXPECT_EQ(loader->GetAssetLength(), 0);
  EXPECT_TRUE(loader->AssetPaths().empty());
}

TEST_F(KeyLoaderTest, NamedValuesComeBackOnlyAsTheirOwnType) {
  AssetLoaderManager::Add<int>("count", 3);
  AssetLoaderManager::Add<int>("count", 4);  // the first value stays
  EXPECT_EQ(AssetLoaderManager::GetReference<int>("count"), 3);
  // A name stored as another type gives a default value, the same answer as a name that is absent,
  // so a caller cannot tell the two apart.
  EXPECT_EQ(AssetLoaderManager::GetReference<std::string>("count"), "");
  EXPECT_EQ(AssetLoaderManager::GetReference<int>("absent"), 0);
  EXPECT_EQ(Halfday::PatchAssetLoader().Labels, std::vector<std::string>{"Patch"});
  EXPECT_EQ(Halfday::BrimtideAssetLoader().Labels, std::vector<std::string>{"Structure"});
}

TEST(CloudKeyTest, Base64FieldsDecodeAndAnythingElseFailsWithoutQuotingIt) {
  struct Case {
    const char* text;
    const char* decoded;  // nullptr: refused
  };
  // Two characters carry 12 bits, enough for one byte: Q is 16, so "QQ==" gives 010000 010000,
  // whose first 8 bits are 65, the letter A. One character carries 6 bits and cannot fill a byte,
  // so "Q===" is refused. A line break between groups is skipped, while padding followed by more
  // text is an error.
  for (Case c : {Case{"bWFkZS11cC1idWNrZXQ=", "made-up-bucket"}, Case{"", ""}, Case{"QQ==", "A"}, Case{"QUI=", "AB"},
                 Case{"QUJD", "ABC"}, Case{"QUJD\nREVG", "ABCDEF"}, Case{"not base64!", nullptr}, Case{"QQ=", nullptr},
                 Case{"Q===", nullptr}, Case{"QQ==QUJD", nullptr}, Case{"/w==", nullptr}}) {
    SCOPED_TRACE(c.text);
    if (c.decoded) {
      EXPECT_EQ(CloudKey::Decrypt(c.text), c.decoded);
      continue;
    }
    try {
      CloudKey::Decrypt(c.text);
      // Reached only when Decrypt returned instead of throwing.
      ADD_FAILURE() << "accepted";
    } catch (const Halfday::CloudKeyFormatError& e) {
      // The text may be a real key in use, so the message must not carry it into a log.
      EXPECT_EQ(std::string(e.what()).find(c.text), std::string::npos);
    }
  }
  CloudKey key;
  // The fields are stored encoded and the accessors give the decoded text; one that the JSON
  // leaves out reads as empty and does not throw.
  Engine::Json::FromJson(R"({"m_BucketName": "dGVzdC1idWNrZXQ=", "m_AwsAccessKey": "VEVTVEtFWQ=="})", key);
  EXPECT_EQ(key.BucketName(), "test-bucket");
  EXPECT_EQ(key.AWSAccessKey(), "TESTKEY");
  EXPECT_EQ(key.AWSSecretKey(), "");
}

}  // namespace
