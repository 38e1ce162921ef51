/*
 * Covers the helpers that touch the screen: number colours, pointer hits by layer, rect positions,
 * event callbacks and a waveform picture. The UI tests build canvases and rects through the
 * fixture, call a helper and check its answer, its log or the state it left on the component. The
 * waveform test needs no canvas: it paints a clip of eight known samples and compares the picture
 * column by column.
 */
#include "core/qor/GameUtils.h"
#include "core/qor/QorUtils.h"
#include "engine/kernel/Object.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/EventTrigger.h"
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
  // The rows share one text and depend on their order: each zero row expects the colour left by
  // the row before it, or the start colour.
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
  // {60, 60} lies in both images and {150, 150} in Back alone, so layer 5 must be found even
  // behind Front.
  EXPECT_TRUE(GameUtils::IsMouseOverUI({60, 60}, 5)) << "under the front image";
  EXPECT_TRUE(GameUtils::IsMouseOverUI({60, 60}, 8));
  EXPECT_FALSE(GameUtils::IsMouseOverUI({150, 150}, 8));
  EXPECT_FALSE(GameUtils::IsMouseOverUI({500, 500}, 5));
}

TEST_F(QorUi, PositionFromRectTransformLogsItsSteps) {
  auto rect = Engine::RectTransform::Ensure(*MakeRect("Panel", MakeCanvas("Canvas"), {10, 20, 300, 50}));
  rect->SetPivot({0.5f, 0.5f});
  // Capturing starts after the rect is set up, so the four lines counted below come from the
  // helper alone.
  TestSupport::LogCapture log;
  auto result = QorUtils::GetPositonFormRectTransform(*rect, {40, 8});
  // 0.9 * 300 - 40 = 230, the value the last log line prints; the pivot line shows {40, 8} * 0.5 =
  // {20, 4}.
  EXPECT_FLOAT_EQ(result.x, 0.9f * 300 - 40);
  EXPECT_FLOAT_EQ(result.y, 0);
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_NE(log.Lines()[0].text.find("LastPosition (40.00, 8.00)"), std::string::npos) << log.Lines()[0].text;
  EXPECT_NE(log.Lines()[1].text.find("With Pivot (20.00, 4.00)"), std::string::npos);
  EXPECT_NE(log.Lines()[2].text.find("anchoredPosition "), std::string::npos);
  EXPECT_NE(log.Lines()[3].text.find("Value (230.00, 0.00)"), std::string::npos);
}

TEST_F(QorUi, AddEventTriggerAddsTheComponentOnceAndEveryCallback) {
  auto button = MakeRect("Tap", MakeCanvas("Canvas"), {0, 0, 10, 10});
  std::vector<std::string> fired;
  QorUtils::AddEventTrigger(*button, Engine::EventTriggerType::PointerClick, [&](Engine::BaseEventData&) { fired.push_back("a"); });
  // The second click callback joins the first on the same component and must run after it.
  QorUtils::AddEventTrigger(*button, Engine::EventTriggerType::PointerClick, [&](Engine::BaseEventData&) { fired.push_back("b"); });
  QorUtils::AddEventTrigger(*button, Engine::EventTriggerType::PointerDown, [&](Engine::BaseEventData&) { fired.push_back("down"); });
  ASSERT_EQ(button->GetComponents<Engine::EventTrigger>().size(), 1u);
  // The click is delivered by hand, so the PointerDown callback must stay silent.
  Engine::PointerEventData data;
  button->GetComponent<Engine::EventTrigger>()->OnPointerClick(data);
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
}

TEST_F(QorUi, WaveformColumnsMirrorAroundTheMiddle) {
  // Interleaved stereo: 8 values, 4 columns → a pack of 3 values: columns from values 0, 3 and 6.
  auto clip = Engine::AudioClip::FromSamples("beep", {1.0f, 0, 0, 0, 0, 0, -0.5f, 0});
  TestSupport::LogCapture log;
  auto image = QorUtils::PaintWaveformSpectrum(*clip, 1.0f, 4, 8, {1, 0, 0, 1});
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 8);
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "pack size 3"));
  // Image rows count from the top and texture rows from the bottom, so texture row 0 is image row
  // 7.
  auto red = [&](int x, int textureY) { return image.At(x, 7 - textureY)[0] == 255; };
  auto column = [&](int x) {
    std::string s;
    for (int y = 0; y < 8; ++y) s += red(x, y) ? '#' : '.';
    return s;
  };
  // Texture rows bottom to top; the axis is row 4. Loudness 1 reaches 6 rows each way (cut at
  // the edges), 0 paints the axis only, 0.5 three rows each way.
  EXPECT_EQ(column(0), "########");
  EXPECT_EQ(column(1), "....#...");
  // The sample is -0.5 and its sign is dropped: three rows either side of row 4 give rows 1 to 7.
  EXPECT_EQ(column(2), ".#######");
  // Column 3 would begin at value 9, past the last index 7.
  EXPECT_EQ(column(3), "........") << "no sample left for it";
  EXPECT_EQ(image.At(3, 0)[3], 255) << "opaque black";
  EXPECT_TRUE(QorUtils::PaintWaveformSpectrum(*clip, 1.0f, 0, 8, {1, 0, 0, 1}).Empty());
}

}  // namespace
