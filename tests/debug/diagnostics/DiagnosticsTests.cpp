// The diagnostics on the virtual clock: the frame-rate ring, the renderer's counts, the log
// switch, the camera log, and the touch report over a collider fixture and a UI canvas.
#include "debug/diagnostics/CameraTransformDebug.h"
#include "debug/diagnostics/DebugText.h"
#include "debug/diagnostics/FPSPerformance.h"
#include "debug/diagnostics/GUIDebug.h"
#include "debug/diagnostics/LogController.h"
#include "debug/diagnostics/TouchObjectDebugger.h"
#include "engine/input/InputSystem.h"
#include "engine/kernel/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace Engine;
using namespace Halfday;

namespace {

// Members are built top down and destroyed in reverse. The UI system is given the runtime and the
// renderer, so it has to come after both and go before them; the log capture is there before the
// runtime starts and outlasts it.
struct DiagnosticsTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{800, 600};
  UISystem ui{runtime, &renderer};
  Input::InputSystem input;

  DiagnosticsTest() { input.AttachTo(runtime); }
  // The log switch is global state. Turning it on again here keeps a test that stopped halfway
  // with the log off from silencing the tests after it.
  ~DiagnosticsTest() override { Log::SetEnabled(true); }

  Ref<Text> MakeText(const std::string& name) { return GameObject::Create(name)->AddComponent<Text>(); }
  // Matches on the text alone, whatever the level, over everything captured since the last clear.
  // A line counts once even if the part occurs in it twice.
  int InfoLines(const std::string& part) const {
    int n = 0;
    for (auto& line : log.Lines()) n += line.text.find(part) != std::string::npos;
    return n;
  }
};

TEST_F(DiagnosticsTest, FrameRateOverTheRing) {
  struct Case {
    std::vector<float> entries;
    int rate;
  };
  // The rate is the ring's 50 entries divided by their sum: 50 / 0.25 = 200 for a single written
  // entry, and 50 / (50 * 0.05) = 20 for a full ring. A sum of zero or less gives 0.
  const Case cases[] = {
      {{}, 0},                             // a frozen clock: nothing to divide by
      {{0.25f}, 200},                      // unwritten entries count as 0: an over-estimate
      {{4.0f}, 12},                        // 12.5: halves go to the even neighbour
      {{20.0f}, 2},                        // 2.5
      {{0.75f}, 67},                       // 66.67
      {std::vector<float>(50, 0.05f), 20}, // the ring full
      {{1e-45f}, INT_MAX},                 // a rate beyond int is held at its top
      {{-1.0f}, 0},
  };
  for (const Case& c : cases) {
    // The braces zero the slots a row does not fill, which the rows with one entry depend on. A
    // row may hold at most RingSize entries, or the copy would run past the array.
    std::array<float, FPSPerformance::RingSize> ring{};
    std::copy(c.entries.begin(), c.entries.end(), ring.begin());
    EXPECT_EQ(FPSPerformance::FrameRate(ring), c.rate) << (c.entries.empty() ? 0.0f : c.entries[0]);
  }
}

