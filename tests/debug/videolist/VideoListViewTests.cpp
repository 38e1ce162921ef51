// The debug timeline list: hidden at its start and toggled by OnShowVideoList, one recycled cell
// per visible row of a long list, the cells' titles as the list scrolls, and a click publishing
// the timeline; the shipped debug canvas lists every timeline file of the assets.
#include "core/events/GamePlayEvents.h"
#include "debug/flags/DebugManager.h"
#include "debug/videolist/VideoListView.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

using namespace Halfday;
using Engine::Ref;

namespace {

// Builds the debug timeline list in code on a 320 by 240 screen and checks its visibility, its
// recycled cells and the selections it publishes. Make wires the objects and returns the handles
// in ListFixture. ScrollTo then moves the content and runs one frame so that the list can refill
// its cells, and Shown reads them back as a map from row index to title. The tests compare that
// map with the rows that belong at the offset. The last test skips Make and starts a bare list
// without its template.
struct ListFixture {
  Ref<VideoListView> View;
  Ref<Engine::ScrollRect> Scroll;
  Ref<RecyclingListView> List;
  Ref<Engine::CanvasGroup> Group;
};

class VideoListTest : public ::testing::Test {
 protected:
  // This body runs after the members below are constructed, so the runtime already exists when the
  // components are registered.
  VideoListTest() {
    Engine::RegisterUIComponents();
    RegisterVideoListComponents();
  }
  static std::vector<std::string> Clips(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Clip" + std::to_string(i));
    return names;
  }
  // A screen-high list of the timelines, rows 60 high with 4 between.
  ListFixture Make(std::vector<std::string> names) {
    auto root = Engine::GameObject::Create("Canvas");
    root->AddComponent<Engine::RectTransform>();
    root->AddComponent<Engine::Canvas>();
    auto listObject = Engine::GameObject::Create("VideoList", root);
    // The object stays inactive until its fields are set, so that activating it at the end starts
    // components that are already wired.
    listObject->SetActive(false);
    listObject->AddComponent<Engine::RectTransform>()->Stretch();
    ListFixture f;
    f.Group = listObject->AddComponent<Engine::CanvasGroup>();
    auto content = Engine::GameObject::Create("Content", listObject);
    auto contentRect = content->AddComponent<Engine::RectTransform>();
    f.Scroll = listObject->AddComponent<Engine::ScrollRect>();
    f.Scroll->content = contentRect;
    f.Scroll->inertia = false;
    // Together with inertia off, this leaves the content exactly where a test puts it. A clamped
    // or elastic list would pull offsets such as -50, or row 999 at the top, back into range.
    f.Scroll->movementType = Engine::ScrollRect::MovementType::Unrestricted;
    auto item = Engine::GameObject::Create("Item", listObject);
    // The template is switched off so that it does not appear as a row of its own; a cell in use
    // is active.
    item->SetActive(false);
    item->AddComponent<Engine::RectTransform>();
    item->AddComponent<Engine::Button>();
    auto title = Engine::GameObject::Create("Title", item)->AddComponent<Engine::Text>();
    item->AddComponent<VideoContentItem>()->VideoTitle = title;
    f.List = listObject->AddComponent<RecyclingListView>();
    f.List->_scrollRect = f.Scroll;
    f.List->_itemTemplate = item;
    auto tools = listObject->AddComponent<TimelineTools>();
    tools->TimelineAssets = std::move(names);
    f.View = listObject->AddComponent<VideoListView>();
    f.View->_group = f.Group;
    f.View->_timelineTools = tools;
    f.View->_listView = f.List;
    listObject->SetActive(true);
    runtime.Tick();  // its first frame
    return f;
  }
  // "index:title" of every cell in use, by index.
  static std::map<int, std::string> Shown(const RecyclingListView& list) {
    std::map<int, std::string> out;
    for (const auto& cell : list.Cells())
      if (cell.Index >= 0 && cell.Object->ActiveSelf())
        out[cell.Index] = cell.Object->GetComponent<VideoContentItem>()->VideoTitle->GetText();
    return out;
  }
  // A positive y moves the content up: an offset of 64 * n puts row n at the top edge.
  void ScrollTo(ListFixture& f, float y) {
    f.Scroll->content->SetAnchoredPosition({0, y});
    runtime.Tick();
  }

