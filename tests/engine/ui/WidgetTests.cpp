/*
 * Drives widgets the way a player does: a test builds a small tree, ticks once, queues pointer,
 * wheel, key or text events, ticks again so they are dispatched, and reads the widgets' state
 * back. The remaining tests need no input and check screen capture, sprite atlases, image meshing,
 * canvas scaling, tweens and layout. Their expected numbers come from the fixture's 800×600 screen
 * and the rects given to the helpers.
 */
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include "engine/render/PngFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScreenCapture.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITweens.h"

#include <filesystem>
#include <fstream>

using namespace Engine;

namespace {

class WidgetTest : public UiTest::UiFixture {
 protected:
  // Queued input needs an event system to dispatch it. The base's members, the runtime among them,
  // are already built when this body runs, and the object is reached later through
  // EventSystem::Current().
  WidgetTest() { GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }
  // The queue is global, not the test's own, so every test that queues events also ticks after its
  // last one and leaves nothing waiting for the next test.
  InputQueue& input = InputQueue::Global();

  // A 300×200 viewport at the bottom left over a 300×1000 content anchored at its top.
  Ref<ScrollRect> MakeScrollView(ScrollRect::MovementType movement) {
    auto canvas = MakeCanvas("Canvas");
    auto view = MakeRect("View", canvas, {0, 0, 300, 200});
    // The content has no graphic of its own, so this Image is what the pointer can hit.
    view->AddComponent<Image>();
    view->AddComponent<RectMask2D>();
    auto contentObject = GameObject::Create("Content", view);
    auto content = RectTransform::Ensure(*contentObject);
    // Anchored along the view's top edge, the content is as wide as the view plus a delta of 0,
    // and 1000 high. With the pivot at its top left, anchored y 0 shows the top and a growing y
    // moves the content up, until 1000 − 200 = 800 shows the end.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0, 1});
    content->SetSizeDelta({0, 1000});
    auto scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = movement;
    return scroll;
  }
  std::filesystem::path TempDir() {
    // The process id keeps test processes running side by side apart. Calls within one process get
    // the same directory, and the caller removes it.
    auto dir = std::filesystem::temp_directory_path() / ("halfday-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }
};

TEST_F(WidgetTest, ScrollRectDragsGlidesAndSpringsBack) {
  auto scroll = MakeScrollView(ScrollRect::MovementType::Elastic);
  runtime.Tick();
  // The drag starts past the threshold (at y 120); from there the content follows the pointer.
  input.PointerDown({100, 50});
  // This move of 70 only starts the drag; the next one, from 120 to 200, gives the 80 expected
  // below.
  input.PointerMove({100, 120});
  input.PointerMove({100, 200});
  runtime.Tick();
  EXPECT_FLOAT_EQ(scroll->content->AnchoredPosition().y, 80);
  input.PointerUp({100, 200});
  runtime.Tick();
  // Let go with speed: it glides on, slowing down.
  float released = scroll->content->AnchoredPosition().y;
  EXPECT_GT(scroll->Velocity().y, 0);
  runtime.TickFrames(5);
  EXPECT_GT(scroll->content->AnchoredPosition().y, released);
  // The check after this compares with exactly zero, so the glide has to be cut off at some small
  // speed and not just decay for ever.
  runtime.TickFrames(600);
  EXPECT_EQ(scroll->Velocity(), (Vector2{0, 0}));

  // Pulled past the top, it stretches less than the pull and springs back.
  scroll->content->SetAnchoredPosition({0, 0});
  // Clears any speed left from the glide, so that what follows depends on the new drag alone.
  scroll->StopMovement();
  runtime.Tick();
  input.PointerDown({100, 150});
  // The drag starts here, at y 135, which leaves a pull of 135 − 50 = 85 past the top. If 15
  // pixels did not pass the threshold, the drag would start only at y 50 and nothing would
  // stretch. The bound of 100 below is the whole way from the press.
  input.PointerMove({100, 135});
  input.PointerMove({100, 50});
  runtime.Tick();
  float stretched = scroll->content->AnchoredPosition().y;
  EXPECT_LT(stretched, 0);
  EXPECT_GT(stretched, -100);
  input.PointerUp({100, 50});
  runtime.TickFrames(120);
  EXPECT_NEAR(scroll->content->AnchoredPosition().y, 0, 0.5);
}

TEST_F(WidgetTest, ScrollRectWheelIsClampedAndReportsNormalizedPosition) {
  auto scroll = MakeScrollView(ScrollRect::MovementType::Clamped);
  scroll->scrollSensitivity = 100;
  std::vector<float> positions;
  scroll->onValueChanged.AddListener([&](Vector2 p) { positions.push_back(p.y); });
  runtime.Tick();
  input.Scroll({100, 100}, {0, -3});  // wheel down: further into the content
  runtime.Tick();
  EXPECT_FLOAT_EQ(scroll->content->AnchoredPosition().y, 300);
  // At sensitivity 100 the first scroll of −3 moved the content by 300. This one asks for 3000
  // more, which the clamped mode cuts at the end of the content.
  input.Scroll({100, 100}, {0, -30});
  runtime.Tick();
  EXPECT_FLOAT_EQ(scroll->content->AnchoredPosition().y, 800);  // 1000 − 200: the end
  EXPECT_FLOAT_EQ(positions.back(), 0);                            // the bottom
  // Normalized y runs against anchored y: 1 is the top and 0 the bottom. Setting it moves the
  // content at once, without a tick.
  scroll->SetNormalizedPosition({0, 1});
  EXPECT_FLOAT_EQ(scroll->content->AnchoredPosition().y, 0);
}

TEST_F(WidgetTest, InputFieldTakesTextWhileSelectedUpToItsLimit) {
  auto canvas = MakeCanvas("Canvas");
  auto object = MakeImage("Field", canvas, {0, 0, 200, 40});
  auto field = object->Owner().AddComponent<InputField>();
  auto label = GameObject::Create("Text", object->OwnerRef())->AddComponent<Text>();
  field->textComponent = label;
  field->characterLimit = 5;
  std::vector<std::string> ended, submitted;
  field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });
  field->onSubmit.AddListener([&](const std::string& s) { submitted.push_back(s); });
  runtime.Tick();