TEST_F(DiagnosticsTest, PanelSamplesEveryFifthOfASecondAndALongFrameDoesNotStallIt) {
  auto panel = GameObject::Create("Panel")->AddComponent<FPSPerformance>();
  panel->_fpsTxt = MakeText("Fps");
  panel->_memoryRecorderTxt = MakeText("Memory");
  panel->_gcMemoryRecorderTxt = MakeText("Heap");
  // The set-pass text stays unset, so sampling also has to work with a text missing.
  panel->_drawCallCountRecorderTxt = MakeText("Draws");
  // Frames of 1/16 s: the 0.2 s countdown runs out at every fourth.
  runtime.TickFrames(3, 0.0625);
  // Three frames make 0.1875 s, still short of 0.2. A sixteenth is exact in binary, so the frame
  // on which the countdown ends does not depend on rounding.
  EXPECT_EQ(panel->lastFrameIndex, 0);
  runtime.Tick(0.0625);
  EXPECT_EQ(panel->lastFrameIndex, 1);
  EXPECT_EQ(panel->_fpsTxt->GetText(), "FPS800");  // 50 / 0.0625 while 49 entries are still 0
  EXPECT_NE(panel->_memoryRecorderTxt->GetText(), "System Memory: 0 MB");
  // Finding the prefix at position 0 is a starts-with check; the figure after it depends on the
  // running process and cannot be fixed here.
  EXPECT_EQ(panel->_gcMemoryRecorderTxt->GetText().rfind("GC Memory: ", 0), 0u);
  EXPECT_EQ(panel->_drawCallCountRecorderTxt->GetText().rfind("Draw Calls : ", 0), 0u);

  runtime.Tick(0.5);  // past the countdown at once: sampled this frame
  EXPECT_EQ(panel->lastFrameIndex, 2);
  // lastFrameIndex is the slot to be written next: it stood at 1 before this sample, so the long
  // frame is in slot 1 and the index has moved on to 2.
  EXPECT_NEAR(panel->FrameDeltaTimes()[1], 0.5f, 1e-6f);
  // The countdown starts afresh after the long frame. Had the 0.3 s overshoot been carried over,
  // these three short frames would have sampled too.
  runtime.TickFrames(3, 0.0625);
  EXPECT_EQ(panel->lastFrameIndex, 2);
  runtime.Tick(0.0625);
  EXPECT_EQ(panel->lastFrameIndex, 3);

  runtime.TickFrames(4 * 49, 0.0625);  // 52 samples: the ring wrapped past the long frame
  // 52 samples leave the index at 52 - 50 = 2. The 52nd went into slot 1 and replaced the 0.5 s
  // entry, so each slot now holds 0.0625 and the rate is 50 / 3.125 = 16. One sample fewer would
  // leave the long frame in the sum.
  EXPECT_EQ(panel->lastFrameIndex, 2);
  EXPECT_EQ(panel->_fpsTxt->GetText(), "FPS16");

  panel->SetEnabled(false);
  // Disabling the panel also lets go of its counters.
  EXPECT_FALSE(panel->Counters());
}

TEST_F(DiagnosticsTest, PanelFrozenClockShowsZero) {
  auto panel = GameObject::Create("Panel")->AddComponent<FPSPerformance>();
  panel->_fpsTxt = MakeText("Fps");
  // A tick of zero length cannot run the countdown down, so the timer is set to expired by hand to
  // get a sample.
  panel->updateTimer = 0;
  runtime.Tick(0);
  EXPECT_EQ(panel->_fpsTxt->GetText(), "FPS0");
}

TEST_F(DiagnosticsTest, RendererCountsDrawAndTextureChanges) {
  // Textures 0, 7, 7, 0 across two lists: four draws, three changes of texture.
  auto list = [](std::initializer_list<TextureId> textures) {
    DrawList l;
    RenderVertex v[3]{};
    std::uint32_t i[3] = {0, 1, 2};
    // The clip width is the texture id plus one, so texture 0 still has a rectangle that is not
    // empty.
    for (TextureId t : textures) l.Add(t, ClipRect{0, 0, static_cast<float>(t + 1), 1}, v, 3, i, 3);
    return l;
  };
  renderer.BeginFrame({});
  renderer.Submit(list({0, 7}));
  renderer.Submit(list({7, 0}));
  EXPECT_EQ(renderer.Counts().DrawCalls, 4);
  // The first draw counts as a change, then 0 to 7 and 7 to 0. The second list opens with the
  // texture the first one ended on, so crossing from list to list adds nothing.
  EXPECT_EQ(renderer.Counts().SetPassCalls, 3);
  // A new frame starts the counts from zero; they do not add up over frames.
  renderer.BeginFrame({});
  EXPECT_EQ(renderer.Counts().DrawCalls, 0);

  // The panel reads the counts of the frame drawn before its update.
  auto canvas = GameObject::Create("Canvas");
  RectTransform::Ensure(*canvas);
  canvas->AddComponent<Canvas>();
  GameObject::Create("Image", canvas)->AddComponent<Image>();
  auto panel = GameObject::Create("Panel")->AddComponent<FPSPerformance>();
  panel->_drawCallCountRecorderTxt = MakeText("Draws");
  panel->_setPassCallRecorderTxt = MakeText("Passes");
  // 0.4 s is twice the panel's 0.2 s countdown, so at least one sample falls after frames that
  // drew the canvas.
  runtime.TickFrames(8, 0.05);
  EXPECT_GE(renderer.Counts().DrawCalls, 1);
  // The panel's sample may be some frames older than the renderer's counts. The two agree because
  // the scene does not change between those frames.
  EXPECT_EQ(panel->_drawCallCountRecorderTxt->GetText(), "Draw Calls : " + std::to_string(renderer.Counts().DrawCalls));
  EXPECT_EQ(panel->_setPassCallRecorderTxt->GetText(),
            "SetPass Calls : " + std::to_string(renderer.Counts().SetPassCalls));
}

