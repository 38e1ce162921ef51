/*
 * Reads JSON through cursors that know their path, and checks that good values arrive with their
 * types and that bad ones are refused with a message naming the element. A shared document holds a
 * well-formed object and one full of faults. Cursors are walked from the root by member and by
 * element, each step adding to the path that ends up in the error. The last tests cover parsing
 * itself and the conversion of library exceptions into the reader's own error.
 */
#include "engine/kernel/JsonRead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using Engine::Json::Cursor;
using Engine::Json::ReadError;
using nlohmann::json;

namespace {

// Turns a refusal into its message so that tests can compare text. A read that succeeds gives "(no
// error)", which matches none of the expected messages and so fails the test. Exceptions of
// another type are let through, and they fail the test too.
std::string ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const ReadError& e) {
    return e.what();
  }
  return "(no error)";
}

// The first object is good throughout and the second is wrong in one way per member. Its name,
// 9223372036854775808, is one more than the largest signed 64-bit integer.
const json kDocument = json::parse(R"({
  "objects": [
    {"name": "A", "layer": 3, "speed": 2.5, "on": true},
    {"name": 9223372036854775808, "layer": 40, "speed": "fast", "on": 1,
     "components": [{"type": 1}, {"type": false}], "big": 1e300, "neg": -1, "huge": 18446744073709551615}
  ]
})");

TEST(JsonRead, GoodValuesReadWithTheirTypes) {
  Cursor root(kDocument);
  Cursor objects = root.Member("objects");
  Cursor first = *objects.Elements().begin();
  EXPECT_EQ(first.String("name"), "A");
  EXPECT_EQ(first.Get<int>("layer"), 3);
  EXPECT_FLOAT_EQ(first.Get<float>("speed"), 2.5f);
  EXPECT_EQ(first.Get<double>("layer"), 3.0);  // an integer is a number
  EXPECT_TRUE(first.Bool("on"));
  // The fallback is used because the member is absent. The next test shows that a member present
  // with the wrong type is still an error.
  EXPECT_EQ(first.String("missing", "fallback"), "fallback");
  EXPECT_EQ(first.Get<int>("missing", 7), 7);
  EXPECT_FALSE(first.Find("missing").has_value());
  EXPECT_EQ(objects.Elements().size(), 2u);
}

