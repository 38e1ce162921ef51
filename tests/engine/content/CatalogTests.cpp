/*
 * Parses small catalogs written in the tests, then looks entries up or checks why a catalog is
 * refused. Lookups go by key or label, optionally narrowed by asset type, and are compared by
 * primary key in order. Refusals must arrive as ContentException, with a message naming the
 * catalog and the problem.
 */
#include "engine/content/Catalog.h"
#include "engine/content/Operation.h"

#include <gtest/gtest.h>

using namespace Engine::Content;
using nlohmann::json;

namespace {

TEST(Catalog, LocatesByKeyOrLabelAsAUnionInCatalogOrder) {
  auto catalog = Catalog::Parse(json::parse(R"({"entries": [
    {"key": "a", "type": "template", "path": "t/a.json", "labels": ["UI", "Menu"]},
    {"key": "b", "type": "data", "path": "d/b.json", "labels": ["Menu"]},
    {"key": "c", "type": "scene", "path": "s/c.json"}]})"),
                                "catalog.json");
  auto keys = [](const std::vector<ResourceLocation>& v) {
    std::vector<std::string> out;
    for (auto& l : v) out.push_back(l.PrimaryKey);
    return out;
  };
  EXPECT_EQ(keys(catalog.Locate({"Menu"}, std::nullopt)), (std::vector<std::string>{"a", "b"}));
  // The result follows the catalog, not the request: "c" is asked for first, yet "a", found by its
  // label UI, comes before it.
  EXPECT_EQ(keys(catalog.Locate({"c", "UI"}, std::nullopt)), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(keys(catalog.Locate({"Menu"}, AssetType::Data)), (std::vector<std::string>{"b"}));
  // LocateAll wants every name to match, so "b", which has Menu but not UI, drops out.
  EXPECT_EQ(keys(catalog.LocateAll({"Menu", "UI"}, std::nullopt)), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(catalog.Locate({"Nothing"}, std::nullopt).empty());
}

TEST(Catalog, RefusesBadCatalogsNamingTheProblem) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Some bundle rows also have a sha256 that is too short but expect the url or size message, so
  // those checks have to run before the digest's. A value of the wrong type is named by its place,
  // such as entries[0].key; later problems name the entry's key.
  const Case cases[] = {
      {R"({})", "needs an \"entries\" list"},
      {R"({"entries": [{"type": "data", "path": "a.json"}]})", "\"key\" is missing"},
      {R"({"entries": [{"key": "k", "type": "movie", "path": "a.json"}]})", "entry 'k': unknown type"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "../a.json"}]})", "the path '../a.json' leaves its folder"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "/etc/passwd"}]})", "leaves its folder"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "a/../../b.json"}]})", "leaves its folder"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "a.json", "bundle": "x"}]})", "unknown bundle 'x'"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "a.json"}, {"key": "k", "type": "data", "path": "b.json"}]})",
       "entry 'k' is listed twice"},
      {R"({"entries": [], "bundles": [{"name": "b", "url": "file:///etc", "size": 1, "sha256": "00"}]})",
       "only http and https"},
      {R"({"entries": [], "bundles": [{"name": "b", "url": "http://h/b.zip", "size": 1, "sha256": "00"}]})",
       "\"sha256\" must be 64 lower-case hex digits"},
      {R"({"entries": [{"key": 5, "type": "data", "path": "a.json"}]})", "entries[0].key: expected a string"},
      {R"({"entries": [{"key": "k", "type": "data", "path": "a.json", "labels": ["UI", 1]}]})",
       "entries[0].labels[1]: expected a string"},
      {R"({"entries": [], "bundles": {}})", "bundles: expected a list"},
      {R"({"entries": [], "bundles": [{"name": "b", "url": "http://h/b.zip", "size": -1, "sha256": "00"}]})",
       "bundles[0].size: -1 is out of range"},
      {R"({"entries": [], "bundles": [{"name": "b", "url": "http://h/b.zip", "size": 1.5, "sha256": "00"}]})",
       "bundles[0].size: expected an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Catalog::Parse(json::parse(c.text), "catalog.json");
      // Reached only if Parse returned. An exception of another type is not caught here and fails
      // the test too.
      ADD_FAILURE() << "accepted";
    } catch (const ContentException& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("catalog.json"), std::string::npos);
    }
  }
}

TEST(Catalog, UnparsableTextIsRefusedNamingTheFile) {
  // Empty text, text cut short, and a number too large for a double. The JSON library reports the
  // last as a range error, not a syntax error, and it must end in the same message.
  for (const char* text : {"", "{\"entries\": [", "{\"entries\": [1e999]}"}) {
    SCOPED_TRACE(text);
    try {
      Catalog::FromText(text, "catalog.json");
      ADD_FAILURE() << "accepted";
    } catch (const ContentException& e) {
      EXPECT_NE(std::string(e.what()).find("catalog.json: not valid JSON"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