TEST_F(DiagnosticsTest, LogSwitchSilencesTheNextFrameAndRestores) {
  auto controller = GameObject::Create("Logs")->AddComponent<LogController>();
  Log::Info("before");
  // Setting the field does nothing by itself; the controller applies it during a tick, so each
  // change here is followed by one before the log is tried.
  controller->_enableLogging = false;
  runtime.Tick();
  Log::Info("while off");
  Log::Error("error while off");
  controller->_enableLogging = true;
  runtime.Tick();
  Log::Info("after");
  EXPECT_EQ(InfoLines("before"), 1);
  // Covers the error line as well, since its text contains the same words: the switch silences
  // errors along with information.
  EXPECT_EQ(InfoLines("while off"), 0);
  EXPECT_EQ(InfoLines("after"), 1);

  // A switch removed while off leaves the log on.
  controller->_enableLogging = false;
  runtime.Tick();
  EXPECT_FALSE(Log::Enabled());
  GameObject::Destroy(controller->OwnerRef());
  runtime.Tick();
  EXPECT_TRUE(Log::Enabled());
}

TEST_F(DiagnosticsTest, HierarchyPaths) {
  auto root = GameObject::Create("Root");
  auto canvas = GameObject::Create("Canvas", root);
  auto button = GameObject::Create("Button", canvas);
  // Given the leaf, the path still reads from the root down. A null object yields a marker text,
  // so callers can print the result without a check.
  EXPECT_EQ(DebugText::HierarchyPath(button.get()), "Root / Canvas / Button");
  EXPECT_EQ(DebugText::HierarchyPath(root.get()), "Root");
  EXPECT_EQ(DebugText::HierarchyPath(nullptr), "<null>");
}

TEST_F(DiagnosticsTest, CameraLogEveryIntervalOfUnscaledTime) {
  auto debug = GameObject::Create("CameraDebug")->AddComponent<CameraTransformDebug>();
  runtime.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[CameraTransformDebug] No cameras found."));

  auto eye = GameObject::Create("Eye");
  eye->SetTag("MainCamera");
  eye->SetPosition({1, 2, 3});
  eye->AddComponent<Camera>();
  auto off = GameObject::Create("Spare");
  // Disabled cameras are listed too: this one brings the count to 2 and is reported with Enabled:
  // False.
  off->AddComponent<Camera>()->SetEnabled(false);
  // Drops what the tick without cameras wrote, so that the counts below cover only the timed run.
  log.Clear();
  runtime.SetTimeScale(0);  // unscaled time still runs
  runtime.TickFrames(30, 0.05);  // 1.5 s: six reports, one each 0.25 s
  EXPECT_EQ(InfoLines("Found 2 camera(s)"), 6);
  EXPECT_TRUE(log.Contains(LogLevel::Info,
                           "[CameraTransformDebug] #0 Name: Eye | Scene: " + eye->GetScene()->Name() +
                               " | Enabled: True | ActiveInHierarchy: True | Tag: MainCamera | Position: (1.00, 2.00, "
                               "3.00) | Rotation: (0.00, 0.00, 0.00) | Scale: (1.00, 1.00, 1.00)"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "#1 Name: Spare | Scene: " + off->GetScene()->Name() + " | Enabled: False"));
}

// The camera stands at z = -10 and looks along +z. The renderer is 800 by 600, so a touch at (400,
// 300) sends its ray straight down the z axis, where the fixture places its targets.
struct TouchTest : DiagnosticsTest {
  Ref<TouchObjectDebugger> debugger;

