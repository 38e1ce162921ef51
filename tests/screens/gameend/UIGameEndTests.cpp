// The game-end screen's detail text as the screen opener sets it, on the shipped string table.
#include "engine/localization/Localization.h"
#include "screens/gameend/UIGameEnd.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <string>

using namespace Halfday;

namespace {

TEST(UIGameEndTest, TheReferenceSetsHidesOrNamesTheDetailText) {
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools ui;
  ui.LoadUI();
  auto screen = ui.Pools->Get("UIGameEnd");
  ASSERT_TRUE(screen);
  auto gameEnd = screen->GetComponent<UIGameEnd>();
  ASSERT_TRUE(gameEnd);
  ASSERT_TRUE(gameEnd->_detailTxt);

  struct Row {
    std::string Reference;
    bool Shown;
    std::string Text;
  };
  // In this order on one screen: a hidden detail text comes back with the next reference.
  const Row rows[] = {
      {"stxt_Popup_Confirm", true, "Confirm"},
      {"", false, ""},
      {"stxt_Popup_Cancel", true, "Cancel"},
      {"stxt_no_such_entry", true, "stxt_no_such_entry"},  // a missing entry shows its key
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("reference '" + row.Reference + "'");
    gameEnd->SetStringReference(row.Reference);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "SetStringReference " + row.Reference));
    EXPECT_EQ(gameEnd->_detailTxt->Owner().ActiveSelf(), row.Shown);
    EXPECT_EQ(gameEnd->_detailTxt->GetText(), row.Text);
  }
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "stxt_no_such_entry"));

  // The text follows a language change; after an empty reference it no longer does.
  auto& localization = Engine::Localization::LocalizationSystem::Current();
  gameEnd->SetStringReference("stxt_Popup_Confirm");
  ASSERT_TRUE(localization.SetSelectedLocale(1));
  EXPECT_EQ(gameEnd->_detailTxt->GetText(), "ยืนยัน");
  gameEnd->SetStringReference("");
  ASSERT_TRUE(localization.SetSelectedLocale(0));
  EXPECT_EQ(gameEnd->_detailTxt->GetText(), "");
}

}  // namespace
