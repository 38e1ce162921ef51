// Setting one field of one component in a hand-laid scene file: every other byte stays, the
// field is replaced where it stands or added, and a file that does not name the component once
// is refused with the file, the component and the field.
#include "tools/halfday-content/SceneFieldEdit.h"

#include <gtest/gtest.h>

using Tools::Content::SetComponentField;

namespace {

const std::string kScene =
    R"({"objects": [{"name": "A", "components": [{"type": "X::Plain"}, {"type": "X::Empty", "fields": {}}, )"
    R"({"type": "X::Full", "fields": {"a": [1, {"b": "}]"}], "slots": [["s", 1]], "z": "\"q\""}}]}]})"
    "\n";

}  // namespace

TEST(SceneFieldEdit, ReplacesOrAddsOnlyTheField) {
  struct Case {
    const char* type;
    const char* field;
    nlohmann::ordered_json value;
    std::string before, after;  // the part of the file that changes
  } cases[] = {
      {"X::Full", "slots", nlohmann::ordered_json::array({nlohmann::ordered_json::array({"t", 2})}),
       R"("slots": [["s", 1]])", R"("slots": [["t", 2]])"},
      {"X::Full", "new", 3, R"("z": "\"q\""})", R"("z": "\"q\"", "new": 3})"},
      {"X::Empty", "list", nlohmann::ordered_json::array({"0", "1"}), R"("fields": {})",
       R"("fields": {"list": ["0", "1"]})"},
      {"X::Plain", "ActorDictionary", nlohmann::ordered_json::array({nlohmann::ordered_json::array({2, "Teyra"})}),
       R"({"type": "X::Plain"})", R"({"type": "X::Plain", "fields": {"ActorDictionary": [[2, "Teyra"]]}})"},
  };
  for (const auto& c : cases) {
    std::string expected = kScene;
    expected.replace(expected.find(c.before), c.before.size(), c.after);
    EXPECT_EQ(SetComponentField(kScene, "scene.json", c.type, c.field, c.value), expected) << c.type << " " << c.field;
  }
}

TEST(SceneFieldEdit, SettingTheSameValueAgainChangesNothing) {
  auto once = SetComponentField(kScene, "scene.json", "X::Plain", "f", nlohmann::ordered_json::array({1, 2}));
  EXPECT_EQ(SetComponentField(once, "scene.json", "X::Plain", "f", nlohmann::ordered_json::array({1, 2})), once);
}

TEST(SceneFieldEdit, RefusesAFileWithoutTheComponentOnce) {
  const std::string twice = R"({"objects": [{"components": [{"type": "X::A"}, {"type": "X::A"}]}]})";
  const std::string broken = R"({"objects": [{"components": [{"type": "X::A", "fields": {"a": [1, }]}]})";
  struct Case {
    std::string text;
    const char* type;
    const char* says;
  } cases[] = {
      {kScene, "X::Missing", "no such component"},
      {twice, "X::A", "more than one"},
      {broken, "X::A", "scene.json: component X::A, field b"},
  };
  for (const auto& c : cases) {
    try {
      SetComponentField(c.text, "scene.json", c.type, "b", 1);
      ADD_FAILURE() << c.type << ": not refused";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