  TouchTest() {
    auto eye = GameObject::Create("Eye");
    eye->SetTag("MainCamera");
    eye->SetPosition({0, 0, -10});
    eye->AddComponent<Camera>();
    debugger = GameObject::Create("Touches")->AddComponent<TouchObjectDebugger>();
  }
  // A collider fixture on the line of sight through the screen's centre: a box, a trigger
  // sphere behind it, a circle in the 2D plane, and colliders off to the side.
  void Fixture() {
    auto box = GameObject::Create("Crate", GameObject::Create("Shelf"));
    // The box is one unit wide, so its front face is at z = -5.5, 4.5 units from the camera. The
    // ball's near side, at z = 4.5, is 14.5 units away in the same way.
    box->SetPosition({0, 0, -5});
    box->AddComponent<BoxCollider>();
    auto ball = GameObject::Create("Ball");
    ball->SetTag("Player");
    ball->SetLayer(4);
    ball->SetPosition({0, 0, 5});
    ball->AddComponent<SphereCollider>()->isTrigger = true;
    auto coin = GameObject::Create("Coin");
    coin->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
    auto aside = GameObject::Create("Aside");
    aside->SetPosition({40, 0, 0});
    aside->AddComponent<BoxCollider>();
    aside->AddComponent<BoxCollider2D>();
  }
};

TEST_F(TouchTest, EmptySpaceReportsNoHitsOfAnyKind) {
  // With an event system present, an empty result reads "none"; without one the report says so
  // instead, as the next test expects.
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  runtime.Tick();
  EXPECT_EQ(debugger->Report("TOUCH fingerId=0", {400, 300}),
            "[TouchObjectDebugger] TOUCH fingerId=0 at screen position: (400.00, 300.00)\n"
            "UI Hits: none\n3D Hits: none\n2D Hits: none");
}

TEST_F(TouchTest, ColliderFixtureHitsInDistanceOrder) {
  Fixture();
  runtime.Tick();
  std::string report = debugger->Report("test", {400, 300});
  EXPECT_EQ(report,
            "[TouchObjectDebugger] test at screen position: (400.00, 300.00)\n"
            "UI Hits: no event system\n"
            "3D Hits (2):\n"
            "  [3D 0] Shelf / Crate | Layer=Default(0) | Tag=Untagged | Distance=4.500 | Point=(0.00, 0.00, -5.50) | "
            "Normal=(0.00, 0.00, -1.00) | Collider=BoxCollider\n"
            "  [3D 1] Ball | Layer=Water(4) | Tag=Player | Distance=14.500 | Point=(0.00, 0.00, 4.50) | "
            "Normal=(0.00, 0.00, -1.00) | Collider=SphereCollider\n"
            "2D Hits (1):\n"
            "  [2D 0] Coin | Layer=Default(0) | Tag=Untagged | Collider=CircleCollider2D");

  // Ignoring triggers and masking layers leave the box alone; the distance cap leaves nothing.
  debugger->triggerInteraction = QueryTriggerInteraction::Ignore;
  EXPECT_NE(debugger->Report("t", {400, 300}).find("3D Hits (1):\n  [3D 0] Shelf / Crate"), std::string::npos);
  // The trigger sphere has to be hittable again, or the layer mask below would find nothing at
  // all.
  debugger->triggerInteraction = QueryTriggerInteraction::Collide;
  debugger->layerMask = LayerMask::GetMask({"Water"});
  std::string masked = debugger->Report("t", {400, 300});
  EXPECT_NE(masked.find("3D Hits (1):\n  [3D 0] Ball"), std::string::npos);
  // The mask holds for the 2D query as well: the coin is on the default layer and drops out.
  EXPECT_NE(masked.find("2D Hits: none"), std::string::npos);
  // All layers are let in again so that only the distance cap can empty the result: the nearest
  // face is 4.5 units away, past the cap of 1.
  debugger->layerMask = LayerMask::AllLayers;
  debugger->maxDistance = 1;
  EXPECT_NE(debugger->Report("t", {400, 300}).find("3D Hits: none"), std::string::npos);
}

