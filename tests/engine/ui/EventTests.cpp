/*
 * Drives the UI's event system with queued pointer, scroll and key input and checks who receives
 * what, and in which order. Input goes into the global InputQueue and is delivered when the
 * runtime ticks; one tick works through everything queued, in order. The EventSystem finds targets
 * by raycast, and Recorder writes each event it is sent into a log shared by the whole test, so
 * one list shows the order across objects. The remaining tests apply the same path to buttons,
 * navigation keys, sliders and toggle groups.
 */
#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Engine;

namespace {

// Records the events it receives as "<object>:<event>".
class Recorder : public Component,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IScrollHandler,
                 public ISelectHandler,
                 public IDeselectHandler {
 public:
  // Keeps a reference to the caller's vector and does not copy it, so several recorders can write
  // to one log. The vector has to outlive them.
  explicit Recorder(std::vector<std::string>& log) : _log(log) {}
  void OnPointerEnter(PointerEventData&) override { Add("enter"); }
  void OnPointerExit(PointerEventData&) override { Add("exit"); }
  void OnPointerDown(PointerEventData&) override { Add("down"); }
  void OnPointerUp(PointerEventData&) override { Add("up"); }
  void OnPointerClick(PointerEventData&) override { Add("click"); }
  void OnBeginDrag(PointerEventData&) override { Add("begindrag"); }
  void OnDrag(PointerEventData&) override { Add("drag"); }
  void OnEndDrag(PointerEventData&) override { Add("enddrag"); }
  // The vertical delta is cut to a whole number, so a scroll of 3 is logged as "scroll3".
  void OnScroll(PointerEventData& d) override { Add("scroll" + std::to_string(static_cast<int>(d.scrollDelta.y))); }
  void OnSelect(BaseEventData&) override { Add("select"); }
  void OnDeselect(BaseEventData&) override { Add("deselect"); }

 private:
  void Add(const std::string& what) { _log.push_back(Owner().Name() + ":" + what); }
  std::vector<std::string>& _log;
};

class EventTest : public UiTest::UiFixture {
 protected:
  // The base fixture is constructed first, so the runtime already exists when the EventSystem is
  // added. Events() then finds it through EventSystem::Current().
  EventTest() { GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }
  EventSystem& Events() { return *EventSystem::Current(); }
  // Returns the names of the objects hit at a screen point in the order RaycastAll gives them,
  // front first.
  std::vector<std::string> Names(Vector2 p) {
    std::vector<std::string> out;
    for (auto& hit : Events().RaycastAll(p)) out.push_back(hit.gameObject->Name());
    return out;
  }
  void Frame() { runtime.Tick(); }
  std::vector<std::string> log;
};

TEST_F(EventTest, RaycastsAreTopmostFirstAcrossCanvasesGroupsAndMasks) {
  auto low = MakeCanvas("Low", 0);
  auto high = MakeCanvas("High", 10);
  // The false leaves out the canvas's raycaster. Its image has the highest sorting order and
  // covers both test points, yet it must not appear among the hits.
  auto silent = MakeCanvas("NoRaycaster", 20, false);
  MakeImage("Back", low, {0, 0, 200, 200});
  MakeImage("Front", low, {50, 50, 100, 100});
  MakeImage("Popup", high, {100, 100, 100, 100});
  MakeImage("Unhittable", silent, {0, 0, 400, 400});
  auto text = MakeImage("Decoration", high, {0, 0, 400, 400});
  text->SetRaycastTarget(false);
  runtime.Tick();

  // At (120, 120) Popup, Front and Back all overlap. Popup covers 100 to 200 only, so it is
  // missing at (60, 60). Within one canvas the later sibling, Front, comes before Back.
  EXPECT_EQ(Names({120, 120}), (std::vector<std::string>{"Popup", "Front", "Back"}));
  EXPECT_EQ(Names({60, 60}), (std::vector<std::string>{"Front", "Back"}));

  // A group that does not block raycasts hides its subtree from hits; alpha 0 still blocks.
  auto group = high->AddComponent<CanvasGroup>();
  group->SetBlocksRaycasts(false);
  // Blocking is switched off on the canvas High itself, so only the hits on Low remain.
  EXPECT_EQ(Names({120, 120}), (std::vector<std::string>{"Front", "Back"}));
  group->SetBlocksRaycasts(true);
  group->SetAlpha(0);
  EXPECT_EQ(Names({120, 120}).front(), "Popup");

  // Sorting order, not creation order, decides.
  low->GetComponent<Canvas>()->SetSortingOrder(11);
  // Low, now at 11, passes High at 10, so its front image beats Popup.
  EXPECT_EQ(Names({120, 120}).front(), "Front");

  // Outside a mask nothing below it is hit.
  auto masked = MakeRect("Masked", low, {0, 0, 60, 60});
  masked->AddComponent<RectMask2D>();
  MakeImage("Inside", masked, {0, 0, 300, 300});
  EXPECT_EQ(Names({30, 30}).front(), "Inside");
  // Inside is 300 wide, but its mask ends at 60, so the part of it at (100, 100) cannot be hit and
  // Front is next.
  EXPECT_EQ(Names({100, 100}).front(), "Front");
}

TEST_F(EventTest, PointerSequenceEntersPressesClicksAndExitsAlongTheChain) {
  auto canvas = MakeCanvas("Canvas");
  auto panel = MakeImage("Panel", canvas, {0, 0, 300, 300});
  auto button = MakeImage("Button", panel->OwnerRef(), {10, 10, 100, 50});
  panel->Owner().AddComponent<Recorder>(log);
  button->Owner().AddComponent<Recorder>(log);
  Frame();

  auto& input = InputQueue::Global();
  // The first move lands on the panel outside the button. The second enters the button without a
  // Panel:exit, because the pointer is still within the button's parent.
  input.PointerMove({200, 200});
  Frame();
  input.PointerMove({20, 20});
  Frame();
  input.PointerDown({20, 20});
  // The release is slightly off the press point but on the same object and too near to count as a
  // drag, so it still clicks.
  input.PointerUp({22, 21});
  Frame();
  input.PointerMove({500, 500});
  Frame();
  // Leaving both at once exits from the inside out: the button first, then the panel.
  EXPECT_EQ(log, (std::vector<std::string>{"Panel:enter", "Button:enter", "Button:down", "Button:up", "Button:click",
                                           "Button:exit", "Panel:exit"}));
}

TEST_F(EventTest, DragPastTheThresholdCancelsTheClickOfAnotherPressTarget) {
  auto canvas = MakeCanvas("Canvas");
  auto list = MakeImage("List", canvas, {0, 0, 300, 300});
  auto item = MakeImage("Item", list->OwnerRef(), {0, 0, 300, 50});
  // The list drags; the item only presses and clicks.
  class Presses : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
   public:
    explicit Presses(std::vector<std::string>& l) : log(l) {}
    void OnPointerDown(PointerEventData&) override { log.push_back("Item:down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("Item:up"); }
    void OnPointerClick(PointerEventData&) override { log.push_back("Item:click"); }
    std::vector<std::string>& log;
  };
  // The item takes the press and has no drag handlers, so the drag goes to its parent, the list.
  // That makes the press target and the drag target differ, which is the case in which the click
  // has to be dropped.
  list->Owner().AddComponent<Recorder>(log);
  item->Owner().AddComponent<Presses>(log);
  Frame();
  log.clear();
  auto& input = InputQueue::Global();
  input.PointerDown({10, 10});
  input.PointerMove({14, 10});  // under the threshold
  // Now 30 pixels from the press, this move starts the drag. The list gets begindrag, the item
  // gets its up early, and the list's first drag follows. The later release gives only enddrag,
  // with no second up and no click.
  input.PointerMove({10, 40});
  input.PointerMove({10, 60});
  input.PointerUp({10, 60});
  // At (10, 60) the pointer is above the item, which ends at 50, so the scroll reaches the list
  // directly.
  input.Scroll({10, 60}, {0, 3});
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"List:enter", "Item:down", "List:begindrag", "Item:up", "List:drag",
                                           "List:drag", "List:enddrag", "List:scroll3"}));
}