TEST(JsonRead, ErrorsNameTheElementPathAndWhatWasExpected) {
  Cursor root(kDocument);
  Cursor objects = root.Member("objects");
  std::vector<Cursor> items;
  for (auto e : objects.Elements()) items.push_back(e);
  const Cursor& first = items[0];
  const Cursor& second = items[1];
  struct Case {
    const char* name;
    std::function<void()> read;
    const char* expected;
  };
  // Messages give the number as it was written. "huge" read as an 8-bit integer must not wrap to
  // -1, which would fit the range and hide the fault.
  const Case cases[] = {
      {"huge number as a name", [&] { second.String("name"); }, "objects[1].name: expected a string"},
      {"fallback does not hide a wrong type", [&] { second.String("name", "x"); }, "objects[1].name: expected a string"},
      {"number as a type",
       [&] {
         // Both types are wrong, but the loop stops at the first, so the path names components[0].
         Cursor components = second.Member("components");
         for (auto c : components.Elements()) c.String("type");
       },
       "objects[1].components[0].type: expected a string"},
      {"missing member", [&] { second.Member("id"); }, "objects[1].id: is missing"},
      {"text as a float", [&] { second.Get<float>("speed"); }, "objects[1].speed: expected a number"},
      {"integer as a bool", [&] { second.Bool("on"); }, "objects[1].on: expected true or false"},
      {"float out of a float's range", [&] { second.Get<float>("big"); }, "objects[1].big: expected a number that fits"},
      {"int out of range", [&] { second.Get<std::int8_t>("huge"); }, "objects[1].huge: 18446744073709551615 is out of range (-128 to 127)"},
      {"negative for unsigned", [&] { second.Get<unsigned>("neg"); }, "objects[1].neg: -1 is out of range (0 to"},
      {"explicit range", [&] { second.Member("layer").AsInt<int>(0, 31); }, "objects[1].layer: 40 is out of range (0 to 31)"},
      {"fraction as an integer", [&] { first.Get<int>("speed"); }, "objects[0].speed: expected an integer"},
      {"non-finite number (built, not parsed)",
       [&] {
         // JSON text has no way to write infinity, so the value is built directly. The label
         // "gain" takes the place of a path from a root.
         json infinite = std::numeric_limits<double>::infinity();
         Cursor(infinite, "gain").AsFloat<double>();
       },
       "gain: expected a finite number"},
      {"object as a list", [&] { second.Elements(); }, "objects[1]: expected a list"},
      {"list as an object", [&] { objects.Member("x"); }, "objects: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The read runs a second time only when the check fails, to show the message it gave.
    EXPECT_NE(ErrorOf(c.read).find(c.expected), std::string::npos) << ErrorOf(c.read);
  }
}

TEST(JsonRead, LabelledRootsStartThePathAndOddKeysStayOnOneLine) {
  // The odd key is 7 characters, one of them a line break, followed by 100 more: 107 in all. A
  // message under 100 characters therefore has to shorten it.
  json fields = {{"others", json::array({json::object(), 5})}, {std::string("bad\nkey") + std::string(100, 'k'), 1}};
  Cursor root(fields, "Game.Door");
  Cursor others = root.Member("others");
  EXPECT_EQ(ErrorOf([&] {
              for (auto e : others.Elements()) e.ExpectObject();
            }),
            "Game.Door.others[1]: expected an object");
  std::string error = ErrorOf([&] {
    // The library keeps the keys of this kind of object sorted, so the odd key comes before
    // "others" and its number is the first value refused.
    for (auto [key, value] : root.Members()) value.AsString();
  });
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_LT(error.size(), 100u) << error;
}

TEST(JsonRead, ParseNamesTheFileAndRefusesDeepNesting) {
  struct Case {
    std::string text;
    const char* expected;
  };
  // In turn: cut off, empty, a byte that is not valid UTF-8, a number too big for a double, and
  // one level more than the limit.
  const Case cases[] = {
      {"{\"a\": [1, 2", "scene.json: not valid JSON"},
      {"", "scene.json: not valid JSON"},
      {"{\"a\": \"\xff\"}", "scene.json: not valid JSON"},
      {"[1e999]", "scene.json: not valid JSON"},
      {std::string(Engine::Json::kMaxDepth + 1, '[') + std::string(Engine::Json::kMaxDepth + 1, ']'),
       "scene.json: nested deeper than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_NE(ErrorOf([&] { Engine::Json::Parse(c.text, "scene.json"); }).find(c.expected), std::string::npos);
  }
  // Brackets inside strings are text, and a byte-order mark is skipped.
  std::string nested = "\xEF\xBB\xBF{\"a\": \"" + std::string(500, '[') + "\"}";
  // All 500 brackets arrive as characters of the string; none of them counts as a level.
  EXPECT_EQ(Engine::Json::Parse(nested, "f")["a"].get<std::string>().size(), 500u);
  // Exactly the limit is accepted. Together with the row one level deeper, this fixes the limit
  // from both sides.
  std::string deepest = std::string(Engine::Json::kMaxDepth, '[') + std::string(Engine::Json::kMaxDepth, ']');
  EXPECT_TRUE(Engine::Json::Parse(deepest, "f").is_array());
}

TEST(JsonRead, CheckedTurnsALibraryExceptionIntoAReadError) {
  json number = 5;
  // Asking a number for a string makes the library throw its own type error. ErrorOf catches only
  // ReadError, so getting a message here proves the exception was converted, with the library's
  // text kept after the prefix.
  EXPECT_NE(ErrorOf([&] { Engine::Json::Checked([&] { return number.get<std::string>(); }); }).find("a value was read without its check: [json.exception.type_error.302] type must be string"),
            std::string::npos);
}

}  // namespace
