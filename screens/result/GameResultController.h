#pragma once
// The result screen's flow: the cards of the found characters, a wait (long when a card has a
// change to show), the status blocks and the counters from the committed values to the totals
// with the scene's gains, the scene's reset, then Next. Next leaves once: to the map, or at
// the end of a finished game to the main menu with the new-game-plus slot written.
//
// The values are read once when the screen starts, before the end-of-day commit; the reset
// this screen publishes may come before that commit, which the status model then runs first.
// Every wait ends with the screen.
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "screens/result/UIGameResult.h"

#include <utility>
#include <vector>

namespace Halfday {

class GameResultController : public Engine::Component {
  HALFDAY_COMPONENT(GameResultController, "Halfday::GameResultController")

 public:
  static void DescribeFields(Engine::FieldList<GameResultController>& f) {
    f.Add("_forceSkipDelay", &GameResultController::_forceSkipDelay);
    f.Add("showStatus", &GameResultController::showStatus);
    f.Add("_waitForEachStatus", &GameResultController::_waitForEachStatus);
    f.Add("delayBetweenStatus", &GameResultController::delayBetweenStatus);
    f.Add("delayResult", &GameResultController::delayResult);
    f.AddOperation("GotoGameMap", &GameResultController::GotoGameMap);
    f.AddOperation("ClearAllGameResultTweens", &GameResultController::ClearAllGameResultTweens);
  }

  // The short wait, when no card has a change to show.
  static constexpr double ShortDelay = 1.618;
  // The seconds each status counter runs.
  static constexpr double CounterDuration = 2.0;

  bool _forceSkipDelay = false;
  // Status blocks in order, each with whether it is shown.
  std::vector<std::pair<Engine::Ref<Engine::GameObject>, bool>> showStatus;
  bool _waitForEachStatus = false;
  float delayBetweenStatus = 0.2f;
  float delayResult = 5;

  // The Next button's press: the first one leaves, later ones are ignored.
  void GotoGameMap();
  // Stops the status blocks' fades and the cards' animations where they are.
  void ClearAllGameResultTweens();

 protected:
  void Wake() override;
  void OnEnable() override;
  void FirstFrame() override;
  void OnDestroy() override { _lifetime.Cancel(); }

 private:
  Engine::Task<void> UpdateData();
  Engine::Task<void> UpdateStatus();
  Engine::Task<void> FadeInChildSequential(Engine::Ref<Engine::GameObject> parent, double delay);
  Engine::Task<void> Leave();
  void ShowContent();
  void GetStatus();
  void CountTo(int GameResultController::*value, int end, const Engine::Ref<Engine::Text>& text, bool isGain);
  void EnableNext();

  Engine::Ref<UIGameResult> _uiGameResult;
  bool _skipDelay = true;
  bool _leaving = false;
  int _brain = 0, _sense = 0, _tempBrain = 0, _tempSense = 0;
  Engine::CancellationTokenSource _lifetime;
};

}  // namespace Halfday