  // Members are built in this order and destroyed in reverse. The UI system takes the runtime and
  // the renderer, so it comes after both, and the log comes first so that it covers their whole
  // lifetime.
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{320, 240};
  Engine::UISystem ui{runtime, &renderer};
};

TEST_F(VideoListTest, StartsHiddenAndEachShowRequestFlipsIt) {
  ListFixture f = Make(Clips(3));
  struct Step {
    float alpha;
    bool on;
  } steps[] = {{0, false}, {1, true}, {0, false}};
  // Each pass checks the state first and then sends the request, so the first pass sees the
  // untouched start and the third request leaves the list shown when it is destroyed.
  for (const Step& step : steps) {
    EXPECT_EQ(f.Group->Alpha(), step.alpha);
    EXPECT_EQ(f.Group->BlocksRaycasts(), step.on);
    EXPECT_EQ(f.Group->Interactable(), step.on);
    EXPECT_EQ(f.View->IsShown(), step.on);
    DebugManager::OnShowVideoList().OnNext(Engine::Unit{});
  }
  Engine::GameObject::Destroy(f.View->OwnerRef());
  runtime.Tick();
  DebugManager::OnShowVideoList().OnNext(Engine::Unit{});  // no listener left behind
}

TEST_F(VideoListTest, AThousandTimelinesUseOneScreenOfCellsAsTheListScrolls) {
  ListFixture f = Make(Clips(1000));
  // A row takes 64 with its gap, and the gap after the last row counts too.
  EXPECT_EQ(f.Scroll->content->SizeDelta().y, 1000 * 64.0f);
  auto expected = [](int first, int last) {
    std::map<int, std::string> out;
    for (int i = first; i <= last; ++i) out[i] = fmt::format("{} : Clip{}", i, i);
    return out;
  };
  EXPECT_EQ(Shown(*f.List), expected(0, 4));  // 240 high: four rows and the one coming in
  const std::size_t made = f.List->Cells().size();
  EXPECT_EQ(made, 5u);

  // The first row is the offset divided by 64, rounded down and kept at 0 or above: 32010 / 64 is
  // 500.16, giving rows 500 to 504, and -50 gives row 0. The last is four further on, but no more
  // than 999, so the offset 64 * 999 leaves one row in use while the number of cells stays at
  // five.
  struct Step {
    float y;
    int first, last;
  } steps[] = {{64 * 500 + 10, 500, 504}, {64 * 501, 501, 505}, {64 * 995, 995, 999},
               {64 * 999, 999, 999},      {-50, 0, 4},          {64 * 3, 3, 7}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    ScrollTo(f, s.y);
    EXPECT_EQ(Shown(*f.List), expected(s.first, s.last));
    EXPECT_EQ(f.List->Cells().size(), made);
    for (const auto& cell : f.List->Cells())
      if (cell.Index >= 0) {
        // A recycled cell has to move to its new row's place, and rows run downwards from 0: row
        // 500 sits at -32000.
        EXPECT_EQ(Engine::RectTransform::Of(*cell.Object)->AnchoredPosition().y, -64.0f * cell.Index);
      }
  }
}

TEST_F(VideoListTest, AClickPublishesItsTimelineOnceAndEmptyRegistryEntriesAreNotListed) {
  auto names = Clips(12);
  // The blank is dropped before rows are numbered, so the 13 names give 12 items and row 9 is
  // Clip9. Had it kept a row, row 9 would hold Clip8.
  names.insert(names.begin() + 4, "");  // a gap of the registry
  ListFixture f = Make(names);
  ASSERT_EQ(f.View->Items().size(), 12u);
  std::vector<std::string> selected;
  auto sub = GamePlayEvents::OnSelectVideoTimeline().Subscribe([&](const std::string& n) { selected.push_back(n); });
  // Row 9 has no cell at the top of the list, where only rows 0 to 4 do. This offset brings in
  // rows 7 to 11.
  ScrollTo(f, 64 * 7);
  for (const auto& cell : f.List->Cells())
    if (cell.Index == 9) cell.Object->GetComponent<Engine::Button>()->onClick.Invoke();
  EXPECT_EQ(selected, std::vector<std::string>{"Clip9"});
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "OnItemClicked 9"));
  sub.Dispose();

  ListFixture empty = Make({});
  EXPECT_TRUE(empty.List->Cells().empty());
  empty.View->OnItemClicked(0);  // no item: nothing published, nothing read out of range
}

// Fifty items are asked for, but with neither scroll rect nor template set the list reports none,
// never calls the fill function, and logs an error with the object's name.
TEST_F(VideoListTest, AListWithoutItsTemplateStaysEmptyWithAnErrorNamingIt) {
  auto object = Engine::GameObject::Create("BrokenList");
  auto list = object->AddComponent<RecyclingListView>();
  int filled = 0;
  list->Start(50, [&](Engine::GameObject&, int) { ++filled; });
  runtime.Tick();
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_TRUE(list->Cells().empty());
  EXPECT_EQ(filled, 0);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "RecyclingListView on BrokenList"));
}

}  // namespace
