// Renders a small screen through SDL's software renderer and compares it with the stored
// reference image. Runs under SDL's offscreen driver by default (the dummy driver in sanitizer
// runs, a real X window under Xvfb); set HALFDAY_UPDATE_SCREENSHOTS=1 to rewrite the reference.
#include "engine/backends/sdl/SdlBackend.h"
#include "tests/engine/ui/SoftwareWindow.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/ScreenshotMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace Engine;

namespace {

// A ring of triangles built through the vertex builder.
class Star : public Graphic {
 protected:
  // Vertex 0 is the centre and vertices 1 to 10 form the ring, so the triangle indices below
  // depend on the centre being added first.
  void OnPopulateMesh(VertexBuilder& builder) override {
    const int points = 5;
    Color32 centre = VertexColor();
    builder.AddVert({0, 0, 0}, centre, {});
    for (int i = 0; i < points * 2; ++i) {
      // Steps of 36° starting at 90°, so the first tip points straight up. Even steps use radius
      // 40 for the tips and odd ones 16 for the notches between them.
      float a = 3.14159265f * 2 * i / (points * 2) + 3.14159265f / 2;
      float r = i % 2 == 0 ? 40.0f : 16.0f;
      // Green runs from 120 to 120 + 9 * 12 = 228, so the cast to a byte never wraps.
      builder.AddVert({std::cos(a) * r, std::sin(a) * r, 0}, Color32{255, static_cast<std::uint8_t>(120 + i * 12), 40, 255}, {});
    }
    // A fan around the centre. The modulo closes the ring: the last triangle, i = 9, uses vertices
    // 0, 10 and 1.
    for (int i = 0; i < points * 2; ++i)
      builder.AddTriangle(0, static_cast<std::uint32_t>(1 + i), static_cast<std::uint32_t>(1 + (i + 1) % (points * 2)));
  }
};

// The size is added to the span between the anchors: with equal anchors it is the whole size, with
// stretched ones a negative value insets the rect.
Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent, Vector2 anchorMin, Vector2 anchorMax,
                      Vector2 position, Vector2 size) {
  auto object = GameObject::Create(name, parent);
  auto rect = RectTransform::Ensure(*object);
  rect->SetAnchors(anchorMin, anchorMax);
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return object;
}

Ref<Text> Line(const Ref<GameObject>& canvas, const std::string& language, const std::string& content, float y) {
  auto object = Child("Line-" + language, canvas, {0, 1}, {1, 1}, {0, y}, {-40, 40});
  auto text = object->AddComponent<Text>();
  text->SetLanguage(language);
  text->SetFontSize(26);
  text->SetText(content);
  text->SetColor({1, 1, 1, 1});
  return text;
}

void BuildScreen() {
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  Child("Background", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->SetColor({0.12f, 0.14f, 0.2f, 1});
  Line(canvas, "en", "The night is long.", -40);
  Line(canvas, "th", "คืนนี้ยาวนานมาก", -90);
  // The lines are 50 apart and 40 high, which leaves a gap of 10 between them.
  Line(canvas, "zh", "今夜漫长。", -140);

  auto sliderObject = Child("Slider", canvas, {0, 0}, {0, 0}, {180, 60}, {300, 16});
  sliderObject->AddComponent<Image>()->SetColor({0.3f, 0.3f, 0.35f, 1});
  auto slider = sliderObject->AddComponent<Slider>();
  auto fill = Child("Fill", sliderObject, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  fill->AddComponent<Image>()->SetColor({0.2f, 0.7f, 0.9f, 1});
  // Stretched over the slider's height of 16 plus 12, the handle is 28 high and stands out above
  // and below the bar.
  auto handle = Child("Handle", sliderObject, {0, 0}, {0, 1}, {0, 0}, {16, 12});
  handle->AddComponent<Image>()->SetColor({1, 1, 1, 1});
  // The slider moves the fill and the handle through these two references; without them the value
  // would not show in the picture.
  slider->fillRect = fill->GetComponent<RectTransform>();
  slider->handleRect = handle->GetComponent<RectTransform>();
  slider->SetValue(0.6f);

  // Measured from the lower right corner: on a 480 wide screen the anchored position is at x 420,
  // 60 above the bottom.
  Child("Star", canvas, {1, 0}, {1, 0}, {-60, 60}, {80, 80})->AddComponent<Star>();
}

// Without the variable the path is relative, so the test must then run from the directory that
// holds tests/fixtures.
std::filesystem::path Reference() {
  const char* fixtures = std::getenv("HALFDAY_TEST_FIXTURES");
  return std::filesystem::path(fixtures ? fixtures : "tests/fixtures") / "ui" / "screen.png";
}

TEST(ScreenshotTest, ScreenMatchesTheReferenceImage) {
  // Declared before the backend that is built on it, so it is destroyed after it.
  Runtime runtime;
  SdlBackend backend(runtime, UiTests::SoftwareWindow(480, 320));
  std::string error;
  ASSERT_TRUE(backend.Open(error)) << error;
  ASSERT_EQ(backend.Renderer().Width(), 480);
  BuildScreen();
  backend.Frame();
  backend.Frame();
  auto pixels = backend.Renderer().ReadPixels();
  // Stops the test here when nothing could be read back, since the comparison dereferences the
  // optional.
  ASSERT_TRUE(pixels.has_value());

  TestSupport::MatchesReference(*pixels, Reference());
}

}  // namespace
