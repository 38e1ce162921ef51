// The day and night maps as play takes them from the pools: a pick goes to the story once and
// the map is gone by the next frame.
#include "core/events/GamePlayEvents.h"
#include "screens/map/UIDaySelector.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Halfday;

namespace {

TEST(UIDaySelectorTest, APickGoesToTheStoryOnceAndTheMapIsDisposed) {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  std::vector<std::string> picks;
  Engine::DisposableList subscriptions;
  GamePlayEvents::OnSelectActor()
      .Subscribe([&](const std::string& name) { picks.push_back(name); })
      .AddTo(subscriptions);

  for (std::string key : {"UIDaySelector", "UINightSelector"}) {
    SCOPED_TRACE(key);
    picks.clear();
    auto map = ui.Pools->Get(key);
    ASSERT_TRUE(map);
    ui.Runtime().Tick(0.02);
    auto selector = map->GetComponent<UIDaySelector>();
    ASSERT_TRUE(selector);

    selector->SelectActor("Teyra");
    selector->SelectActor("Daska");  // a second button pressed in the same frame
    EXPECT_EQ(picks, std::vector<std::string>{"Teyra"});
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'Daska' is ignored"));
    ui.Runtime().Tick(0.02);
    EXPECT_FALSE(Engine::Alive(map));
    EXPECT_EQ(ui.Open(key), 0);

    // The next opening builds a fresh map that takes a pick again.
    auto next = ui.Pools->Get(key);
    ASSERT_TRUE(next);
    ui.Runtime().Tick(0.02);
    next->GetComponent<UIDaySelector>()->SelectActor("Ossic");
    EXPECT_EQ(picks, (std::vector<std::string>{"Teyra", "Ossic"}));
  }
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

}  // namespace