TEST_F(TouchTest, UIHitsNameTheHierarchyPathAndOrder) {
  GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto root = GameObject::Create("Root");
  auto canvasObject = GameObject::Create("Canvas", root);
  RectTransform::Ensure(*canvasObject);
  // The order is set on the canvas, yet it is reported on the line of the button beneath it.
  canvasObject->AddComponent<Canvas>()->SetSortingOrder(3);
  canvasObject->AddComponent<GraphicRaycaster>();
  auto button = GameObject::Create("Button", canvasObject);
  RectTransform::Ensure(*button);
  button->SetLayer(5);
  button->AddComponent<Image>();
  runtime.Tick();
  std::string report = debugger->Report("t", {400, 300});
  // The whole report is added to the failure message, because a failed search would otherwise show
  // only a position.
  EXPECT_NE(report.find("UI Hits (1):\n  [UI 0] Root / Canvas / Button | Layer=UI(5) | Distance=0.000 | SortingOrder=3"),
            std::string::npos)
      << report;
}

TEST_F(TouchTest, TouchesReportWhenTheyBeginAndWhileHeldWhenAsked) {
  // The debugger is never handed an input system, so the fixture's own has to be the current one
  // before touches are fed to it.
  ASSERT_EQ(Input::InputSystem::Current(), &input);
  auto& screen = input.AddDevice(Input::DeviceKind::Touchscreen);
  input.SetTouch(screen, 1, true, {10, 20});
  runtime.Tick();
  runtime.Tick();  // held: no second report
  EXPECT_EQ(InfoLines("TOUCH fingerId=1 at screen position: (10.00, 20.00)"), 1);
  debugger->logEveryFrameWhileHolding = true;
  runtime.Tick();
  // Counts are totals since the capture began: one report from the press and one from this held
  // frame. The release below must leave the total at 2.
  EXPECT_EQ(InfoLines("TOUCH fingerId=1"), 2);
  input.SetTouch(screen, 1, false, {10, 20});
  runtime.Tick();
  EXPECT_EQ(InfoLines("TOUCH fingerId=1"), 2);

  // The drag log names the selected object while the primary touch is down.
  auto events = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  auto drag = GameObject::Create("Drags")->AddComponent<RaycastDebug>();
  events->SetSelectedGameObject(GameObject::Create("Slider"));
  runtime.Tick();
  // An object is selected, but no touch is down, so there is no drag to log.
  EXPECT_EQ(InfoLines("Dragging: "), 0);
  input.SetTouch(screen, 0, true, {5, 5});
  runtime.Tick();
  EXPECT_EQ(InfoLines("Dragging: Slider"), 1);
  input.SetTouch(screen, 0, false, {5, 5});
  runtime.Tick();
  EXPECT_EQ(InfoLines("Dragging: Slider"), 1);
  GameObject::Destroy(drag->OwnerRef());
  // The press of touch 0 above has already produced a report. Without clearing, the last check for
  // no such line would fail.
  log.Clear();

  // Without a camera the report is a warning only.
  GameObject::DestroyImmediate(Camera::Main()->OwnerRef());
  // The target is cleared as well as the main camera destroyed, so the debugger is left with
  // neither to use.
  debugger->targetCamera = nullptr;
  input.SetTouch(screen, 0, true, {1, 1});
  runtime.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[TouchObjectDebugger] No camera found."));
  EXPECT_EQ(InfoLines("TOUCH fingerId=0"), 0);
}

}  // namespace

namespace {

struct GuiDebugTest : DiagnosticsTest {
  GuiPointer pointer;
  Ref<GUIDebug> panel;