  // All events up to the tick are queued together and handled in order, so this text arrives
  // before the press that selects the field and is dropped.
  input.Text("ignored");  // not selected yet
  input.PointerDown({10, 10});
  input.PointerUp({10, 10});
  input.Text("กขค");
  // The limit counts characters, not bytes. The three Thai letters are 9 bytes in UTF-8 but use 3
  // of the 5 places, so "ab" fits and "cd" is dropped; Backspace then takes the "b".
  input.Text("abcd");
  input.KeyDown(Key::Backspace);
  input.KeyDown(Key::Left);  // edit keys do not navigate away
  runtime.Tick();
  EXPECT_EQ(field->GetText(), "กขคa");
  EXPECT_EQ(label->GetText(), "กขคa");
  EXPECT_TRUE(field->IsFocused());
  input.KeyDown(Key::Return);
  runtime.Tick();
  EXPECT_EQ(submitted, (std::vector<std::string>{"กขคa"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"กขคa"}));
  EXPECT_FALSE(field->IsFocused());
}

TEST_F(WidgetTest, DropdownOpensOnTopAndChoosingClosesIt) {
  auto canvas = MakeCanvas("Canvas");
  MakeImage("Cover", canvas, {0, 0, 800, 600});  // under the list, over nothing else
  auto object = MakeImage("Dropdown", canvas, {100, 400, 200, 40});
  auto dropdown = object->Owner().AddComponent<Dropdown>();
  dropdown->options = {"English", "ไทย", "中文"};
  dropdown->itemHeight = 40;
  // No option has index −1, so the value shows whether the listener ran.
  int chosen = -1;
  dropdown->onValueChanged.AddListener([&](int v) { chosen = v; });
  runtime.Tick();
  input.PointerDown({150, 420});
  input.PointerUp({150, 420});
  runtime.Tick();
  ASSERT_TRUE(dropdown->IsExpanded());
  // Items hang below the caption: the second is 40..80 below its bottom edge.
  auto hits = EventSystem::Current()->RaycastAll({150, 340});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject->Name(), "Item 1");
  input.PointerDown({150, 340});
  input.PointerUp({150, 340});
  runtime.Tick();
  EXPECT_EQ(chosen, 1);
  EXPECT_FALSE(dropdown->IsExpanded());

