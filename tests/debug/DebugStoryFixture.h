#pragma once
// The story as the game places it, with a UI system over a null renderer and the dialogue
// started: the debug tools' tests act on it as a developer would.
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "tests/story/state/StoryFixture.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

class DebugStoryTest : public StoryTest {
 protected:
  DebugStoryTest() = default;
  explicit DebugStoryTest(std::vector<std::string> slotList) : _slotList(std::move(slotList)) {}
  void SetUp() override {
    StoryTest::SetUp();
    _run = _slotList ? std::make_unique<StoryRun>(_data, *_slotList) : std::make_unique<StoryRun>(_data);
    _ui = std::make_unique<Engine::UISystem>(_run->Runtime(), &_renderer);
    _ds = &_run->StartDialogue();
  }
  void TearDown() override {
    _ui.reset();
    _run.reset();
    StoryTest::TearDown();
  }

  Engine::NullRenderer _renderer{320, 240};
  std::unique_ptr<StoryRun> _run;
  std::unique_ptr<Engine::UISystem> _ui;
  Engine::DialogueSystem* _ds = nullptr;

 private:
  std::optional<std::vector<std::string>> _slotList;  // else the story's own
};

}  // namespace TestSupport
