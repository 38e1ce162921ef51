/*
 * Checks how a record that describes its own fields is written as JSON and read back. One record
 * type, Sample, has a field of each kind under test, and the tests pass it through ToJson,
 * FromJson or both. FromJson gives a result that tests true or false and carries an error text and
 * a list of warnings. The cases separate what is tolerated (absent, unknown or differently cased
 * members, enumeration values out of range) from what fails the read and leaves the record as it
 * was.
 */
#include "engine/json/JsonRecord.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The values run from 0 without gaps, and DescribeFields passes their count, 3, to AddEnum. A new
// value needs that count raised, or it would be read as out of range.
enum class Tone : int { Low = 0, Mid = 1, High = 2 };

// Being optional, the field can tell an absent id, written as null, from an empty one, written as
// "". It sits in a base to show that a derived record can list inherited fields.
struct BaseRecord {
  std::optional<std::string> configId;
};

struct Sample : BaseRecord {
  float Volume = 0;
  int Count = 0;
  bool Enabled = false;
  std::string Name;
  Tone Pitch = Tone::Low;
  std::vector<std::string> Names;
  std::map<std::string, std::string> Labels;

  // Members are written in the order they are added here, which the exact text in the first test
  // relies on. For Pitch, 3 is the number of values, so 0 to 2 are accepted, and Mid is taken for
  // other integers.
  static void DescribeFields(Engine::Json::RecordFields<Sample>& f) {
    f.Add("configId", &BaseRecord::configId)
        .Add("Volume", &Sample::Volume)
        .Add("Count", &Sample::Count)
        .Add("Enabled", &Sample::Enabled)
        .Add("Name", &Sample::Name)
        .AddEnum("Pitch", &Sample::Pitch, 3, Tone::Mid)
        .Add("Names", &Sample::Names)
        .Add("Labels", &Sample::Labels);
  }
};

TEST(JsonRecord, WritesCompactMembersByFieldName) {
  Sample s;
  // Must come out as 0.8. Widened to a double first, it would print as 0.800000011920929.
  s.Volume = 0.8f;
  s.Count = -3;
  s.Enabled = true;
  s.Name = "ä";
  s.Pitch = Tone::High;
  s.Names = {"a", "b"};
  s.Labels = {{"k", "v"}};
  EXPECT_EQ(Engine::Json::ToJson(s),
            R"({"configId":null,"Volume":0.8,"Count":-3,"Enabled":true,"Name":"ä","Pitch":2,)"
            R"("Names":["a","b"],"Labels":{"k":"v"}})");
  s.configId = "";
  EXPECT_NE(Engine::Json::ToJson(s).find(R"("configId":"")"), std::string::npos);
}

TEST(JsonRecord, RoundTripsEveryFieldType) {
  Sample s;
  s.configId = "aaaa";
  s.Volume = 0.1f;
  // The largest 32-bit int, next to a float with no exact binary form above, text that needs
  // escaping below, and empty strings inside the list and the map.
  s.Count = 2147483647;
  s.Enabled = true;
  s.Name = "line\n\"quoted\"";
  s.Pitch = Tone::Mid;
  s.Names = {"x", "", "z"};
  s.Labels = {{"Teyra", "1"}, {"Daska", ""}};
  Sample back;
  ASSERT_TRUE(Engine::Json::FromJson(Engine::Json::ToJson(s), back));
  EXPECT_EQ(back.configId, s.configId);
  // Compared exactly, not nearly: the text written has to give back the same float.
  EXPECT_EQ(back.Volume, s.Volume);
  EXPECT_EQ(back.Count, s.Count);
  EXPECT_EQ(back.Enabled, s.Enabled);
  EXPECT_EQ(back.Name, s.Name);
  EXPECT_EQ(back.Pitch, s.Pitch);
  EXPECT_EQ(back.Names, s.Names);
  EXPECT_EQ(back.Labels, s.Labels);
}

TEST(JsonRecord, AbsentMembersKeepConstructorValuesAndUnknownOnesAreIgnored) {
  Sample s;
  s.Volume = 1;  // an earlier value in out must not leak into the read
  s.Name = "old";
  // Extra is skipped with everything nested in it, and "enabled" finds Enabled although the case
  // differs.
  auto r = Engine::Json::FromJson(R"({"Count":4,"Extra":{"deep":[1,2]},"enabled":true})", s);
  ASSERT_TRUE(r) << r.Error;
  EXPECT_EQ(s.Count, 4);
  EXPECT_EQ(s.Volume, 0.0f);
  EXPECT_EQ(s.Name, "");
  EXPECT_FALSE(s.configId.has_value());
  EXPECT_TRUE(s.Enabled) << "member names match case-insensitively when no exact one exists";
}