  GuiDebugTest() {
    // The text is static and outlives a panel, so each test sets it back to a known start.
    GUIDebug::SetLongString("This is a long-ish string");
    panel = GameObject::Create("Logs")->AddComponent<GUIDebug>();
    // The source reads the fixture's pointer at each call, so a change to the member takes effect
    // on the next tick without setting the source again.
    panel->SetPointerSource([this] { return pointer; });
  }
  // A press and release at a point given from the top left, as the panel is laid out.
  void Click(Vector2 fromTopLeft) {
    // Pointer positions count up from the bottom of the 600-pixel screen: 310 from the top becomes
    // 290. Press and release each get a tick, so the panel sees them as separate frames.
    pointer.position = {fromTopLeft.x, 600 - fromTopLeft.y};
    pointer.down = true;
    runtime.Tick();
    pointer.down = false;
    runtime.Tick();
  }
};

TEST_F(GuiDebugTest, LogAppendsWhetherShownOrNotAndKeepsTheNewestMebibyte) {
  GUIDebug::Log("first");
  EXPECT_EQ(GUIDebug::LongString(), "This is a long-ish string\nfirst");

  std::string line(1000, 'x');
  // Each message is up to 1004 bytes and a line break, about 1.1 million bytes in all, which is
  // enough to push the oldest lines out.
  for (int i = 0; i < 1100; ++i) GUIDebug::Log(std::to_string(i) + line);
  std::string text = GUIDebug::LongString();
  EXPECT_LE(text.size(), GUIDebug::MaxTextBytes);
  // Trimming may take the rest of a cut line, at most about 1005 bytes, so the text stays within
  // 1100 bytes of the cap.
  EXPECT_GT(text.size(), GUIDebug::MaxTextBytes - 1100);
  EXPECT_EQ(text.substr(text.size() - line.size() - 4), "1099" + line);
  EXPECT_EQ(text.find("This is"), std::string::npos);
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[0])));  // cut after a line break

  // One message bigger than the cap keeps its end, never half a character.
  std::string thai;
  for (int i = 0; i < 400000; ++i) thai += "ก";  // three bytes each
  GUIDebug::SetLongString(thai);
  text = GUIDebug::LongString();
  EXPECT_LE(text.size(), GUIDebug::MaxTextBytes);
  // A mebibyte is one byte more than a multiple of three, so a plain cut at the cap would leave a
  // stray byte in front.
  EXPECT_EQ(text.size() % 3, 0u);
  EXPECT_EQ(text.substr(0, 3), "ก");
}

TEST_F(GuiDebugTest, PanelDrawsThroughTheDrawListsOnlyWhileShown) {
  runtime.Tick();
  // The number of draw lists shows whether the panel drew: it adds one list of its own after the
  // canvases' list.
  ASSERT_EQ(renderer.Frame().size(), 1u);  // the canvases only
  panel->showGUI = true;
  runtime.Tick();
  ASSERT_EQ(renderer.Frame().size(), 2u);
  EXPECT_GT(renderer.Frame()[1].Commands().size(), 3u);  // view, buttons, their labels and the text
  EXPECT_EQ(panel->messageStyle.color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(panel->messageStyle.fontSize, 15);

  Click({10, 310});  // below the 300-pixel view: "Add More Text"
  EXPECT_EQ(GUIDebug::LongString(), "This is a long-ish string\nHere is another line");
  Click({10, 10});  // "Clear", at the top of the view
  EXPECT_EQ(GUIDebug::LongString(), "");

  panel->showGUI = false;
  runtime.Tick();
  EXPECT_EQ(renderer.Frame().size(), 1u);
}

TEST_F(GuiDebugTest, ALongTextLaysOutOnlyTheLinesInViewAndTheWheelScrollsWithinIt) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
  GUIDebug::SetLongString(text);
  panel->showGUI = true;
  runtime.Tick();
  ASSERT_NE(panel->Gui(), nullptr);
  // The view is 300 pixels high and lines are over 10 pixels apart, so about 30 fit; 60 leaves
  // room to spare while still ruling out a layout of all 20000.
  EXPECT_LT(panel->Gui()->LinesDrawn(), 60);

  // 500 from the bottom is 100 from the top, within the view's 300 pixels.
  pointer.position = {100, 500};  // inside the view
  pointer.scroll = -1e7f;  // far past the end: held at the content's end
  runtime.Tick();
  runtime.Tick();
  float end = panel->scrollPosition.y;
  EXPECT_GT(end, 20000.0f * 10);
  // The wheel value is still set, so this tick scrolls down again; an unchanged position shows
  // that it is held at the end.
  runtime.Tick();
  EXPECT_EQ(panel->scrollPosition.y, end);
  EXPECT_LT(panel->Gui()->LinesDrawn(), 60);
  pointer.scroll = 1e7f;
  runtime.Tick();
  EXPECT_EQ(panel->scrollPosition.y, 0);
}

}  // namespace
