// The status panel and the dial as the "UI" loader data pools them from the shipped catalog.
#include "screens/hud/UIPlayerStatus.h"
#include "screens/hud/UIRelationship.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include "core/keys/CanvasKeys.h"

namespace {

using namespace Halfday;

// The pools are filled by LoadUI, so it must run before the first Get. Each ASSERT guards the
// dereference after it: a missing object or component ends the test there instead of crashing it.
TEST(HudTemplateTest, TheUiLoaderPoolsTheStatusPanelAndTheDialUnderTheirKeys) {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  auto status = ui.Pools->Get(std::string(CanvasKeys::UI_PLAYER_STATUS));
  ASSERT_TRUE(status);
  auto controller = status->GetComponent<UIPlayerStatusController>();
  ASSERT_TRUE(controller);
  ASSERT_TRUE(controller->_uiPlayerStatus);
  EXPECT_TRUE(controller->_uiPlayerStatus->HeartText);
  auto dial = ui.Pools->Get(std::string(CanvasKeys::UI_RELATIONSHIP));
  ASSERT_TRUE(dial);
  ASSERT_TRUE(dial->GetComponent<UIRelationship>());
  EXPECT_TRUE(dial->GetComponent<UIRelationship>()->_dial);
  // The capture was created before the pools, so an error logged while loading fails the test even
  // when both objects came out whole.
  EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

}  // namespace
