// The day and night maps as play takes them from the pools: a pick goes to the story once and
// the map is gone by the next frame.
#include "core/events/GamePlayEvents.h"
#include "screens/map/UIDaySelector.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Halfday;

namespace {

// A room publishes the pick on the hub; the map hears it and hands it to the gameplay manager,
// whose pick logs "SelectActor <name>" first (without a story it then fails its later steps).
TEST(UIDaySelectorTest, APickGoesToTheManagerOnceAndTheMapIsDisposed) {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  auto picksOf = [&](const std::string& name) {
    return std::count_if(log.Lines().begin(), log.Lines().end(),
                         [&](const Engine::LogLine& line) { return line.text == "SelectActor " + name; });
  };

  for (std::string key : {"UIDaySelector", "UINightSelector"}) {
    SCOPED_TRACE(key);
    auto map = ui.Pools->Get(key);
    ASSERT_TRUE(map);
    auto selector = map->GetComponent<UIDaySelector>();
    ASSERT_TRUE(selector);
    const auto teyraBefore = picksOf("Teyra");
    GamePlayEvents::SelectActor("Teyra");
    EXPECT_EQ(picksOf("Teyra"), teyraBefore) << "the map listens from its first frame";
    ui.Runtime().Tick(0.02);

    selector->SelectActor("Teyra");
    selector->SelectActor("Daska");  // a second room pressed in the same frame
    EXPECT_EQ(picksOf("Teyra"), teyraBefore + 1);
    EXPECT_EQ(picksOf("Daska"), 0);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "'Daska' is ignored"));
    ui.Runtime().Tick(0.02);
    EXPECT_FALSE(Engine::Alive(map));
    EXPECT_EQ(ui.Open(key), 0);

    // The next opening builds a fresh map that takes a pick again.
    auto next = ui.Pools->Get(key);
    ASSERT_TRUE(next);
    ui.Runtime().Tick(0.02);
    const auto ossicBefore = picksOf("Ossic");
    next->GetComponent<UIDaySelector>()->SelectActor("Ossic");
    EXPECT_EQ(picksOf("Ossic"), ossicBefore + 1);
    ui.Runtime().Tick(0.02);
  }
}

}  // namespace
