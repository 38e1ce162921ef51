// The prototype inventory's scene as the assets ship it: its buttons reach the component through
// scene data, with real Lua and real save slots.
#include "engine/kernel/SceneData.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIComponents.h"
#include "story/inventory/POCInventorySystem.h"
#include "story/state/StoryStore.h"
#include "tests/story/state/StoryFixture.h"

namespace {

using namespace Halfday;
using Engine::LogLevel;

// Loads the prototype inventory's scene from the assets and presses its buttons, so the links held
// in scene data are exercised, not direct calls. ButtonNamed walks the current runtime's active
// objects until one with the name also has a Button, and returns null if none does. The story run
// and dialogue must be up before the scene loads.
Engine::Ref<Engine::Button> ButtonNamed(const std::string& name) {
  Engine::Ref<Engine::Button> found;
  Engine::Runtime::Current().Scenes().ForEachActiveObject([&](Engine::GameObject& o) {
    if (o.Name() == name) found = o.GetComponent<Engine::Button>();
    return !found;
  });
  return found;
}

class POCInventorySceneTest : public TestSupport::StoryTest {};

TEST_F(POCInventorySceneTest, ItsButtonsListTheItemsAndSaveAndLoadSlotZero) {
  Engine::RegisterUIComponents();
  RegisterPOCInventoryComponents();
  TestSupport::StoryRun run(_data, {"0", "1"}, HALFDAY_TEST_ASSETS_DIR);
  run.StartDialogue();
  ASSERT_TRUE(Engine::LoadSceneFromAssets("POCInventory", Engine::LoadSceneMode::Additive).IsValid());
  run.Runtime().Tick();
  auto poc = run.Runtime().Scenes().FindFirst<POCInventorySystem>();
  ASSERT_TRUE(poc);
  for (const char* name : {"GetItem", "GetAllItem", "Save", "Load"}) ASSERT_TRUE(ButtonNamed(name)) << name;

  ButtonNamed("GetAllItem")->onClick.Invoke();
  EXPECT_FALSE(poc->Items().empty());
  poc->SetMoney(7);
  ButtonNamed("Save")->onClick.Invoke();
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "OnSaveStarted"));
  // Changes the money after saving 7, so only a load that really restores slot zero can bring the
  // store back from 50 to 7.
  poc->SetMoney(50);
  ButtonNamed("Load")->onClick.Invoke();
  EXPECT_EQ(StoryStore::ItemField("Money", "Amount").AsInt(), 7);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "OnLoadEnd "));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

}  // namespace
