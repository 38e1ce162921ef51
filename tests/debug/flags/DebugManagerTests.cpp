// The debug manager: its flags without a scene, the canvas toggles over real pools, the overlay
// flips, and its actions, which only listen once enabled.
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "debug/flags/DebugManager.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

// An empty BaseUI is enough, as the tests only ask whether the manager holds a canvas, and destroy
// or close it through the base class.
class DebugCanvas : public BaseUI {
  HALFDAY_COMPONENT(DebugCanvas, "Tests.DebugCanvas")
};

// Member order matters: the UI system takes the runtime and the renderer, so both must exist
// before it. The destructor's body runs before any member goes, so the templates are destroyed
// while the runtime is still alive.
struct DebugManagerTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{320, 240};
  UISystem ui{runtime, &renderer};
  std::vector<Ref<GameObject>> templates;

  ~DebugManagerTest() override {
    for (auto& t : templates) GameObject::DestroyImmediate(t);
  }
  // A pool of debug canvases under the key.
  void Pool(std::string_view key) {
    auto t = GameObject::CreateDetached(std::string(key));
    t->AddComponent<Canvas>();
    t->AddComponent<CanvasGroup>();
    t->AddComponent<DebugCanvas>();
    templates.push_back(t);
    ObjectPoolManager::Instance()->CreateAssetToPool(t, std::string(key));
  }
  // "D" while the debug canvas is open, "A" achievement, "S" save; "-" when none.
  static std::string OpenSet(DebugManager& m) {
    // Letters are added in a fixed order whatever was opened first: save then debug still reads
    // "DS".
    std::string out;
    if (m.UIDebug()) out += "D";
    if (m.UIAchievement()) out += "A";
    if (m.UISaveDebug()) out += "S";
    return out.empty() ? "-" : out;
  }
};

TEST_F(DebugManagerTest, WithoutASceneTheFirstReaderMakesOneWithEveryFlagOff) {
  Ref<DebugManager> m = DebugManager::Instance();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->Owner().Name(), "(MonoSingleton) Halfday::DebugManager");
  EXPECT_FALSE(m->ShowAllVideoInTimeline.Value());
  EXPECT_FALSE(m->EnableVideoPlayer);
  EXPECT_FALSE(m->EnableCanPlayPreviousScenes);
  EXPECT_FALSE(m->ForceLowRelationship);
  EXPECT_FALSE(m->ForceEnableChoiceFeedback);
  EXPECT_EQ(DebugManager::Instance(), m);
  // No actions without scene data: enabling them is harmless.
  m->EnableDebugActions();
  runtime.Tick();
  EXPECT_EQ(OpenSet(*m), "-");
}

// All rows share the same manager and pools, so each row has to end with nothing open; a canvas
// left behind would turn the next row's first press into a close.
TEST_F(DebugManagerTest, ToggleTable) {
  Pool(CanvasKeys::UI_DEBUG);
  Pool(CanvasKeys::UI_ACHIEVEMENT_DEBUG);
  Pool(CanvasKeys::UI_SAVE_DEBUG);
  struct Row {
    const char* name;
    std::vector<char> presses;  // d debug, a achievement, s save
    std::string open;
  };
  // Debug and achievement exclude each other, while save stands apart. For the presses a, s, s the
  // set goes "A", "AS", "A"; for d, a it goes "D", "A".
  const Row rows[] = {
      {"debug opens", {'d'}, "D"},
      {"debug twice opens then closes", {'d', 'd'}, "-"},
      {"achievement while debug is open replaces it", {'d', 'a'}, "A"},
      {"debug while achievement is open replaces it", {'a', 'd'}, "D"},
      {"save opens beside debug", {'d', 's'}, "DS"},
      {"save closes without touching achievement", {'a', 's', 's'}, "A"},
      {"debug leaves save open", {'s', 'd', 'd'}, "S"},
  };
  for (const Row& row : rows) {
    Ref<DebugManager> m = DebugManager::Instance();
    for (char press : row.presses) {
      if (press == 'd') m->OnInputActionStart();
      if (press == 'a') m->OnInputAchievementActionStart();
      if (press == 's') m->OnInputSaveDebugActionStart();
      runtime.Tick();
    }
    EXPECT_EQ(OpenSet(*m), row.open) << row.name;
    // The closes run whether or not the canvas is open, so they must accept one that is already
    // closed.
    m->CloseUIDebug();
    m->CloseUIAchievement();
    m->CloseUISaveDebug();
    runtime.Tick();
    EXPECT_EQ(OpenSet(*m), "-") << row.name;
  }
}

