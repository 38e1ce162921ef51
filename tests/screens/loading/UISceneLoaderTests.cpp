/*
 * Drives the loading screen through its life on a virtual clock: start, progress, completion and
 * destruction. The fixture builds a small canvas by hand, and the tests publish progress and
 * completion through the game's event streams, then step time and read the slider, the alphas and
 * the log. A loader has to be ticked once before its start-up effects can be checked. The time
 * checks are brackets around the animations, so they depend on the lengths of the fades and of the
 * hold.
 */
#include "core/events/GamePlayEvents.h"
#include "core/pools/ReturnToPool.h"
#include "core/preload/PreloadSceneHandle.h"
#include "core/ui/UIManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "screens/loading/UISceneLoader.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Halfday;

namespace {

// Members are destroyed in reverse order, so the UI system goes before the renderer and the
// runtime it was given, and the log capture outlasts them all.
struct UISceneLoaderTest : ::testing::Test {
  TestSupport::LogCapture log;
  Runtime runtime;
  NullRenderer renderer{400, 300};
  UISystem ui{runtime, &renderer};

  // The template's shape: a canvas with a group, a background image and a slider with a fill.
  Ref<UISceneLoader> MakeLoader(const Ref<GameObject>& parent = nullptr) {
    auto root = GameObject::Create("ResourceFaderCanvas", parent);
    RectTransform::Ensure(*root);
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasGroup>();
    auto background = GameObject::Create("Background", root);
    RectTransform::Ensure(*background)->Stretch();
    auto image = background->AddComponent<Image>();
    // Starting transparent lets the fade-in be observed: the alpha of 1 read later can only come
    // from the loader.
    image->SetAlpha(0);
    auto sliderObject = GameObject::Create("Slider", root);
    auto slider = sliderObject->AddComponent<Slider>();
    RectTransform::Ensure(*sliderObject)->SetSizeDelta({300, 10});
    auto fill = GameObject::Create("Fill", sliderObject);
    slider->fillRect = RectTransform::Ensure(*fill);
    slider->SetValue(0.5f);  // whatever the template held: the screen starts at 0
    auto loader = root->AddComponent<UISceneLoader>();
    loader->_image = image;
    loader->_slider = slider;
    return loader;
  }
  // Steps in frames of 0.01 s. Adding 0.5 rounds to the nearest frame: 0.29 * 100 is slightly
  // below 29 in floating point and would otherwise be cut to 28.
  void Seconds(double s) { runtime.TickFrames(static_cast<int>(s * 100 + 0.5), 0.01); }
};

TEST_F(UISceneLoaderTest, StartsOnTopOutsideTheRegistryAndFollowsTheProgress) {
  // The parent and the ReturnToPool component imitate a pooled object, so the checks below prove
  // that starting detaches the loader from both.
  auto pooledParent = GameObject::Create("Pools");
  auto loader = MakeLoader(pooledParent);
  loader->Owner().AddComponent<ReturnToPool>();
  runtime.Tick();
  EXPECT_EQ(loader->Canvas()->SortingOrder(), 32767);
  EXPECT_EQ(loader->Owner().Parent(), nullptr);
  EXPECT_TRUE(loader->Owner().GetScene()->IsKeepAlive());
  for (auto& s : UIManager::Instance()->UICollection()) EXPECT_NE(s.get(), loader.get());
  runtime.Tick();
  EXPECT_EQ(loader->GetComponent<ReturnToPool>(), nullptr);
  EXPECT_FLOAT_EQ(loader->_slider->Value(), 0);

  GamePlayEvents::OnLoadSceneProgress().OnNext(0.4f);
  // The bar glides to the new value: it is still short of 0.4 after 0.05 s and has arrived by 0.15
  // s.
  Seconds(0.05);
  EXPECT_GT(loader->_slider->Value(), 0);
  EXPECT_LT(loader->_slider->Value(), 0.4f);
  Seconds(0.1);
  EXPECT_FLOAT_EQ(loader->_slider->Value(), 0.4f);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(loader->_image->GetColor().a, 1);  // the background faded in
}

TEST_F(UISceneLoaderTest, CompletionFillsHoldsFadesAndDestroysOnceAfterAboutOneSecond) {
  auto loader = MakeLoader();
  Seconds(0.6);
  EXPECT_FLOAT_EQ(loader->_slider->Value(), 0);  // no progress published: still empty

  // Completion is requested twice, by the event and by the direct call, yet the closing sequence
  // must run once; the single "Dispose" line counted at the end shows it.
  PreloadSceneHandle::OnPreloadSceneCompleted().OnNext(Unit{});
  loader->OnLoadCompleted().Forget();  // the start-up scene's direct call as well
  GamePlayEvents::OnLoadSceneProgress().OnNext(0.2f);  // late progress does not empty the bar
  // At 0.4 s the bar is full and the screen still opaque, which places the start of the fade
  // between this check and the one at 0.6 s.
  Seconds(0.4);
  EXPECT_FLOAT_EQ(loader->_slider->Value(), 1);
  EXPECT_FLOAT_EQ(loader->CanvasGroup()->Alpha(), 1);
  EXPECT_TRUE(Alive(loader));
  Seconds(0.2);  // 0.6 s: fading out, input off
  EXPECT_LT(loader->CanvasGroup()->Alpha(), 1);
  EXPECT_GT(loader->CanvasGroup()->Alpha(), 0);
  EXPECT_FALSE(loader->CanvasGroup()->BlocksRaycasts());
  Seconds(0.5);  // 1.1 s
  EXPECT_FALSE(Alive(loader));
  int disposes = 0;
  for (auto& line : log.Lines()) disposes += line.text == "Dispose";
  EXPECT_EQ(disposes, 1);
}

TEST_F(UISceneLoaderTest, BackgroundPictureIsPickedFromTheListAndAnEmptyListIsSafe) {
  // With one entry in the list the pick has a single possible result, so the test holds however
  // the choice is made.
  auto only = std::make_shared<Sprite>();
  only->name = "night";
  auto loader = MakeLoader();
  loader->_useSpriteBG = true;
  loader->_sprites = {only};
  auto empty = MakeLoader();
  empty->_useSpriteBG = true;
  runtime.Tick();
  EXPECT_EQ(loader->_image->GetSprite(), only);
  // With no sprite to pick, the image stays without one, and the warning checked next reports the
  // empty list.
  EXPECT_EQ(empty->_image->GetSprite(), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has none"));
}

}  // namespace
