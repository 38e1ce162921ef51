/*
 * Checks that the fixture database loads with its values typed and its entries, actors and texts
 * found, and that faulty databases are refused with a useful error. The refusal tests are tables
 * of small JSON texts: Wrap puts the part under test into an otherwise valid database, and
 * ExpectRefused parses each one and looks in the error for the source name and the place or nature
 * of the fault. One table covers faults in the database as a whole, such as links to nowhere and
 * duplicates; the other covers members of the wrong type or range.
 */
#include "engine/dialogue/DialogueDatabase.h"
#include "tests/engine/dialogue/DialogueFixture.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(DialogueDatabase, TheFixtureLoadsWithTypedInitialValues) {
  auto db = TestSupport::LoadStoryDatabase();
  const auto& initial = db.InitialValues();
  EXPECT_EQ(initial.Variables.at("IsDay"), LuaValue(true));
  // Equality cannot tell these apart, since LuaValue(3) equals LuaValue(3.0), so the stored kind
  // is asked for directly.
  EXPECT_TRUE(initial.Variables.at("DayCount").IsInteger());
  EXPECT_TRUE(initial.Variables.at("Mood").IsFloat());
  EXPECT_EQ(initial.Actors.at("Teyra").at("Ending"), LuaValue("Open"));
  EXPECT_EQ(initial.Items.at("Brain").at("Amount"), LuaValue(100));
  ASSERT_TRUE(db.FindActor("Teyra"));
  EXPECT_EQ(db.FindActor("Teyra")->Portrait, "Portrait_Teyra");
  EXPECT_TRUE(db.FindActor(1)->IsPlayer);
  // The first number is the conversation's id and the second the entry's id within it.
  const auto* entry = db.FindEntry(1, 3);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->Fields.at("Sequence"), LuaValue("Teyra_D1_A"));
  EXPECT_EQ(SelectLanguage(entry->MenuText, "TH"), "ไปกับเธอ");
  // There is no text for zh-hans, so the default text is chosen.
  EXPECT_EQ(SelectLanguage(entry->MenuText, "zh-hans"), "Go with her");
  EXPECT_EQ(db.TextTableEntry("Shop", "Money", "th"), "เงิน");
  // The database reports a missing text as no value; giving back the key instead is done by the
  // DialogueSystem's GetText.
  EXPECT_FALSE(db.TextTableEntry("Shop", "Gold", "th"));
}

// The text is a std::string, not a pointer, because many rows are built by Wrap, whose temporary
// result would not outlive the row.
struct RefusedCase {
  const char* name;
  std::string text;
  const char* named;  // the element the error must name
};

// The default actor list lets a case about conversations give only those, and a case about actors
// passes its own list with empty conversations. Either way the rest is valid, so the error can
// come only from the part under test.
std::string Wrap(const std::string& conversations, const std::string& actors = R"([{"id":1,"name":"Main","isPlayer":true}])") {
  return R"({"version":1,"actors":)" + actors + R"(,"conversations":)" + conversations + "}";
}

