// The in-game loading overlay, the plain progress bar and the floating popups, on the virtual
// clock over a real UI system.
#include "core/loadinglayer/LoadScreenIngameLayer.h"
#include "core/loadinglayer/LoadingScreen.h"
#include "core/loadinglayer/SimplePopup.h"
#include "engine/kernel/Await.h"
#include "engine/ui/Camera.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/LogCapture.h"

#include <cmath>
#include <optional>
#include <stdexcept>

using namespace Engine;
using Halfday::ILoader;
using Halfday::LoadingScreen;
using Halfday::LoadScreenIngameLayer;
using Halfday::SimplePopup;

namespace {

// One journal entry: the loader's name followed by " start" or " end", and the game time in
// seconds at that moment.
struct Noted {
  std::string name;
  double time;
};

// A loader that takes half a second of game time, reports halfway, and notes when it ran.
class TimedLoader : public ILoader {
 public:
  // The journal and the runtime are held by reference, so both must outlive the loader. With fails
  // set, LoadStart throws after its delay.
  TimedLoader(std::string name, std::vector<Noted>& journal, Runtime& runtime, bool fails = false)
      : _name(std::move(name)), _journal(journal), _runtime(runtime), _fails(fails) {}

  std::function<void()> OnComplete() const override { return _complete.AsFunction(); }
  // A new callback is added to those already there and replaces none of them; the getter hands out
  // the whole list as one function.
  void SetOnComplete(std::function<void()> c) override { _complete.Add(std::move(c)); }
  std::function<void(float)> OnProgress() const override { return _progress.AsFunction(); }
  void SetOnProgress(std::function<void(float)> c) override { _progress.Add(std::move(c)); }
  void PrepareLoad(bool) override {}
  void AddLoadingQueue() override {}
  // A failing loader leaves a start entry but no end entry and reports no progress, because it
  // throws after the wait, on a later frame than its start. LoadStart does not raise _complete
  // itself, so a run has to go by the end of the task.
  Task<void> LoadStart() override {
    _journal.push_back({_name + " start", _runtime.Time().Time});
    co_await Delay(0.5);
    if (_fails) throw std::runtime_error(_name + " has no data");
    _progress.Invoke(0.5f);
    _journal.push_back({_name + " end", _runtime.Time().Time});
  }

 private:
  std::string _name;
  std::vector<Noted>& _journal;
  Runtime& _runtime;
  bool _fails;
  Halfday::CallbackList<> _complete;
  Halfday::CallbackList<float> _progress;
};

// Each MakeLayer call overwrites group, bar and percent, so Shown and Hidden speak of the overlay
// made last.
class LoadingLayerTest : public UiTest::UiFixture {
 protected:
  // The overlay as scene data places it: its canvas at order 0, a group, a bar and a text.
  Ref<LoadScreenIngameLayer> MakeLayer() {
    auto canvas = MakeCanvas("LoadingLayer");
    // The object stays inactive while its parts are added and assigned, so the overlay becomes
    // active with all its references in place.
    canvas->SetActive(false);
    group = canvas->AddComponent<CanvasGroup>();
    bar = MakeRect("Bar", canvas, {0, 0, 200, 20})->AddComponent<Slider>();
    percent = MakeRect("Percent", canvas, {0, 30, 200, 20})->AddComponent<Text>();
    auto layer = canvas->AddComponent<LoadScreenIngameLayer>();
    layer->m_Canvas = canvas->GetComponent<Canvas>();
    layer->m_CanvasGroup = group;
    layer->m_SliderDownloadBar = bar;
    layer->m_PercentText = percent;
    canvas->SetActive(true);
    return layer;
  }
  // Shown and Hidden are not opposites: with the alpha partway, or with the flags out of step with
  // it, both are false. That is why tests check the state they expect and not the negation of the
  // other.
  bool Shown() const { return group->Alpha() == 1 && group->BlocksRaycasts() && group->Interactable(); }
  bool Hidden() const { return group->Alpha() == 0 && !group->BlocksRaycasts() && !group->Interactable(); }
  void Seconds(double s) {
    // Advances in frames of 0.05 s. The small margin keeps rounding in the running sum from adding
    // a frame: 0.95 gives 19 ticks, not 20.
    for (double t = 0; t < s - 1e-9; t += 0.05) runtime.Tick(0.05);
  }

