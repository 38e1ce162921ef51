#include "engine/dialogue/DialogueDatabase.h"
#include "tests/engine/dialogue/DialogueFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(DialogueDatabase, TheFixtureLoadsWithTypedInitialValues) {
  auto db = TestSupport::LoadStoryDatabase();
  const auto& initial = db.InitialValues();
  EXPECT_EQ(initial.Variables.at("IsDay"), LuaValue(true));
  EXPECT_TRUE(initial.Variables.at("DayCount").IsInteger());
  EXPECT_TRUE(initial.Variables.at("Mood").IsFloat());
  EXPECT_EQ(initial.Actors.at("Teyra").at("Ending"), LuaValue("Open"));
  EXPECT_EQ(initial.Items.at("Brain").at("Amount"), LuaValue(100));
  ASSERT_TRUE(db.FindActor("Teyra"));
  EXPECT_EQ(db.FindActor("Teyra")->Portrait, "Portrait_Teyra");
  EXPECT_TRUE(db.FindActor(1)->IsPlayer);
  const auto* entry = db.FindEntry(1, 3);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Fields.at("Sequence"), LuaValue("Teyra_D1_A"));
  EXPECT_EQ(SelectLanguage(entry->MenuText, "TH"), "ไปกับเธอ");
  EXPECT_EQ(SelectLanguage(entry->MenuText, "zh-hans"), "Go with her");
  EXPECT_EQ(db.TextTableEntry("Shop", "Money", "th"), "เงิน");
  EXPECT_FALSE(db.TextTableEntry("Shop", "Gold", "th"));
}

struct RefusedCase {
  const char* name;
  std::string text;
  const char* named;  // the element the error must name
};

std::string Wrap(const std::string& conversations, const std::string& actors = R"([{"id":1,"name":"Main","isPlayer":true}])") {
  return R"({"version":1,"actors":)" + actors + R"(,"conversations":)" + conversations + "}";
}

TEST(DialogueDatabase, IsRefusedWithAnErrorNamingTheFault) {
  const RefusedCase cases[] = {
      {"not json", "{\"version\": 1,", "does not parse"},
      {"wrong version", R"({"version":2})", "version"},
      {"missing link target", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0,"links":[{"entryId":9}]}]}])"),
       "missing entry 9"},
      {"missing link conversation",
       Wrap(R"([{"id":1,"title":"A","entries":[{"id":0,"links":[{"conversationId":4,"entryId":0}]}]}])"),
       "conversation 4"},
      {"missing actor", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0,"actorId":7}]}])"), "missing actor 7"},
      {"no root entry", Wrap(R"([{"id":1,"title":"A","entries":[{"id":1}]}])"), "conversation \"A\" has no root"},
      {"duplicate entry", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0},{"id":0}]}])"), "entry id 0"},
      {"duplicate title", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0}]},{"id":2,"title":"A","entries":[{"id":0}]}])"),
       "conversation \"A\" is defined twice"},
      {"duplicate actor", Wrap("[]", R"([{"id":1,"name":"Main"},{"id":2,"name":"Main"}])"), "actor \"Main\""},
      {"null initial", R"({"version":1,"variables":[{"name":"Clip","initial":null}]})", "variable \"Clip\""},
      {"field of a list", R"({"version":1,"items":[{"name":"Brain","fields":{"Amount":[1]}}]})", "item \"Brain\""},
      {"bad priority", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0,"links":[{"entryId":0,"priority":9}]}]}])"),
       "priority"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(DialogueDatabase::Parse(c.text, "db.json", &error));
    EXPECT_NE(error.find("db.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(DialogueDatabase, AMissingFileIsNamed) {
  std::string error;
  EXPECT_FALSE(DialogueDatabase::LoadFile("/nonexistent/db.json", &error));
  EXPECT_NE(error.find("/nonexistent/db.json"), std::string::npos);
}

}  // namespace