TEST_F(DebugManagerTest, ACanvasDestroyedElsewhereCountsAsClosedAndOneClosedToItsPoolAsOpen) {
  Pool(CanvasKeys::UI_DEBUG);
  Ref<DebugManager> m = DebugManager::Instance();
  m->OnInputActionStart();
  Ref<BaseUI> first = m->UIDebug();
  ASSERT_TRUE(first);
  // The object is destroyed directly, past the manager's own close, so the manager must notice by
  // itself that its canvas is gone.
  GameObject::Destroy(first->OwnerRef());
  runtime.Tick();
  EXPECT_FALSE(m->UIDebug());
  m->OnInputActionStart();  // opens again
  Ref<BaseUI> second = m->UIDebug();
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);

  // Closed back into its pool by its own button: still counted, so the next press only clears.
  second->Close();
  runtime.Tick();
  EXPECT_TRUE(m->UIDebug());
  m->OnInputActionStart();
  runtime.Tick();
  EXPECT_FALSE(m->UIDebug());
  // Nothing is counted as open now, so this press opens: after the canvas closed itself, two
  // presses are needed to see it again.
  m->OnInputActionStart();
  EXPECT_TRUE(m->UIDebug());
}

// No pool is set up here, so both presses ask for unknown keys; each must log its own key and
// leave the manager without a canvas.
TEST_F(DebugManagerTest, AMissingPoolKeyLeavesTheCanvasClosedWithThePoolsError) {
  Ref<DebugManager> m = DebugManager::Instance();
  m->OnInputActionStart();
  m->OnInputSaveDebugActionStart();
  EXPECT_EQ(OpenSet(*m), "-");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error form name UIDebug not find on ObjectPoolCollection"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Error form name UISaveDebug not find on ObjectPoolCollection"));
}

// The overlays and the actions come from scene data, as in the start-up scene.
struct DebugSceneTest : DebugManagerTest {
  // Declared in the derived fixture, so it is destroyed before the runtime it is attached to.
  Input::InputSystem input;
  Input::InputDevice* keyboard = nullptr;
  SceneHandle scene;

  void SetUp() override {
    ComponentRegistry::Global().Register<DebugManager>();
    keyboard = &input.AddDevice(Input::DeviceKind::Keyboard);
    input.AttachTo(runtime);
  }
  // The argument is pasted into the scene text as it is, so it must be a whole JSON array; its
  // refs use the ids a, b and c, not the object names. OverlayA has no "active" field and starts
  // on, the others start off.
  Ref<DebugManager> Load(const std::string& overlays) {
    const std::string text = R"({"objects": [
      {"id": "a", "name": "OverlayA"}, {"id": "b", "name": "OverlayB", "active": false},
      {"id": "c", "name": "OverlayC", "active": false},
      {"name": "DebugManager", "components": [{"type": "Halfday::DebugManager", "fields": {
        "_UIVirtualMouseDebugObjects": )" + overlays + R"(,
        "_openVirtualInputAction": {"name": "Overlays", "type": "Button", "bindings": [{"path": "<Keyboard>/f3"}]},
        "ShowAllVideoInTimeline": true, "EnableVideoPlayer": true}}]}]})";
    scene = LoadSceneFromData("DebugScene", nlohmann::json::parse(text), LoadSceneMode::Single, "DebugScene.json");
    EXPECT_TRUE(scene.IsValid());
    return runtime.Scenes().FindFirst<DebugManager>();
  }
  // One digit per overlay in the order A, B, C; an object that is not found also reads 0.
  std::string Active() {
    std::string out;
    for (const char* name : {"OverlayA", "OverlayB", "OverlayC"}) {
      Ref<GameObject> o = FindObject(name);
      out += o && o->ActiveSelf() ? "1" : "0";
    }
    return out;
  }
  Ref<GameObject> FindObject(const char* name) {
    for (auto& root : scene.Get()->RootObjects())
      if (root->Name() == name) return root;
    return nullptr;
  }
  void Press(const char* key) {
    input.SetButton(*keyboard, key, true);
    runtime.Tick();
    // The release gets a frame of its own, so that the next Press of the same key counts as a new
    // press.
    input.SetButton(*keyboard, key, false);
    runtime.Tick();
  }
};

TEST_F(DebugSceneTest, SceneFlagsAndTheOverlayActionOnlyOnceEnabled) {
  Ref<DebugManager> m = Load(R"([{"ref": "a"}, {"ref": "b"}, {"ref": "c"}])");
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->ShowAllVideoInTimeline.Value());
  EXPECT_TRUE(m->EnableVideoPlayer);
  EXPECT_FALSE(m->ForceLowRelationship);
  EXPECT_EQ(Active(), "100");

  Press("f3");  // disabled: nothing
  EXPECT_EQ(Active(), "100");
  m->EnableDebugActions();
  // From 100 the flip gives 011; setting one shared state would have given 000 or 111.
  Press("f3");  // each overlay flips on its own
  EXPECT_EQ(Active(), "011");
  Press("f3");
  EXPECT_EQ(Active(), "100");
}

TEST_F(DebugSceneTest, ANullOverlayEntryIsSkipped) {
  Ref<DebugManager> m = Load(R"([{"ref": "a"}, null, {"ref": "c"}])");
  ASSERT_TRUE(m);
  // The handler is called directly, so the action need not be enabled. A goes off, C goes on and
  // B, which is not listed, stays off; stopping at the null would have given 000.
  m->OnInputVirtualInputStart();
  EXPECT_EQ(Active(), "001");
}

}  // namespace
