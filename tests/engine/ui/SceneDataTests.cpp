/*
 * Builds UI objects from JSON through SceneData::Build and the global component registry, then
 * checks what the components hold and what they draw. One test parses a template, instantiates a
 * clone, ticks the fixture's runtime, and reads the clone's components and the frame's draw list.
 * The other puts a string where a number belongs and expects an error that names the field. Both
 * need the UI component types registered before Build meets their names in the JSON.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/kernel/SceneData.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIComponents.h"

#include <nlohmann/json.hpp>

using namespace Engine;

namespace {

class SceneDataTest : public UiTest::UiFixture {
 protected:
  // gtest constructs a new fixture for each test, so this registration is repeated whenever
  // several tests share a process.
  SceneDataTest() { RegisterUIComponents(); }
};

// A loading-bar template as a designer would write it.
const char* kTemplate = R"({"objects": [{
  "name": "Loader",
  "components": [
    {"type": "Engine.RectTransform"},
    {"type": "Engine.Canvas", "fields": {"sortingOrder": 40000}},
    {"type": "Engine.CanvasGroup", "fields": {"alpha": 0.5}}
  ],
  "children": [
    {"name": "Bar", "components": [
      {"type": "Engine.RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                "anchoredPosition": [10, 20], "sizeDelta": [200, 10]}},
      {"type": "Engine.Image", "fields": {"color": [0.2, 0.2, 0.2, 1]}},
      {"type": "Engine.Slider", "fields": {"fillRect": {"ref": "fill"}, "maxValue": 10, "minValue": 5, "value": 7.5}}
    ], "children": [
      {"name": "Fill", "id": "fill", "components": [
        {"type": "Engine.RectTransform", "fields": {"sizeDelta": [0, 0]}},
        {"type": "Engine.Image", "fields": {"color": [1, 0, 0, 1], "raycastTarget": false}}
      ]}
    ]},
    {"name": "Caption", "components": [
      {"type": "Engine.RectTransform"},
      {"type": "Engine.Text", "fields": {"text": "Loading", "fontSize": 20, "alignment": 4, "language": "en"}}
    ]}
  ]
}]})";

TEST_F(SceneDataTest, UiTemplatesLoadAndInstantiateWithTheirFields) {
  auto roots = SceneData::Build(nlohmann::json::parse(kTemplate), "loader.json", ComponentRegistry::Global());
  ASSERT_EQ(roots.size(), 1u);
  auto clone = Instantiate(roots[0]);
  ASSERT_TRUE(clone);
  // The draw list checked at the end comes from this tick; nothing has been drawn before it.
  runtime.Tick();

  EXPECT_EQ(clone->GetComponent<Canvas>()->SortingOrder(), 32767);  // clamped on the way in
  EXPECT_FLOAT_EQ(clone->GetComponent<CanvasGroup>()->Alpha(), 0.5f);
  auto bar = clone->Children()[0];
  auto slider = bar->GetComponent<Slider>();
  EXPECT_FLOAT_EQ(slider->MinValue(), 5);
  // 7.5 lies halfway between minValue 5 and maxValue 10, so the fill below takes half of the bar's
  // 200 units: 100.
  EXPECT_FLOAT_EQ(slider->Value(), 7.5f);
  // The reference points into the clone, and the fill shows half the bar.
  ASSERT_TRUE(slider->fillRect);
  EXPECT_EQ(&slider->fillRect->Owner(), bar->Children()[0].get());
  EXPECT_FLOAT_EQ(slider->fillRect->Size().x, 100);
  // With anchors and pivot at (0, 0), the anchored position is itself the bar's first corner.
  EXPECT_EQ(RectTransform::Of(*bar)->GetWorldCorners()[0], (Vector2{10, 20}));
  auto caption = clone->Children()[1]->GetComponent<Text>();
  EXPECT_EQ(caption->GetText(), "Loading");
  EXPECT_EQ(caption->Alignment(), TextAnchor::MiddleCenter);

  // Drawn at half alpha through the group: bar, fill, caption.
  const DrawList& list = renderer.Frame()[0];
  // Four vertices each for bar and fill, then at least one quad of text; the caption's full count
  // depends on its glyphs, hence no exact number.
  ASSERT_GE(list.Vertices().size(), 12u);
  // Vertices 0 to 3 are the bar, so 4 is the fill's first. Alpha 1 times the group's 0.5 gives
  // 127.5, stored as 128.
  EXPECT_EQ(list.Vertices()[4].color, (Color32{255, 0, 0, 128}));
  GameObject::DestroyImmediate(roots[0]);
}

TEST_F(SceneDataTest, ABadUiFieldIsReportedWithItsPlace) {
  auto document = nlohmann::json::parse(R"({"objects": [{"name": "A", "components": [
      {"type": "Engine.Text", "fields": {"fontSize": "big"}}]}]})");
  try {
    SceneData::Build(document, "bad.json", ComponentRegistry::Global());
    FAIL() << "accepted a text font size that is not a number";
  } catch (const SceneDataError& e) {
    // The message must hold the component type joined to the field name, so a designer can find
    // the bad value.
    EXPECT_NE(std::string(e.what()).find("Engine.Text.fontSize"), std::string::npos) << e.what();
  }
}

}  // namespace
