/*
 * Checks easing curves at their ends and middle, the round trip of their names, and input outside
 * [0, 1].
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(EaseTest, EndpointsAndAMidpointOfEveryCurve) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  // For example, OutQuad gives 1 - 0.5 * 0.5 = 0.75 and OutExpo 1 - 2^-5 = 0.96875.
  const Case cases[] = {
      {Ease::Linear, 0.5f},        {Ease::OutQuad, 0.75f},          {Ease::InOutSine, 0.5f},
      {Ease::OutExpo, 0.96875f},   {Ease::InBack, -0.0876975f},     {Ease::OutBack, 1.0876975f},
      {Ease::OutElastic, 1.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)));
    EXPECT_FLOAT_EQ(ApplyEase(c.ease, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(ApplyEase(c.ease, 1.0f), 1.0f);
    EXPECT_NEAR(ApplyEase(c.ease, 0.5f), c.atHalf, 1e-5f);
    EXPECT_EQ(EaseFromName(EaseName(c.ease)), c.ease);
  }
  // Linear and InOutSine agree at one half; a quarter tells them apart: (1 - cos 45°) / 2.
  EXPECT_NEAR(ApplyEase(Ease::InOutSine, 0.25f), 0.1464466f, 1e-5f);
  EXPECT_FLOAT_EQ(ApplyEase(Ease::OutQuad, -0.5f), 0.0f);  // clamped outside [0, 1]
  EXPECT_FLOAT_EQ(ApplyEase(Ease::OutBack, 2.0f), 1.0f);
  EXPECT_FALSE(EaseFromName("OutBounce").has_value());
}

}  // namespace
