/*
 * Writes small JSON scenes and templates to a temporary folder and loads them through a real
 * runtime, then checks the objects, fields and references that result or the errors logged. The
 * fixture registers the component types before loading, because files refer to them by name, and
 * points the probes' default journal at its own. A table of broken files shows that a refused load
 * leaves the current scene as it was. The remaining tests cover scene names and copying objects
 * with Instantiate.
 */
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "tests/engine/kernel/Probe.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Engine;
using TestSupport::Journal;
using TestSupport::Probe;

namespace {

// Adds the field kinds that the probe lacks: a component reference, a list of object references,
// an asset key and a colour. The string given to Add is the key used in the file.
class Holder : public Component {
  HALFDAY_COMPONENT(Holder, "Tests.Holder")
 public:
  static void DescribeFields(FieldList<Holder>& f) {
    f.Add("probe", &Holder::probe).Add("others", &Holder::others).Add("icon", &Holder::icon).Add("tint", &Holder::tint);
  }
  Ref<Probe> probe;
  std::vector<Ref<GameObject>> others;
  AssetKey icon;
  Color tint;
};

struct SceneDataTest : ::testing::Test {
  // The process id and test name keep tests that run at the same time in separate processes out of
  // each other's folders.
  std::filesystem::path assets = std::filesystem::temp_directory_path() /
                                 ("halfday-scenedata-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TestSupport::LogCapture log;
  Journal journal;
  // Held by pointer because its options need the folders made in SetUp, and because TearDown must
  // end it before those folders are removed.
  std::unique_ptr<Runtime> runtime;

  void SetUp() override {
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "templates");
    ComponentRegistry::Global().Register<Probe>();
    ComponentRegistry::Global().Register<Holder>();
    RuntimeOptions options;
    options.Application.AssetsDir = assets;
    options.Application.DataDir = assets / "data";
    runtime = std::make_unique<Runtime>(options);
    // Has to be set before a load, since probes wake inside it.
    Probe::DefaultJournal() = &journal;
  }
  void TearDown() override {
    // The runtime goes first because its teardown still records through the default journal. That
    // pointer is static and outlives the fixture, so it is cleared before the journal dies.
    runtime.reset();
    Probe::DefaultJournal() = nullptr;
    std::filesystem::remove_all(assets);
  }
  void Write(const std::string& relative, const std::string& text) {
    std::ofstream(assets / relative) << text;
  }
};

// The holder on A refers to b, which comes later in the text, so a reference can be resolved only
// once the objects it names exist. The list also names A itself, and the inactive root shows that
// loading does not wake what is switched off.
constexpr const char* kGoodScene = R"({"objects": [
  {"id": "a", "name": "A", "components": [
     {"type": "Tests.Holder", "fields": {"probe": {"ref": "b"}, "others": [{"ref": "a"}, {"ref": "b"}],
                                         "icon": {"asset": "Icons/Star"}, "tint": [1, 0, 0, 1]}}],
   "children": [
     {"id": "b", "name": "B", "layer": 5, "position": [1, 2, 3],
      "components": [{"type": "Tests.Probe", "fields": {"label": "b", "speed": 2.5}}]}]},
  {"name": "Off", "active": false, "components": [{"type": "Tests.Probe", "fields": {"label": "off"}}]}
]})";

