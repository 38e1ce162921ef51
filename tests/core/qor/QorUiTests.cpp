#include "core/qor/GameUtils.h"
#include "core/qor/QorUtils.h"
#include "engine/kernel/Object.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {
using Engine::Color;
using Qor::GameUtils;
using Qor::QorUtils;

class QorUi : public UiTest::UiFixture {};

TEST_F(QorUi, NumberColourFollowsTheSignAndZeroKeepsIt) {
  auto text = MakeRect("Relationship", MakeCanvas("Canvas"), {0, 0, 100, 20})->AddComponent<Engine::Text>();
  const Color start{0.5f, 0.5f, 0.5f, 1}, up{0, 1, 0, 1}, down{1, 0, 0, 1};
  struct Case {
    int value;
    Color expected;
  } cases[] = {{0, start}, {3, up}, {0, up}, {-2, down}, {0, down}};
  text->SetColor(start);
  for (auto& c : cases) {
    GameUtils::SetColorNumberString(*text, c.value, up, down);
    EXPECT_EQ(text->GetColor(), c.expected) << c.value;
  }
}

TEST_F(QorUi, MouseOverUiLooksAtTheLayersOfEveryHit) {
  EXPECT_FALSE(GameUtils::IsMouseOverUI({10, 10}, 5)) << "no event system";
  Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
  auto canvas = MakeCanvas("Canvas");
  auto back = MakeImage("Back", canvas, {0, 0, 200, 200});
  auto front = MakeImage("Front", canvas, {50, 50, 50, 50});
  back->Owner().SetLayer(5);
  front->Owner().SetLayer(8);
  runtime.Tick();
  EXPECT_TRUE(GameUtils::IsMouseOverUI({60, 60}, 5)) << "under the front image";
  EXPECT_TRUE(GameUtils::IsMouseOverUI({60, 60}, 8));
  EXPECT_FALSE(GameUtils::IsMouseOverUI({150, 150}, 8));
  EXPECT_FALSE(GameUtils::IsMouseOverUI({500, 500}, 5));
}

TEST_F(QorUi, PositionFromRectTransformLogsItsSteps) {
  auto rect = Engine::RectTransform::Ensure(*MakeRect("Panel", MakeCanvas("Canvas"), {10, 20, 300, 50}));
  rect->SetPivot({0.5f, 0.5f});
  TestSupport::LogCapture log;
  auto result = QorUtils::GetPositonFormRectTransform(*rect, {40, 8});
  EXPECT_FLOAT_EQ(result.x, 0.9f * 300 - 40);
  EXPECT_FLOAT_EQ(result.y, 0);
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_NE(log.Lines()[0].text.find("LastPosition (40.00, 8.00)"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[1].text.find("With Pivot (20.00, 4.00)"), std::string::npos);
  EXPECT_NE(log.Lines()[2].text.find("anchoredPosition "), std::string::npos);
  EXPECT_NE(log.Lines()[3].text.find("Value (230.00, 0.00)"), std::string::npos);
}

}  // namespace