  Ref<CanvasGroup> group;
  Ref<Slider> bar;
  Ref<Text> percent;
  std::vector<Noted> journal;
  TestSupport::LogCapture log;
};

TEST_F(LoadingLayerTest, PercentTextsShowNinetyNineForAFinishedLoaderAndAHundredForAScene) {
  auto layer = MakeLayer();
  runtime.Tick();
  EXPECT_TRUE(Hidden());  // its first frame hides it
  struct Case {
    float percent;
    bool scene;
    const char* text;
  };
  // Only the text depends on the kind of load. The bar takes the given fraction in both cases, so
  // a loader at 1 fills the bar while its text stays at 99%.
  for (Case c : {Case{0.5f, false, "Loading... 49%"}, Case{1, false, "Loading... 99%"},
                 Case{0.5f, true, "Loading... 50%"}, Case{1, true, "Loading... 100%"}}) {
    SCOPED_TRACE(c.text);
    if (c.scene) layer->LoadSceneHandler(c.percent, false);
    else layer->LoadResoucesHandler(c.percent, false);
    EXPECT_EQ(percent->GetText(), c.text);
    EXPECT_FLOAT_EQ(bar->Value(), c.percent);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Loading Resource : 99%"));

  // A finished scene load with auto-hide shows the overlay and hides it a second later.
  layer->DialogHide();
  layer->LoadSceneHandler(1, true);
  EXPECT_TRUE(Shown());
  // The two waits bracket the one-second delay: still shown after 0.95 s, hidden by 1.05 s.
  Seconds(0.95);
  EXPECT_TRUE(Shown());
  Seconds(0.1);
  EXPECT_TRUE(Hidden());
}

TEST_F(LoadingLayerTest, BringToFrontRisesOneAboveEveryCanvasAndStopsAtTheTop) {
  auto layer = MakeLayer();
  MakeCanvas("Menu", 40);
  runtime.Tick();
  layer->BringToFront();
  EXPECT_EQ(layer->m_Canvas->SortingOrder(), 41);
  layer->BringToFront();  // its own canvas counts
  EXPECT_EQ(layer->m_Canvas->SortingOrder(), 42);

  // With a canvas already at the largest order, one above it would leave the range. The overlay
  // has to settle at the maximum, and the second call shows that repeating it changes nothing.
  MakeCanvas("Top", Canvas::MaxSortingOrder);
  layer->BringToFront();
  layer->BringToFront();
  EXPECT_EQ(layer->m_Canvas->SortingOrder(), Canvas::MaxSortingOrder);
}

TEST_F(LoadingLayerTest, ARunLoadsInOrderWithItsWaitsAndKeepsTheOverlayShown) {
  // Registered before the overlay's first frame: the lists exist from construction.
  auto layer = MakeLayer();
  auto first = std::make_shared<TimedLoader>("first", journal, runtime);
  auto second = std::make_shared<TimedLoader>("second", journal, runtime);
  layer->RegisterLoading(first);
  layer->RegisterLoading(second);
  runtime.Tick(0.05);
  double completedAt = -1;
  // The callback is added before the launch and records the game time, so that the pause after the
  // last loader can be measured.
  layer->OnComplete().Add([&] { completedAt = runtime.Time().Time; });

  auto run = layer->LaunchLoader();
  auto late = std::make_shared<TimedLoader>("late", journal, runtime);
  layer->RegisterLoading(late);  // waits for the next run
  EXPECT_TRUE(Shown());
  // Each loader needs about 1 s shown, 0.1 s of wait and 0.5 s of loading, so two take 3.2 s. The
  // closing second brings that to 4.2 s, which leaves room within 5 s for frame rounding.
  Seconds(5);
  ASSERT_TRUE(run.IsDone());
  // Strictly one after the other, each after 1 s shown and 100 ms, and the completion a second
  // after the last.
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal[0].name, "first start");
  EXPECT_EQ(journal[1].name, "first end");
  EXPECT_EQ(journal[2].name, "second start");
  EXPECT_EQ(journal[3].name, "second end");
  EXPECT_GE(journal[0].time, 1.1);
  EXPECT_GE(journal[2].time - journal[1].time, 1.1);
  // The completion is due one second after the last loader's end, and frames are 0.05 s long, so
  // the window up to 1.1 s allows for the frame that notices it.
  EXPECT_GE(completedAt - journal[3].time, 1.0);
  EXPECT_LT(completedAt - journal[3].time, 1.1);
  EXPECT_EQ(percent->GetText(), "Loading... 99%");
  EXPECT_TRUE(Shown());  // a run ends with auto-hide off
  EXPECT_FALSE(layer->QueueIsRunning());
  // The one loader left is "late": a run takes what was registered when it was launched, and its
  // end does not clear later registrations.
  EXPECT_EQ(layer->RegisteredCount(), 1u);
}

TEST_F(LoadingLayerTest, AnEmptyRunCompletesAfterASecondAndHidesOnlyWithAutoHide) {
  for (bool autoHide : {true, false}) {
    SCOPED_TRACE(autoHide);
    auto layer = MakeLayer();
    runtime.Tick();
    layer->m_autoHide = autoHide;
    // The overlay is shown beforehand, so the final state tells whether the run hid it or left it
    // alone.
    layer->DialogShow();
    int completions = 0;
    layer->OnComplete().Add([&] { ++completions; });
    auto run = layer->LaunchLoader();
    Seconds(0.95);
    EXPECT_EQ(completions, 0);
    Seconds(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Shown(), !autoHide);
    // The old overlay is destroyed and a frame is run before the next pass, which builds its own
    // canvas and starts counting completions from zero.
    GameObject::Destroy(layer->OwnerRef());
    runtime.Tick();
  }
}

TEST_F(LoadingLayerTest, AFailingLoaderEndsTheRunIdleSoTheNextRunGoesAhead) {
  auto layer = MakeLayer();
  runtime.Tick();
  layer->RegisterLoading(std::make_shared<TimedLoader>("broken", journal, runtime, true));
  layer->RegisterLoading(std::make_shared<TimedLoader>("after", journal, runtime));
  int completions = 0;
  layer->OnComplete().Add([&] { ++completions; });
  auto run = layer->LaunchLoader();
  // The broken loader throws about 1.6 s after the launch, well inside these 3 s. The loader
  // behind it must not start in the time that remains.
  Seconds(3);
  EXPECT_TRUE(run.IsDone());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "broken has no data"));
  EXPECT_FALSE(layer->QueueIsRunning());
  EXPECT_EQ(completions, 0);
  // A failure leaves the overlay hidden, unlike the successful run above, which ended with it
  // shown.
  EXPECT_TRUE(Hidden());
  // The loader that did not run stays registered and the next run takes it.
  EXPECT_EQ(layer->RegisteredCount(), 1u);
  // Drops the start entry of the broken loader, so the two entries counted below belong to the
  // second run alone.
  journal.clear();
  auto again = layer->LaunchLoader();
  Seconds(3);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0].name, "after start");
  // The count still includes the first run, so 1 means that only the second one completed.
  EXPECT_EQ(completions, 1);
}