TEST_F(SceneDataTest, LoadsObjectsComponentsFieldsAndReferencesThenWakesInOrder) {
  Write("scenes/Good.json", kGoodScene);
  auto h = LoadSceneFromAssets("Good", LoadSceneMode::Single);
  ASSERT_TRUE(h.IsValid());
  auto& roots = h.Get()->RootObjects();
  ASSERT_EQ(roots.size(), 2u);
  auto holder = roots[0]->GetComponent<Holder>();
  auto b = roots[0]->Children()[0];
  // The file gives an object id in both fields; a component field resolves to the matching
  // component on that object, an object field to the object itself.
  EXPECT_EQ(holder->probe, b->GetComponent<Probe>());
  EXPECT_EQ(holder->others, (std::vector<Ref<GameObject>>{roots[0], b}));
  EXPECT_EQ(holder->icon.Key, "Icons/Star");
  EXPECT_EQ(holder->tint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(b->Layer(), 5);
  EXPECT_EQ(b->LocalTransform().LocalPosition, (Vector3{1, 2, 3}));
  EXPECT_FLOAT_EQ(b->GetComponent<Probe>()->speed, 2.5f);
  EXPECT_FALSE(roots[1]->ActiveSelf());
  // The holder records nothing and the second root is inactive, so b alone leaves entries.
  EXPECT_EQ(journal, (Journal{"b:wake", "b:enable"}));
}

TEST_F(SceneDataTest, BadFilesAreRefusedWithFileAndObjectNamedAndTheLoadedSceneStays) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  };
  // The expected text names the object by its path, as in Root/H, and for a value of the wrong
  // type often its place in the file too. A child whose own name is unusable is reported under its
  // parent, R. Among the numbers, 9223372036854775808 is one more than a signed 64-bit integer
  // holds, and 1e300 fits a double but not a float.
  const Case cases[] = {
      {"NotJson", "{\"objects\": [", "not valid JSON"},
      {"NoObjects", "{}", "needs an \"objects\" list"},
      {"UnknownComponent", R"({"objects": [{"name": "Menu", "components": [{"type": "Nope"}]}]})",
       "object 'Menu': unknown component type 'Nope'"},
      {"WrongFieldType",
       R"({"objects": [{"name": "P", "components": [{"type": "Tests.Probe", "fields": {"speed": "fast"}}]}]})",
       "object 'P': Tests.Probe.speed: expected a number"},
      {"UnknownField",
       R"({"objects": [{"name": "P", "components": [{"type": "Tests.Probe", "fields": {"sped": 1}}]}]})",
       "object 'P': component Tests.Probe has no field 'sped'"},
      {"BrokenReference",
       R"({"objects": [{"name": "Root", "children": [{"name": "H", "components": [{"type": "Tests.Holder", "fields": {"probe": {"ref": "zz"}}}]}]}]})",
       "object 'Root/H': Tests.Holder.probe: broken reference to 'zz'"},
      {"ReferenceWithoutComponent",
       R"({"objects": [{"id": "x", "name": "X", "components": [{"type": "Tests.Holder", "fields": {"probe": {"ref": "x"}}}]}]})",
       "'x' has no component of the referenced type"},
      {"DuplicateId", R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})",
       "object 'B': the id 'x' is used twice"},
      {"BadLayer", R"({"objects": [{"name": "L", "layer": 40}]})", "object 'L': \"layer\" must be 0 to 31"},
      {"HugeNumberAsName", R"({"objects": [{"name": 9223372036854775808}]})", "objects[0].name: expected a string"},
      {"FloatAsChildName", R"({"objects": [{"name": "R", "children": [{"name": 1e+308}]}]})",
       "object 'R': objects[0].children[0].name: expected a string"},
      {"NumberAsComponentType", R"({"objects": [{"name": "C", "components": [{"type": 1}]}]})",
       "object 'C': objects[0].components[0].type: expected a string"},
      {"BoolAsComponentType", R"({"objects": [{"name": "C", "components": [{"type": "Tests.Probe"}, {"type": true}]}]})",
       "object 'C': objects[0].components[1].type: expected a string"},
      {"FloatOutOfFloatRange",
       R"({"objects": [{"name": "P", "components": [{"type": "Tests.Probe", "fields": {"speed": 1e300}}]}]})",
       "object 'P': Tests.Probe.speed: expected a number that fits a float"},
      {"NestedFieldElement",
       R"({"objects": [{"id": "a", "name": "H", "components": [{"type": "Tests.Holder", "fields": {"others": [{"ref": "a"}, {"ref": 3}]}}]}]})",
       "object 'H': Tests.Holder.others[1].ref: expected a string"},
      {"ShortVector", R"({"objects": [{"name": "V", "position": [1, 2]}]})",
       "object 'V': objects[0].position: expected a list of 3 numbers"},
  };
  Write("scenes/Good.json", kGoodScene);
  // The good scene is loaded first so that the loop can show it surviving the failures.
  auto good = LoadSceneFromAssets("Good", LoadSceneMode::Single);
  ASSERT_TRUE(good.IsValid());
  journal.clear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string("scenes/") + c.name + ".json", c.text);
    // Cleared per case, or a message from an earlier file could satisfy the checks below.
    log.Clear();
    // Single mode would replace the good scene on success, so a failure must be found before
    // anything is unloaded.
    EXPECT_FALSE(LoadSceneFromAssets(c.name, LoadSceneMode::Single).IsValid());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected)) << (log.Lines().empty() ? "" : log.Lines().back().text);
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string(c.name) + ".json"));
    EXPECT_TRUE(good.IsValid());
  }
  EXPECT_TRUE(journal.empty());  // nothing was woken, nothing of the good scene was unloaded
}

