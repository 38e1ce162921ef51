// The focus animation over a real event system: pointer hover, controller selection and the
// screens' own calls, on the virtual clock.
#include "core/ui/UIFocusAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputEvents.h"
#include "tests/engine/ui/UiFixture.h"

using namespace Engine;
using Halfday::UIFocusAnimation;

namespace {

class FocusAnimationTest : public UiTest::UiFixture {
 protected:
  FocusAnimationTest() { GameObject::Create("EventSystem")->AddComponent<EventSystem>(); }

  // A 100×100 button at (100, 100) whose own rectangle grows, at the given rest scale.
  Ref<UIFocusAnimation> MakeButton(float restScale, const Ref<GameObject>& canvas) {
    auto image = MakeImage("Button", canvas, {100, 100, 100, 100});
    button = image->Owner().AddComponent<Button>();
    image->Owner().LocalTransform().LocalScale = {restScale, restScale, restScale};
    image->Owner().SetActive(false);  // fields are set before it wakes, as scene data does
    auto focus = image->Owner().AddComponent<UIFocusAnimation>();
    focus->_image = RectTransform::Ensure(image->Owner());
    return focus;
  }
  float ScaleOf(const Ref<UIFocusAnimation>& focus) { return focus->_image->Owner().LocalTransform().LocalScale.x; }
  void Settle() { runtime.TickFrames(20, 0.05); }

  Ref<Button> button;
  InputQueue& input = InputQueue::Global();
};

TEST_F(FocusAnimationTest, ScalesAreFactorsOfTheRestScaleAndFocusEasesOutInItsDuration) {
  auto focus = MakeButton(2, MakeCanvas("Canvas"));
  focus->Owner().SetActive(true);
  runtime.TickFrames(2);
  EXPECT_FLOAT_EQ(ScaleOf(focus), 2);
  focus->Focus();
  runtime.Tick(0.05);  // a quarter of 0.2 s, exponential ease-out: well past halfway
  EXPECT_GT(ScaleOf(focus), 2 + 0.3236f * 0.8f);
  runtime.Tick(0.2);
  EXPECT_NEAR(ScaleOf(focus), 2.3236f, 1e-4);
  focus->UnFocus();
  Settle();
  EXPECT_NEAR(ScaleOf(focus), 2, 1e-4);
}

TEST_F(FocusAnimationTest, HoverGrowsOnlyAnInteractableButtonWhileSelectionGrowsAny) {
  auto focus = MakeButton(1, MakeCanvas("Canvas"));
  focus->Owner().SetActive(true);
  runtime.TickFrames(2);  // first frame adds the triggers
  struct Case {
    bool interactable;
    float hovered;
  };
  for (Case c : {Case{true, 1.1618f}, Case{false, 1}}) {
    SCOPED_TRACE(c.interactable);
    button->SetInteractable(c.interactable);
    input.PointerMove({150, 150});
    Settle();
    EXPECT_NEAR(ScaleOf(focus), c.hovered, 1e-4);
    input.PointerMove({500, 500});
    Settle();
    EXPECT_NEAR(ScaleOf(focus), 1, 1e-4);
  }
  // A controller selects the button even when it is not interactable.
  EventSystem::Current()->SetSelectedGameObject(&focus->Owner());
  Settle();
  EXPECT_NEAR(ScaleOf(focus), 1.1618f, 1e-4);
  EventSystem::Current()->SetSelectedGameObject(nullptr);
  Settle();
  EXPECT_NEAR(ScaleOf(focus), 1, 1e-4);
}

TEST_F(FocusAnimationTest, ASelectedButtonStartsGrownAndRestsOneFrameAfterItsFirstFrame) {
  auto focus = MakeButton(1, MakeCanvas("Canvas"));
  EventSystem::Current()->SetSelectedGameObject(&focus->Owner());
  focus->Owner().SetActive(true);
  EXPECT_NEAR(ScaleOf(focus), 1.1618f, 1e-6);  // at once, on enable
  runtime.Tick();                              // first frame
  EXPECT_NEAR(ScaleOf(focus), 1.1618f, 1e-6);
  runtime.Tick();
  EXPECT_NEAR(ScaleOf(focus), 1, 1e-6);
}

TEST_F(FocusAnimationTest, AFocusAnimationDestroyedBeforeItsTriggersFireChangesNothing) {
  auto focus = MakeButton(1, MakeCanvas("Canvas"));
  focus->Owner().SetActive(true);
  runtime.TickFrames(2);
  auto image = focus->_image;
  GameObject::Destroy(std::static_pointer_cast<Component>(focus));
  runtime.Tick();
  input.PointerMove({150, 150});
  Settle();
  EventSystem::Current()->SetSelectedGameObject(&image->Owner());
  Settle();
  EXPECT_FLOAT_EQ(image->Owner().LocalTransform().LocalScale.x, 1);
}

}  // namespace
