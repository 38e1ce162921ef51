/*
 * Feeds hand-made SDL events to TranslateSdlEvent and checks the engine input that comes out. One
 * SdlCoordinates serves the whole test, and the order of the events matters, because the wheel
 * event takes its position from the mouse events before it.
 */
#include "engine/backends/sdl/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace Engine;

namespace {

TEST(SdlEventsTest, WindowEventsBecomeEngineInputInPixelsWithYUp) {
  SdlCoordinates c;
  c.width = 800;
  c.height = 600;
  c.scaleX = c.scaleY = 2;  // a high-density window: 400×300 window units

  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 10;
  e.button.y = 0;
  auto down = TranslateSdlEvent(e, c);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, InputEvent::Type::PointerDown);
  EXPECT_EQ(down->pointerId, -1);
  // x is 10 * 2 + 0.5 and y is 600 - 0 * 2 - 0.5: scaled to pixels, then flipped.
  EXPECT_EQ(down->position, (Vector2{20.5f, 599.5f}));  // the top row, pixel centre

  e.button.button = SDL_BUTTON_RIGHT;
  EXPECT_EQ(TranslateSdlEvent(e, c)->pointerId, -2);
  e.button.which = SDL_TOUCH_MOUSEID;  // made up from a touch: the touch itself is delivered
  EXPECT_FALSE(TranslateSdlEvent(e, c));

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  auto scroll = TranslateSdlEvent(wheel, c);
  ASSERT_TRUE(scroll);
  // The flipped direction negates the wheel's 1.
  EXPECT_EQ(scroll->scrollDelta, (Vector2{0, -1}));
  EXPECT_EQ(scroll->position, (Vector2{20.5f, 599.5f}));  // where the mouse last was

  SDL_Event finger{};
  finger.type = SDL_FINGERMOTION;
  finger.tfinger.fingerId = 3;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  auto touch = TranslateSdlEvent(finger, c);
  ASSERT_TRUE(touch);
  EXPECT_EQ(touch->type, InputEvent::Type::PointerMove);
  EXPECT_EQ(touch->pointerId, 3);
  // Finger coordinates are fractions of the window: 0.5 * 800 = 400 and (1 - 0.25) * 600 = 450,
  // with no half pixel added.
  EXPECT_EQ(touch->position, (Vector2{400, 450}));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_KP_ENTER;
  // The keypad's Enter arrives as the same key as Return.
  EXPECT_EQ(TranslateSdlEvent(key, c)->key, Key::Return);
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof(text.text.text), "%s", "ก");
  EXPECT_EQ(TranslateSdlEvent(text, c)->text, "ก");
}

}  // namespace