TEST_F(SceneDataTest, SceneNamesMustBePlain) {
  // The name becomes part of a file path, so separators, dots and the empty string are refused.
  for (const char* name : {"../Good", "a/b", "", "..", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(LoadSceneFromAssets(name, LoadSceneMode::Additive).IsValid());
  }
  // One error for each of the five names.
  EXPECT_EQ(log.Count(LogLevel::Error), 5);
}

TEST_F(SceneDataTest, InstantiateClonesWithRemappedReferencesAndCloneName) {
  Write("templates/Widget.json", R"({"objects": [
    {"id": "w", "name": "Widget", "components": [
       {"type": "Tests.Holder", "fields": {"probe": {"ref": "p"}, "others": [{"ref": "p"}]}}],
     "children": [{"id": "p", "name": "Part", "components": [{"type": "Tests.Probe", "fields": {"label": "part"}}]}]}]})");
  auto widget = LoadTemplate("Widget");
  ASSERT_TRUE(widget);
  EXPECT_TRUE(journal.empty());  // templates never receive callbacks

  auto outside = GameObject::Create("outside");
  // This object lies outside the template, so the clone must keep the reference as it is, while
  // the one to the part has to move to the clone's own part.
  widget->GetComponent<Holder>()->others.push_back(outside);
  auto clone = Instantiate(widget);
  ASSERT_TRUE(clone);
  // Only the root gets the suffix; the child below keeps its plain name.
  EXPECT_EQ(clone->Name(), "Widget(Clone)");
  EXPECT_EQ(clone->Children()[0]->Name(), "Part");
  auto holder = clone->GetComponent<Holder>();
  auto part = clone->Children()[0];
  EXPECT_EQ(holder->probe, part->GetComponent<Probe>());
  EXPECT_EQ(holder->others, (std::vector<Ref<GameObject>>{part, outside}));
  EXPECT_EQ(part->GetComponent<Probe>()->label, "part");
  // The clone's probe wakes inside Instantiate, already carrying the label copied from the
  // template.
  EXPECT_EQ(journal, (Journal{"part:wake", "part:enable"}));
  // With no parent given, the clone goes to the active scene; the second clone below goes under
  // its parent instead.
  EXPECT_EQ(clone->GetScene(), runtime->Scenes().ActiveScene().Get());

  auto parent = GameObject::Create("parent");
  auto second = Instantiate(widget, parent);
  EXPECT_EQ(second->Parent(), parent.get());
}

TEST_F(SceneDataTest, InstantiateOfUnregisteredComponentIsRefused) {
  // Has no registered name, so the clone as a whole is refused with null, not made without this
  // component.
  struct Local : Component {};
  auto o = GameObject::Create("o");
  o->AddComponent<Local>();
  EXPECT_EQ(Instantiate(o), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "is not registered"));
}

}  // namespace