TEST(JsonRecord, ExactNameWinsOverCaseInsensitiveMatch) {
  Sample s;
  // The inexact name comes first on purpose: a reader that took the first match regardless of case
  // would give 1.
  ASSERT_TRUE(Engine::Json::FromJson(R"({"count":1,"Count":2})", s));
  EXPECT_EQ(s.Count, 2);
}

TEST(JsonRecord, IntegersReadAsFloatsAndNullTextAsEmpty) {
  Sample s;
  ASSERT_TRUE(Engine::Json::FromJson(R"({"Volume":1,"Name":null,"configId":null})", s));
  EXPECT_EQ(s.Volume, 1.0f);
  EXPECT_EQ(s.Name, "");
  EXPECT_FALSE(s.configId.has_value());
}

TEST(JsonRecord, UnreadableDocumentsFailAndLeaveTheRecordUnchanged) {
  struct Case {
    const char* text;
    const char* errorPart;
  };
  // Number limits fail at different points. 1e999 is too big for a double and is refused as JSON,
  // while 1e300 parses but does not fit a float, whose largest value is about 3.4e38.
  // 18446744073709551615 must be reported as written, not wrapped to -1.
  const Case cases[] = {
      {"", "empty"},
      {"null", "null"},
      {"[1,2]", "not a JSON object"},
      {R"({"Count":4)", "not valid JSON"},          // truncated
      {R"({"Count":"4"})", "Count"},                // wrong type
      {R"({"Count":1.5})", "Count"},                // a fraction is not an integer
      {R"({"Count":99999999999})", "out of range"},  // does not fit an int
      {R"({"Enabled":1})", "Enabled"},
      {R"({"Names":"a"})", "Names"},
      {R"({"Names":[1]})", "Names"},
      {R"({"Labels":{"k":1}})", "Labels"},
      {R"({"Pitch":"High"})", "Pitch"},
      {"\x01\x02garbage", "not valid JSON"},
      {R"({"Volume":1e300})", "Volume: expected a number that fits a float"},
      {R"({"Count":18446744073709551615})", "Count: 18446744073709551615 is out of range"},
      {R"({"Names":["a",2]})", "Names[1]: expected a string"},
      {R"({"Labels":{"k":"v","n":null}})", "Labels.n: expected a string"},
      {R"({"Count":1e999})", "not valid JSON"},
  };
  for (const Case& c : cases) {
    Sample s;
    // A value that is not the default, so that a failed read which reset the record would show as
    // well as one that filled it in part.
    s.Count = 7;
    auto r = Engine::Json::FromJson(c.text, s);
    EXPECT_FALSE(r) << c.text;
    EXPECT_NE(r.Error.find(c.errorPart), std::string::npos) << c.text << " -> " << r.Error;
    EXPECT_EQ(s.Count, 7) << c.text;
  }
}

TEST(JsonRecord, OutOfRangeEnumerationTakesItsFallbackWithAWarning) {
  // The third number is the largest unsigned 64-bit value, which would turn into -1 if narrowed
  // before the range check. A number out of range is only warned about, whereas text in the same
  // place, as in the table above, fails the read.
  for (const char* text : {R"({"Pitch":9,"Count":1})", R"({"Pitch":-1,"Count":1})",
                           R"({"Pitch":18446744073709551615,"Count":1})"}) {
    Sample s;
    auto r = Engine::Json::FromJson(text, s);
    ASSERT_TRUE(r) << text << ": " << r.Error;
    // The fallback differs from Low, the field's initial value, so this shows that it was assigned
    // and the field not merely left alone.
    EXPECT_EQ(s.Pitch, Tone::Mid) << text;
    EXPECT_EQ(s.Count, 1) << "the rest of the record still reads";
    ASSERT_EQ(r.Warnings.size(), 1u);
    EXPECT_NE(r.Warnings[0].find("Pitch"), std::string::npos);
  }
  Sample s;
  auto r = Engine::Json::FromJson(R"({"Pitch":2})", s);
  EXPECT_TRUE(r.Warnings.empty());
  EXPECT_EQ(s.Pitch, Tone::High);
}

TEST(JsonRecord, ToleratesAByteOrderMarkAndWritesNone) {
  Sample s;
  ASSERT_TRUE(Engine::Json::FromJson("\xEF\xBB\xBF{\"Count\":3}", s));
  EXPECT_EQ(s.Count, 3);
  // Passes only if the very first character is the brace, so nothing stands before it.
  EXPECT_NE(Engine::Json::ToJson(s).rfind("{", 0), std::string::npos);
}

TEST(JsonRecord, InvalidUtf8InATextIsReplacedNotThrown) {
  Sample s;
  // The byte 0xFF cannot occur in valid UTF-8. The name is not compared after the round trip,
  // since the replacement changes it.
  s.Name = "bad\xFF";
  std::string text;
  EXPECT_NO_THROW(text = Engine::Json::ToJson(s));
  Sample back;
  EXPECT_TRUE(Engine::Json::FromJson(text, back));
}

}  // namespace