// Each case is refused with an error naming the file and what is wrong.
template <std::size_t N>
void ExpectRefused(const RefusedCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new string for each case keeps the message of one case from satisfying the checks of the
    // next.
    std::string error;
    EXPECT_FALSE(DialogueDatabase::Parse(c.text, "db.json", &error));
    // "db.json" is only the name handed to Parse along with the text, and no such file is needed.
    // The error must repeat it so that a fault can be traced to its source.
    EXPECT_NE(error.find("db.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(DialogueDatabase, IsRefusedWithAnErrorNamingTheFault) {
  // These rows are mostly well-formed members that do not fit together. A link without
  // conversationId is sought in its own conversation, so {"entryId":9} is reported as a missing
  // entry. An initial value of null is refused as the wrong type, while the next test has one left
  // out, which is reported as missing.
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
      {"null initial", R"({"version":1,"variables":[{"name":"Clip","initial":null}]})", "variables[0].initial: expected a flag"},
      {"field of a list", R"({"version":1,"items":[{"name":"Brain","fields":{"Amount":[1]}}]})", "items[0].fields.Amount: expected a flag"},
      {"bad priority", Wrap(R"([{"id":1,"title":"A","entries":[{"id":0,"links":[{"entryId":0,"priority":9}]}]}])"),
       "priority"},
  };
  ExpectRefused(cases);
}

// Each member read is type-checked; the error names its element path.
TEST(DialogueDatabase, AMemberOfTheWrongTypeOrRangeIsRefusedByItsPath) {
  const std::string entry = R"({"id":1,"title":"A","entries":[{"id":0,ENTRY}]})";
  auto withEntry = [&](const std::string& member) {
    std::string conversation = entry;
    // The 5 is the length of the placeholder ENTRY. The member "script":1 gives an entry
    // {"id":0,"script":1}, so its path starts with conversations[0].entries[0].
    conversation.replace(conversation.find("ENTRY"), 5, member);
    return Wrap("[" + conversation + "]");
  };
  // The large numbers sit just past a type's range, where a careless cast would hide the fault:
  // 4294967296 is 2^32 and would become 0 in 32 bits, and 18446744073709551615 is 2^64 - 1 and
  // would become -1 as a signed 64-bit value. Near misses are not converted either: 1.5 is no id,
  // 1 is no flag and "0" is no entry id. List positions in the paths count from 0.
  const RefusedCase cases[] = {
      {"root a list", "[1]", "expected an object"},
      {"version text", R"({"version":"1"})", "version: expected an integer"},
      {"version missing", R"({"actors":[]})", "version: is missing"},
      {"actors an object", R"({"version":1,"actors":{}})", "actors: expected a list"},
      {"actor a number", R"({"version":1,"actors":[3]})", "actors[0]: expected an object"},
      {"actor name a number", Wrap("[]", R"([{"id":1,"name":9223372036854775808}])"), "actors[0].name: expected a string"},
      {"actor id a float", Wrap("[]", R"([{"id":1.5,"name":"M"}])"), "actors[0].id: expected an integer"},
      {"actor id too big", Wrap("[]", R"([{"id":4294967296,"name":"M"}])"), "actors[0].id: 4294967296 is out of range"},
      {"isPlayer a number", Wrap("[]", R"([{"id":1,"name":"M","isPlayer":1}])"), "actors[0].isPlayer: expected true or false"},
      {"fields a list", R"({"version":1,"items":[{"name":"B","fields":[]}]})", "items[0].fields: expected an object"},
      {"field too big", R"({"version":1,"items":[{"name":"B","fields":{"N":18446744073709551615}}]})",
       "items[0].fields.N: 18446744073709551615 is out of range"},
      {"initial missing", R"({"version":1,"variables":[{"name":"V"}]})", "variables[0].initial: is missing"},
      {"text table a list", R"({"version":1,"textTables":{"Shop":[]}})", "textTables.Shop: expected an object"},
      {"text table text a number", R"({"version":1,"textTables":{"Shop":{"Money":{"th":1}}}})",
       "textTables.Shop.Money.th: expected a string"},
      {"entries missing", Wrap(R"([{"id":1,"title":"A"}])"), "conversations[0].entries: is missing"},
      {"entries an object", Wrap(R"([{"id":1,"title":"A","entries":{}}])"), "conversations[0].entries: expected a list"},
      {"title a flag", Wrap(R"([{"id":1,"title":true,"entries":[]}])"), "conversations[0].title: expected a string"},
      {"entry text a list", withEntry(R"("text":["Hi"])"), "conversations[0].entries[0].text: expected an object"},
      {"menu text a number", withEntry(R"("menuText":{"th":1e308})"), "conversations[0].entries[0].menuText.th: expected a string"},
      {"script a number", withEntry(R"("script":1)"), "conversations[0].entries[0].script: expected a string"},
      {"link entry text", withEntry(R"("links":[{"entryId":"0"}])"),
       "conversations[0].entries[0].links[0].entryId: expected an integer"},
      {"link priority out of range", withEntry(R"("links":[{"entryId":0,"priority":-1}])"),
       "conversations[0].entries[0].links[0].priority: a link priority"},
  };
  ExpectRefused(cases);
}

TEST(DialogueDatabase, AMissingFileIsNamed) {
  std::string error;
  // A file that cannot be opened is reported the same way as bad content, by a false result and a
  // filled error, here with the full path.
  EXPECT_FALSE(DialogueDatabase::LoadFile("/nonexistent/db.json", &error));
  EXPECT_NE(error.find("/nonexistent/db.json"), std::string::npos);
}

}  // namespace
