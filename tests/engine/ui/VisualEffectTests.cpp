#include "tests/engine/ui/UiFixture.h"

#include "engine/ui/VisualEffect.h"

using namespace Engine;

namespace {

class VisualEffectTest : public UiTest::UiFixture {
 protected:
  // A 100×100 effect centred at (150, 150), with three sparks a burst.
  Ref<VisualEffect> MakeEffect() {
    auto canvas = MakeCanvas("Canvas");
    auto effect = MakeRect("Sparks", canvas, {100, 100, 100, 100})->AddComponent<VisualEffect>();
    effect->sparkCount = 3;
    effect->burstInterval = 0.5f;
    effect->lifetime = 1;
    effect->speed = 100;
    effect->sparkSize = 10;
    effect->SetColor({1, 0.5f, 0, 1});
    return effect;
  }
  std::size_t Quads() const { return renderer.Frame().empty() ? 0 : renderer.Frame()[0].Vertices().size() / 4; }
};

TEST_F(VisualEffectTest, PlaySendsBurstsOfSparksThatFlyOutFadeAndEnd) {
  auto effect = MakeEffect();
  runtime.Tick();
  EXPECT_EQ(Quads(), 0u);  // nothing until played

  effect->Play();
  runtime.Tick(0.25);
  ASSERT_EQ(Quads(), 3u);
  const auto& v = renderer.Frame()[0].Vertices();
  // The first spark goes right at half speed (its spread): 100 px/s × 0.5 × 0.25 s, at 3/4 of
  // its size and alpha.
  Vector2 centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
  EXPECT_NEAR(centre.x, 162.5f, 1e-3);
  EXPECT_NEAR(centre.y, 150, 1e-3);
  EXPECT_NEAR(v[2].position.x - v[0].position.x, 7.5f, 1e-3);
  EXPECT_EQ(v[0].color, (Color32{255, 128, 0, 191}));

  runtime.Tick(0.25);  // a new burst every half second
  EXPECT_EQ(Quads(), 6u);
  effect->Stop();
  runtime.Tick(0.5);  // the first burst has lived its second; no burst while stopped
  EXPECT_EQ(Quads(), 3u);
  EXPECT_EQ(effect->AliveSparks(), 3u);
  runtime.Tick(0.5);
  EXPECT_EQ(Quads(), 0u);
  EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(VisualEffectTest, TheScreensCallsReinitPlayEventsAndStop) {
  auto effect = MakeEffect();
  effect->burstInterval = 0;  // one burst per play
  // What the game-end screen does on each opening: reinitialise, play, send "OnPlay".
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    effect->Reinit();
    effect->Play();
    effect->SendEvent("OnPlay");
    runtime.Tick(0.1);
    EXPECT_EQ(Quads(), 3u);  // playing already: the event adds no second burst
    EXPECT_EQ(effect->ReceivedEvents(), (std::vector<std::string>{"OnPlay"}));
    runtime.Tick(2);
    EXPECT_EQ(Quads(), 0u);
  }
  effect->SendEvent("OnStop");
  EXPECT_FALSE(effect->IsPlaying());
  effect->SendEvent("Sparkle");
  EXPECT_EQ(effect->ReceivedEvents().back(), "Sparkle");
  // Reinitialising mid-flight clears the sparks at once.
  effect->SendEvent("OnPlay");
  runtime.Tick(0.1);
  effect->Reinit();
  runtime.Tick(0.1);
  EXPECT_EQ(Quads(), 0u);
  EXPECT_TRUE(effect->ReceivedEvents().empty());
}

}  // namespace