TEST_F(EventTest, ButtonsClickOnlyWhileInteractableAndSelectionMovesExplicitly) {
  auto canvas = MakeCanvas("Canvas");
  auto a = MakeImage("A", canvas, {0, 0, 100, 50});
  auto b = MakeImage("B", canvas, {0, 100, 100, 50});
  auto buttonA = a->Owner().AddComponent<Button>();
  auto buttonB = b->Owner().AddComponent<Button>();
  a->Owner().AddComponent<Recorder>(log);
  b->Owner().AddComponent<Recorder>(log);
  // Only A gets a target graphic; its transition tint is what the colour checks below read.
  buttonA->targetGraphic = a;
  int clicksA = 0, clicksB = 0, streamed = 0;
  buttonA->onClick.AddListener([&] { ++clicksA; });
  buttonB->onClick.AddListener([&] { ++clicksB; }, "Dispose");
  // A second way to hear the same click: the stream has to fire once for each listener call.
  auto subscription = buttonA->OnClickAsObservable().Subscribe([&](Unit) { ++streamed; });
  buttonA->navigation.mode = Navigation::Mode::Explicit;
  buttonA->navigation.selectOnUp = buttonB;
  Frame();

  auto& input = InputQueue::Global();
  input.PointerDown({10, 10});
  input.PointerUp({10, 10});
  Frame();
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(streamed, 1);
  EXPECT_EQ(Events().CurrentSelectedGameObject(), &a->Owner());
  // Pressed then released: the pressed tint is gone, the selected one shows.
  EXPECT_EQ(a->TransitionTint(), buttonA->colors.selectedColor);

  // Up goes to the explicit target; Return submits it.
  log.clear();
  input.KeyDown(Key::Up);
  // Both keys are handled in one tick, in order: Up first moves the selection from A to B, and
  // Return then submits B. If submit used the selection from the start of the frame, clicksA would
  // rise instead.
  input.KeyDown(Key::Return);
  Frame();
  EXPECT_EQ(Events().CurrentSelectedGameObject(), &b->Owner());
  EXPECT_EQ(clicksB, 1);
  // A submit calls onClick without a pointer event, so the log has the change of selection but no
  // "B:click".
  EXPECT_EQ(log, (std::vector<std::string>{"A:deselect", "B:select"}));
  EXPECT_TRUE(buttonB->onClick.HasListenerTagged("Dispose"));

  // A canvas group above that is not interactable blocks the click and shows disabled.
  auto group = canvas->AddComponent<CanvasGroup>();
  group->SetInteractable(false);
  input.PointerDown({10, 10});
  input.PointerUp({10, 10});
  Frame();
  // Still 1: the press reached a button whose group forbids interaction.
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(a->TransitionTint(), buttonA->colors.disabledColor);

  // Rebinding a key at run time.
  group->SetInteractable(true);
  // Selects B explicitly, so the key test does not depend on what the blocked press did to the
  // selection.
  buttonB->Select();
  // Tab now submits like Return, which takes clicksB from 1 to 2.
  Events().SetBinding(Key::Tab, NavigationAction::Submit);
  input.KeyDown(Key::Tab);
  Frame();
  EXPECT_EQ(clicksB, 2);
}

