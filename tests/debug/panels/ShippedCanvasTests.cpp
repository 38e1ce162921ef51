// The shipped debug canvases as the debug manager takes them from the "UI" loader data's pools:
// each carries its screen, the debug canvas's tabs and list work from scene data alone, and its
// timeline list names every timeline file of the assets.
#include "debug/flags/DebugManager.h"
#include "debug/panels/UIAchievementDebugController.h"
#include "debug/panels/UIDebugController.h"
#include "debug/saveslots/UISaveSlotController.h"
#include "debug/videolist/VideoListView.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "tests/support/ShippedUIPools.h"

#include <algorithm>
#include <filesystem>

using namespace Halfday;
using Engine::Ref;

namespace {

class ShippedCanvasTest : public ::testing::Test {
 protected:
  // The pools are loaded in the constructor's body, which runs after all members are built, so the
  // renderer and the UI system already exist when the canvases come in.
  ShippedCanvasTest() { _pools.LoadUI(); }

  // Searches depth first, the root included, and returns the first object with that name in child
  // order, or null when there is none. Where a name occurs twice, the earlier branch wins.
  Ref<Engine::GameObject> Find(const Ref<Engine::GameObject>& root, const std::string& name) {
    if (root->Name() == name) return root;
    for (auto& child : root->Children())
      if (auto found = Find(child, name)) return found;
    return nullptr;
  }

  // The order of these three members matters: _ui is built from the pools' runtime and the
  // renderer, so it has to come after both and is destroyed before them.
  TestSupport::ShippedUIPools _pools;
  Engine::NullRenderer _renderer{1280, 720};
  Engine::UISystem _ui{_pools.Runtime(), &_renderer};
};

TEST_F(ShippedCanvasTest, TheDebugCanvasOpensWithItsTabsAndEveryTimelineListed) {
  auto manager = DebugManager::Instance();
  manager->OnInputActionStart();
  Ref<BaseUI> screen = manager->UIDebug();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(std::dynamic_pointer_cast<UIDebug>(screen));
  _pools.Runtime().Tick();
  auto controller = screen->Owner().GetComponent<UIDebugController>();
  ASSERT_TRUE(controller);
  ASSERT_EQ(controller->_panelList.size(), 3u);
  // One character for each panel in list order, so "100" means that only the first is on.
  auto active = [&] {
    std::string out;
    for (auto& p : controller->_panelList) out += p->ActiveSelf() ? '1' : '0';
    return out;
  };
  EXPECT_EQ(active(), "100");
  // The click goes through the button's own event, so it works only if the scene data wires the
  // tab to the controller.
  Find(screen->OwnerRef(), "Statistics")->GetComponent<Engine::Button>()->onClick.Invoke();
  EXPECT_EQ(active(), "001");

  auto list = Find(screen->OwnerRef(), "VideoList")->GetComponent<VideoListView>();
  ASSERT_TRUE(list);
  std::vector<std::string> files, listed;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "timelines"))
    files.push_back(entry.path().stem().string());
  // A directory iterator gives files in no fixed order, so the expected names are sorted. The
  // listed names are not, so the view itself has to present them in that order.
  std::sort(files.begin(), files.end());
  for (const auto& item : list->Items()) listed.push_back(item.VideoName);
  EXPECT_EQ(listed, files);
  EXPECT_FALSE(list->IsShown());
  Find(screen->OwnerRef(), "TimelineList")->GetComponent<Engine::Button>()->onClick.Invoke();
  EXPECT_TRUE(list->IsShown());
  _pools.Runtime().Tick();
  int cells = 0;
  // A recycled cell that shows no row has a negative index, so only cells in use are counted.
  for (auto& cell : Find(screen->OwnerRef(), "VideoList")->GetComponent<RecyclingListView>()->Cells())
    cells += cell.Index >= 0;
  EXPECT_EQ(cells, static_cast<int>(files.size()));  // nine rows fit the list
}

TEST_F(ShippedCanvasTest, TheSaveAndAchievementCanvasesOpenAndTheAchievementOneCloses) {
  auto manager = DebugManager::Instance();
  // Both canvases are opened before either is checked, so the end of the test can show that
  // closing one leaves the other open.
  manager->OnInputSaveDebugActionStart();
  manager->OnInputAchievementActionStart();
  ASSERT_TRUE(std::dynamic_pointer_cast<UISaveSlotController>(manager->UISaveDebug()));
  auto achievement = std::dynamic_pointer_cast<UIAchievementDebugController>(manager->UIAchievement());
  ASSERT_TRUE(achievement);
  _pools.Runtime().Tick();
  EXPECT_EQ(_pools.Open("UIAchievementDebug"), 1);
  Find(achievement->OwnerRef(), "Close")->GetComponent<Engine::Button>()->onClick.Invoke();
  // The close is given a few frames to finish before the open canvases are counted again.
  _pools.Runtime().TickFrames(3);
  EXPECT_EQ(_pools.Open("UIAchievementDebug"), 0);
  EXPECT_EQ(_pools.Open("UISaveDebug"), 1);
}

}  // namespace