  // A press outside the open list closes it without choosing.
  dropdown->Show();
  runtime.Tick();
  input.PointerDown({700, 100});
  input.PointerUp({700, 100});
  runtime.Tick();
  EXPECT_FALSE(dropdown->IsExpanded());
  EXPECT_EQ(dropdown->Value(), 1);
}

TEST_F(WidgetTest, EventTriggerCallsTheEntriesForItsTypes) {
  auto canvas = MakeCanvas("Canvas");
  auto trigger = MakeImage("Node", canvas, {0, 0, 50, 50})->Owner().AddComponent<EventTrigger>();
  std::vector<std::string> log;
  trigger->AddEventTrigger(EventTriggerType::PointerEnter, [&](BaseEventData&) { log.push_back("enter"); });
  // Entries receive the base type. The unchecked cast holds because a click carries
  // PointerEventData; it must not be copied to an entry whose event carries something else.
  trigger->AddEventTrigger(EventTriggerType::PointerClick, [&](BaseEventData& d) {
    log.push_back("click at " + std::to_string(static_cast<int>(static_cast<PointerEventData&>(d).position.x)));
  });
  runtime.Tick();
  // No move is queued first: the press alone has to bring the enter, ahead of the click that the
  // release completes.
  input.PointerDown({20, 20});
  input.PointerUp({20, 20});
  runtime.Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "click at 20"}));
}

TEST_F(WidgetTest, CaptureBlursWhatWasDrawnIntoATexture) {
  PixelImage image(9, 1);
  // One lit pixel in a single row. The blur averages three neighbours, so 255 / 3 = 85 lands on x
  // 3, 4 and 5 while x 2 stays 0. The missing rows above and below must not darken the result.
  image.At(4, 0)[0] = 255;
  image.At(4, 0)[3] = 255;
  BoxBlur(image, 1, 1);
  EXPECT_EQ(image.At(3, 0)[0], 85);
  EXPECT_EQ(image.At(4, 0)[0], 85);
  EXPECT_EQ(image.At(2, 0)[0], 0);
  PixelImage big(4, 2);
  big.At(0, 0)[1] = 200;
  // Halving averages blocks of 2×2 pixels: (200 + 0 + 0 + 0) / 4 = 50.
  EXPECT_EQ(ScreenCapture::Downscale(big, 2).At(0, 0)[1], 50);

  std::shared_ptr<TextureHandle> captured;
  ScreenCapture::CaptureAfterRender(4, 2, [&](std::shared_ptr<TextureHandle> t) { captured = std::move(t); });
  runtime.Tick();
  ASSERT_TRUE(captured);
  EXPECT_EQ(captured->Size(), (Vector2{400, 300}));
  // The count drops only when the last owner of the handle goes, so the capture code must not keep
  // a copy after the callback.
  std::size_t textures = renderer.TextureCount();
  captured.reset();  // the previous capture is freed with its handle
  EXPECT_EQ(renderer.TextureCount(), textures - 1);
}