TEST_F(EventTest, SliderFollowsThePointerAndClampsAndTogglesShareAGroup) {
  auto canvas = MakeCanvas("Canvas");
  auto sliderImage = MakeImage("Slider", canvas, {100, 100, 200, 20});
  auto slider = sliderImage->Owner().AddComponent<Slider>();
  auto fill = MakeImage("Fill", sliderImage->OwnerRef(), {0, 0, 0, 0});
  slider->fillRect = fill->Owner().GetComponent<RectTransform>();
  // With no size of its own, the fill gets its width from the slider alone: the slider's full 200
  // at the maximum value.
  RectTransform::Of(fill->Owner())->SetSizeDelta({0, 0});
  slider->SetMinValue(0);
  slider->SetMaxValue(10);
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  Frame();
  auto& input = InputQueue::Global();
  input.PointerDown({150, 110});  // a quarter along
  input.PointerMove({400, 110});  // past the end: clamped
  input.PointerUp({400, 110});
  Frame();
  // The slider starts at x = 100 and is 200 wide, so 150 gives (150 - 100) / 200 x 10 = 2.5. At
  // 400 the share would be 1.5, which is clamped to 1 and gives 10. The release at the same place
  // changes nothing and sends no third value.
  EXPECT_EQ(values, (std::vector<float>{2.5f, 10.0f}));
  EXPECT_FLOAT_EQ(RectTransform::Of(fill->Owner())->Size().x, 200);
  slider->SetValueWithoutNotify(-3);
  // The value is clamped here as well, from -3 to 0, but the listener is not called and the count
  // stays at 2.
  EXPECT_FLOAT_EQ(slider->Value(), 0);
  EXPECT_EQ(values.size(), 2u);
  slider->SetWholeNumbers(true);
  slider->SetValue(4.6f);
  // With whole numbers on, 4.6 is rounded to 5 and not cut to 4.
  EXPECT_FLOAT_EQ(slider->Value(), 5);

  auto groupObject = GameObject::Create("Languages", canvas);
  auto group = groupObject->AddComponent<ToggleGroup>();
  std::vector<Ref<Toggle>> toggles;
  for (int i = 0; i < 3; ++i) {
    auto t = MakeImage("Toggle" + std::to_string(i), canvas, {0, 300.0f + i * 40, 30, 30})->Owner().AddComponent<Toggle>();
    t->SetGroup(group);
    toggles.push_back(t);
  }
  toggles[0]->SetIsOn(true);
  toggles[2]->SetIsOn(true);
  // Turning on the third toggle turned off the first, since a group keeps one on at a time.
  EXPECT_FALSE(toggles[0]->IsOn());
  EXPECT_TRUE(toggles[2]->IsOn());
  toggles[2]->SetIsOn(false);  // the last one on stays on
  EXPECT_TRUE(toggles[2]->IsOn());
  // With this set the group may have none on, so the same call that was refused above now takes
  // effect.
  group->allowSwitchOff = true;
  toggles[2]->SetIsOn(false);
  EXPECT_FALSE(group->AnyTogglesOn());
}

}  // namespace
