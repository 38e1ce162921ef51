/*
 * Holds two ways of reading JSON to the same behaviour: a cursor over a parsed document and a
 * cursor over a tape. Each text goes through both, using one templated probe that reads a fixed
 * set of members and writes what it found into a string. A refusal becomes a string as well, so a
 * single comparison covers values, error messages and element paths. Each case also names a part
 * of the expected outcome, so the two cannot pass by being wrong together.
 */
#include "engine/kernel/JsonTape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using Engine::Json::ReadError;

namespace {

// One reader for both cursors: whatever the document cursor reads or refuses, the tape
// cursor must read or refuse the same way, with the same element path.
template <typename C>
void ReadPoint(const C& c, std::string& out) {
  // A point must be an object, but either coordinate may be absent: {} adds nothing to the output.
  // The result always puts x before y, whatever their order in the text.
  c.ExpectObject();
  if (auto x = c.Find("x")) out += "x=" + std::to_string(x->template AsFloat<float>()) + ";";
  if (auto y = c.Find("y")) out += "y=" + std::to_string(y->template AsFloat<float>()) + ";";
}

// The members are looked up in the order of this code, not of the text, so both cursors give their
// output in the same order and meet the same fault first. Absent members are passed over, which
// lets a case contain only what it tests.
template <typename C>
std::string ReadProbe(const C& root) {
  std::string out;
  root.ExpectObject();
  if (auto m = root.Find("name")) out += "name=" + m->AsString() + ";";
  if (auto m = root.Find("on")) out += std::string("on=") + (m->AsBool() ? "1" : "0") + ";";
  if (auto m = root.Find("level")) out += "level=" + std::to_string(m->template AsInt<int>(0, 5)) + ";";
  if (auto m = root.Find("id")) out += "id=" + std::to_string(m->template AsInt<std::uint64_t>()) + ";";
  if (auto m = root.Find("offset")) out += "offset=" + std::to_string(m->template AsInt<std::int64_t>()) + ";";
  if (auto m = root.Find("point")) ReadPoint(*m, out);
  if (auto m = root.Find("points")) {
    // The size is written before the elements are visited, so a wrong count shows even if the
    // elements themselves read well.
    out += "points(" + std::to_string(m->ExpectArray().Size()) + ")";
    for (auto p : m->Elements()) ReadPoint(p, out);
  }
  if (auto m = root.Find("lists")) {
    for (auto list : m->Elements())
      for (auto value : list.Elements()) out += std::to_string(value.template AsFloat<double>()) + ",";
  }
  return out;
}

// Puts success and refusal into one string, with "error: " in front of a refusal. Other exceptions
// are not caught and fail the test.
template <typename Read>
std::string Outcome(Read&& read) {
  try {
    return read();
  } catch (const ReadError& e) {
    return std::string("error: ") + e.what();
  }
}

std::string ThroughDocument(const std::string& text) {
  return Outcome([&] {
    nlohmann::ordered_json document = Engine::Json::ParseOrdered(text, "t.json");
    // Checked turns an exception of the JSON library into a ReadError, so that Outcome can report
    // it as text.
    return Engine::Json::Checked([&] { return ReadProbe(Engine::Json::OrderedCursor(document)); });
  });
}

std::string ThroughTape(const std::string& text) {
  return Outcome([&] {
    // The whole text is parsed before the probe reads anything. That is why the case with a number
    // as its name and a stray comma at the end reports the syntax error and not the wrong type.
    Engine::Json::Tape tape = Engine::Json::Tape::Parse(text, "t.json");
    return ReadProbe(Engine::Json::TapeCursor(tape));
  });
}

TEST(JsonTape, ReadsAndRefusesAsTheDocumentCursorDoes) {
  // One level more than the 128 named in the expected message.
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* expected;  // a part of both outcomes
  };
  // For a repeated key the last value replaces the first and is not merged with it: {"x":1,"y":2}
  // followed by {"x":3} gives x=3 and no y. Integers are exact up to 18446744073709551615; one
  // more is read as a float and is therefore refused as an integer. 1.0 is refused too, although
  // it has no fractional part.
  const Case cases[] = {
      {"every kind", R"({"name":"a\"b","on":true,"level":5,"id":18446744073709551615,"offset":-9,
         "point":{"x":1.5,"y":-2},"points":[{"x":1},{"y":2e3},{}],"lists":[[1,2.5],[],[3]],"other":[{"z":null}]})",
       "name=a\"b;on=1;level=5;id=18446744073709551615;offset=-9;x=1.500000;y=-2.000000;points(3)x=1"},
      {"unknown members ignored", R"({"more":{"name":1},"name":"n","zzz":[1,{"a":[]}]})", "name=n;"},
      {"a repeated key reads its last value whole", R"({"point":{"x":1,"y":2},"name":"a","point":{"x":3}})",
       "name=a;x=3.000000;"},
      {"a bad first value of a repeated key is not read", R"({"level":"bad","level":2})", "level=2;"},
      {"byte-order mark", "\xEF\xBB\xBF{\"on\":false}", "on=0;"},
      {"wrong type deep in a list", R"({"points":[{"x":1},{"x":"2"}]})",
       "error: points[1].x: expected a number"},
      {"list of lists index", R"({"lists":[[1],[2,true]]})", "error: lists[1][1]: expected a number"},
      {"a fraction is not an integer", R"({"level":1.0})", "error: level: expected an integer"},
      {"out of range", R"({"level":6})", "error: level: 6 is out of range (0 to 5)"},
      {"negative unsigned", R"({"id":-1})", "error: id: -1 is out of range (0 to 18446744073709551615)"},
      {"unsigned past int64", R"({"offset":9223372036854775808})", "error: offset: 9223372036854775808 is out of range"},
      {"past uint64 is a float", R"({"id":18446744073709551616})", "error: id: expected an integer"},
      {"too big for a float", R"({"point":{"x":1e300}})", "error: point.x: expected a number that fits a float"},
      {"not a string", R"({"name":null})", "error: name: expected a string"},
      {"not a bool", R"({"on":1})", "error: on: expected true or false"},
      {"not a list", R"({"points":{}})", "error: points: expected a list"},
      {"not an object", R"([{"name":"a"}])", "error: expected an object"},
      {"a syntax error before the end wins over a type fault", R"({"name":5,"on":true,})",
       "error: t.json: not valid JSON: [json.exception.parse_error.101]"},
      {"trailing text", R"({"name":"a"} x)", "error: t.json: not valid JSON"},
      {"number overflow", R"({"point":{"x":1e400}})", "error: t.json: not valid JSON"},
      {"empty", "", "error: t.json: not valid JSON"},
      {"too deep", deep, "error: t.json: nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    const std::string document = ThroughDocument(c.text), tape = ThroughTape(c.text);
    // The full outcomes must be equal, so a difference outside the expected part, such as a
    // leftover y, is caught here.
    EXPECT_EQ(tape, document) << c.name;
    EXPECT_NE(tape.find(c.expected), std::string::npos) << c.name << ": " << tape;
  }
}

}  // namespace