TEST_F(WidgetTest, AtlasSpritesAreFoundByNameAndSlicedImagesKeepTheirBorders) {
  TestSupport::LogCapture log;
  auto dir = TempDir();
  PixelImage sheet(64, 32);
  ASSERT_TRUE(SavePng(sheet, dir / "icons.png"));
  // An entry has two forms: a bare list is the rect alone, and an object can add a border.
  std::ofstream(dir / "icons.json") << R"({"sprites": {"heart": [0, 0, 32, 32],
                                           "panel": {"rect": [32, 0, 32, 32], "border": [8, 8, 8, 8]}}})";
  auto atlas = SpriteAtlas::Load(dir / "icons.png", dir / "icons.json");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->SpriteCount(), 2u);
  EXPECT_EQ(atlas->GetSprite("missing"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Sprite missing not found"));
  auto panel = atlas->GetSprite("panel");
  ASSERT_TRUE(panel);
  EXPECT_FLOAT_EQ(panel->Uv().x, 0.5f);

  // 60 + 32 = 92 runs past the sheet's width of 64. One bad entry refuses the whole atlas, not
  // just that sprite.
  std::ofstream(dir / "bad.json") << R"({"sprites": {"out": [60, 0, 32, 32]}})";
  EXPECT_EQ(SpriteAtlas::Load(dir / "icons.png", dir / "bad.json"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "bad entry 'out'"));
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each message starts with the path to the faulty value, so sprites.a[2] is the third number of
  // "a". The 1e300 case is a valid JSON number that fits a double but not a float.
  const Case faults[] = {
      {R"([1])", "not readable (expected {\"sprites\": {...}}): expected an object"},
      {R"({"sprite": {}})", "sprites: is missing"},
      {R"({"sprites": []})", "sprites: expected an object"},
      {R"({"sprites": {"a": [0, 0, 32]}})", "sprites.a: expected a list of 4 numbers"},
      {R"({"sprites": {"a": [0, 0, "32", 32]}})", "sprites.a[2]: expected a number"},
      {R"({"sprites": {"a": [0, 0, 1e300, 32]}})", "sprites.a[2]: expected a number that fits a float"},
      {R"({"sprites": {"a": {"border": [1, 1, 1, 1]}}})", "sprites.a.rect: is missing"},
      {R"({"sprites": {"a": {"rect": [0, 0, 8, 8], "border": {}}}})", "sprites.a.border: expected a list"},
  };
  for (const auto& c : faults) {
    SCOPED_TRACE(c.text);
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(dir / "bad.json", std::ios::trunc) << c.text;
    // Without this, a message left by an earlier case could satisfy the check.
    log.Clear();
    EXPECT_EQ(SpriteAtlas::Load(dir / "icons.png", dir / "bad.json"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected));
  }

  auto canvas = MakeCanvas("Canvas");
  auto image = MakeImage("Popup", canvas, {0, 0, 200, 100});
  image->SetSprite(panel);
  image->SetType(Image::Type::Sliced);
  runtime.Tick();
  const DrawList& list = renderer.Frame()[0];
  // Slicing makes a 3×3 grid of quads with four vertices each, 36 in all. Vertices 0 and 2 are
  // opposite corners of the first quad.
  ASSERT_EQ(list.Vertices().size(), 9u * 4);
  // The bottom-left corner piece is 8×8 whatever the image's size.
  EXPECT_EQ(list.Vertices()[0].position, (Vector2{0, 0}));
  EXPECT_EQ(list.Vertices()[2].position, (Vector2{8, 8}));
  EXPECT_EQ(list.Commands()[0].texture, panel->texture);
  std::filesystem::remove_all(dir);
}

TEST_F(WidgetTest, AnImageIsMeshedAgainOnlyWhenItsSpriteChanges) {
  auto first = std::make_shared<Sprite>(), second = std::make_shared<Sprite>();
  first->texture = 11;
  second->texture = 12;
  auto image = MakeImage("Icon", MakeCanvas("Canvas"), {0, 0, 20, 20});
  struct Step {
    const char* name;
    std::shared_ptr<Sprite> sprite;
    bool remeshed;
  };
  // The steps build on each other: a repeated sprite, or a repeated null, is clean only because
  // the step before has already set it.
  const Step steps[] = {
      {"a sprite", first, true},   {"the same sprite", first, false}, {"another sprite", second, true},
      {"none", nullptr, true},     {"none again", nullptr, false},    {"the first back", first, true},
  };
  // Clears the dirty state left by creation, so IsDirty in the loop answers for SetSprite alone.
  // The tick inside the loop does the same for the next step.
  runtime.Tick();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    image->SetSprite(step.sprite);
    EXPECT_EQ(image->IsDirty(), step.remeshed);
    runtime.Tick();
    EXPECT_EQ(image->MainTexture(), step.sprite ? step.sprite->texture : 0);
    EXPECT_FALSE(image->IsDirty());
  }
}