TEST_F(LoadingLayerTest, AnOverlayWithoutItsPartsWarnsOnceAndGoesOn) {
  auto layer = GameObject::Create("Bare")->AddComponent<LoadScreenIngameLayer>();
  runtime.Tick();
  layer->DialogShow();
  layer->LoadResoucesHandler(0.5f, false);
  layer->LoadSceneHandler(1, true);
  auto run = layer->LaunchLoader();
  // The wait covers both the hiding asked for by the finished scene load and the empty run's
  // closing second. The direct calls and the run all meet the missing parts, yet only one warning
  // may appear.
  Seconds(2.5);
  EXPECT_TRUE(run.IsDone());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(LoadingLayerTest, SetFillSaysWhenItIsCompleteAndSwitchesItselfOff) {
  auto canvas = MakeCanvas("Canvas");
  auto screenObject = MakeRect("LoadingScreen", canvas, {0, 0, 200, 60});
  auto screen = screenObject->AddComponent<LoadingScreen>();
  screen->m_ProgressBar = MakeRect("Bar", screenObject, {0, 0, 200, 20})->AddComponent<Slider>();
  screen->m_PercentText = MakeRect("Percent", screenObject, {0, 20, 200, 20})->AddComponent<Text>();
  screen->m_StatusText = MakeRect("Status", screenObject, {0, 40, 200, 20})->AddComponent<Text>();
  struct Case {
    float maximum, progress;
    const char* status;
    const char* percentText;
    bool active;
  };
  // The percentage is the progress times 100, not a share of the maximum: 1.5 of 2 reads "150 %"
  // and not "75 %". It is over 1 but still not complete, so the screen stays active. One decimal
  // is shown only when it is needed, as in "12.3 %" against "25 %".
  for (Case c : {Case{1, 0.25f, "Preparing Resources...", "25 %", true},
                 Case{1, 0.123f, "Preparing Resources...", "12.3 %", true},
                 Case{2, 1.5f, "Preparing Resources...", "150 %", true},
                 Case{1, 1, "Preparing Resources Completed", "100 %", false}}) {
    SCOPED_TRACE(c.percentText);
    // A completed fill switches the object off, so each case starts by switching it on again. The
    // maximum is set before the fill, so that the progress meets the limit of its own case.
    screenObject->SetActive(true);
    screen->m_ProgressBar->SetMaxValue(c.maximum);
    screen->SetFill(c.progress);
    EXPECT_FLOAT_EQ(screen->m_ProgressBar->Value(), c.progress);
    EXPECT_EQ(screen->m_StatusText->GetText(), c.status);
    EXPECT_EQ(screen->m_PercentText->GetText(), c.percentText);
    EXPECT_EQ(screenObject->ActiveSelf(), c.active);
  }
}

TEST_F(LoadingLayerTest, AMovingPopupDriftsByItsOffsetAndGoesAfterItsLinger) {
  for (bool moving : {true, false}) {
    SCOPED_TRACE(moving);
    auto object = GameObject::Create("Popup");
    object->SetPosition({10, 20, 0});
    auto popup = object->AddComponent<SimplePopup>();
    popup->IsMoving = moving;
    popup->_moveRectTransform = {30, -40};
    popup->_duration = 1;
    popup->_destroyDuration = 0.5f;
    popup->Moving();
    // The drift lasts 1 s and the linger 0.5 s, so at 1.1 s the popup has arrived but is still
    // there: 10 + 30 = 40 and 20 - 40 = -20. By 1.6 s it is gone.
    Seconds(1.1);
    EXPECT_NEAR(object->Position().x, moving ? 40 : 10, 1e-3);
    EXPECT_NEAR(object->Position().y, moving ? -20 : 20, 1e-3);
    EXPECT_TRUE(Alive(object));
    Seconds(0.5);
    // A popup that does not move is not removed by Moving either, so the test destroys it below
    // before going on.
    EXPECT_EQ(Alive(object), !moving);
    if (moving) continue;
    GameObject::Destroy(object);
    runtime.Tick();
  }
}

// The main camera sits at the origin looking along +z over the 800 × 600 output, with a 60°
// vertical field: a point at depth 10 and height 0 lands mid-screen, one 5 to the right at
// 400 + 400 · 0.5 / (tan 30° · 4/3). A popup it cannot place stays at (10, 20) and is logged;
// every popup then drifts by its offset.
TEST_F(LoadingLayerTest, APopupPlacedByAWorldPositionTakesItsMainCameraScreenPoint) {
  // Untagged and MainDisabled each lack one condition: a camera counts as the main one only if it
  // carries the tag and is enabled.
  enum class Eye { None, Untagged, Main, MainDisabled };
  struct Case {
    const char* name;
    Eye eye;
    Vector3 world;
    std::optional<LogLevel> logged;
    float x, y;
  };
  // The 0.5 is the sideways offset over the depth, 5 / 10, and 4/3 is the output's aspect, 800 /
  // 600. The result is about 659.8.
  const float side = 400 + 400 * 0.5f / (std::tan(30 * 3.14159265f / 180) * 4.0f / 3.0f);
  // A missing main camera is logged as an error, while a point behind a usable camera is only a
  // warning. Both leave the popup where it was.
  const Case cases[] = {
      {"ahead", Eye::Main, {0, 0, 10}, std::nullopt, 400, 300},
      {"off to the side", Eye::Main, {5, 0, 10}, std::nullopt, side, 300},
      {"behind the camera", Eye::Main, {0, 0, -10}, LogLevel::Warning, 10, 20},
      {"no camera", Eye::None, {0, 0, 10}, LogLevel::Error, 10, 20},
      {"a camera not tagged main", Eye::Untagged, {0, 0, 10}, LogLevel::Error, 10, 20},
      {"a disabled main camera", Eye::MainDisabled, {0, 0, 10}, LogLevel::Error, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<GameObject> eye;
    if (c.eye != Eye::None) {
      eye = GameObject::Create("Eye");
      if (c.eye != Eye::Untagged) eye->SetTag("MainCamera");
      eye->AddComponent<Camera>()->SetEnabled(c.eye != Eye::MainDisabled);
    }
    runtime.Tick(0.05);
    auto object = GameObject::Create("Popup");
    object->SetPosition({10, 20, 0});
    auto popup = object->AddComponent<SimplePopup>();
    popup->IsMoving = true;
    popup->_moveRectTransform = {30, -40};
    // Cleared just before the call, so the exact counts below cover SetRectPosition and not the
    // setup.
    log.Clear();
    popup->SetRectPosition(c.world);
    // Read before another frame runs, so the drift has not yet moved the popup away from its
    // placement.
    EXPECT_NEAR(object->Position().x, c.x, 0.05f);
    EXPECT_NEAR(object->Position().y, c.y, 0.05f);
    EXPECT_EQ(log.Count(LogLevel::Error), c.logged == LogLevel::Error ? 1 : 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.logged == LogLevel::Warning ? 1 : 0);
    // Moving is not called here: SetRectPosition starts the drift itself, also when the placement
    // failed.
    Seconds(1.1);
    EXPECT_NEAR(object->Position().x, c.x + 30, 0.05f);
    EXPECT_NEAR(object->Position().y, c.y - 40, 0.05f);
    GameObject::Destroy(object);
    // The camera goes with its case; otherwise the "no camera" case would find the one left by the
    // case before it.
    if (eye) GameObject::Destroy(eye);
    runtime.Tick();
  }
}

}  // namespace