TEST_F(WidgetTest, CanvasScalerMatchesTheReferenceResolution) {
  auto canvas = MakeCanvas("Canvas");
  auto scaler = canvas->AddComponent<CanvasScaler>();
  scaler->referenceResolution = {400, 600};
  // 0 scales by width alone and 1 by height alone. The reference is chosen so that the two ratios
  // differ and cannot be mistaken for each other.
  scaler->matchWidthOrHeight = 0;
  scaler->Apply();
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 2);  // 800 / 400
  scaler->matchWidthOrHeight = 1;
  scaler->Apply();
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->ScaleFactor(), 1);  // 600 / 600
}

TEST_F(WidgetTest, UiTweensFadeGroupsAndStopWithTheirComponent) {
  auto canvas = MakeCanvas("Canvas");
  auto group = canvas->AddComponent<CanvasGroup>();
  bool done = false;
  UITweens::Fade(group, 0, 0.5).OnComplete([&] { done = true; });
  // 40 frames of 0.025 s make 1 s, twice the length of the fade.
  runtime.TickFrames(40, 0.025);
  EXPECT_FLOAT_EQ(group->Alpha(), 0);
  EXPECT_TRUE(done);

  auto image = MakeImage("Image", canvas, {0, 0, 10, 10});
  auto tween = UITweens::Colour(image, {1, 0, 0, 1}, 1.0);
  // 5 × 0.05 = 0.25 s, a quarter of the tween, so green has already left the 1 that a new image
  // starts with.
  runtime.TickFrames(5, 0.05);
  EXPECT_LT(image->GetColor().g, 1);
  // Destroyed in mid-tween. The 30 frames after it bring the time to 1.75 s, well past the tween's
  // 1 s, and it must still not count as complete.
  GameObject::DestroyImmediate(image->OwnerRef());
  runtime.TickFrames(30, 0.05);  // no use of the destroyed graphic, no completion
  EXPECT_FALSE(tween.IsComplete());
}

}  // namespace

// A fitter on an object built without a rect transform adds one while the rebuild walks that
// object's components; the walk must not read the list it reallocated (the sanitizer build
// reports it otherwise).
TEST_F(WidgetTest, LayoutOnAnObjectWithoutARectTransformFitsItsChildren) {
  auto canvas = MakeCanvas("Canvas");
  auto row = GameObject::Create("Row", canvas);
  row->AddComponent<HorizontalLayoutGroup>();
  auto fitter = row->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i) {
    auto cell = MakeRect("Cell", row, {0, 0, 10, 10});
    // The cells are 10 wide but ask for 40, and the fitter follows what they ask for: 3 × 40 =
    // 120, with no spacing or padding set here.
    cell->AddComponent<LayoutElement>()->preferredWidth = 40;
  }
  // Runs the layout directly instead of through a tick, so the result can be read on the next
  // line.
  LayoutRebuilder::RebuildAll();
  ASSERT_NE(row->GetComponent<RectTransform>(), nullptr);
  EXPECT_FLOAT_EQ(row->GetComponent<RectTransform>()->GetRect().width, 120);
}
