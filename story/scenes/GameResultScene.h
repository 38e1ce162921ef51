#pragma once
// The controller of the separate result scene "GameResult", which the result handle loads alone
// before its loader data: from its first frame the current scene is GameResult (written, not
// announced), and each asset signal takes a result screen from the pool. The scene stays loaded
// until the next single load, through later switches to core scenes and their asset loads, so a
// signal takes a screen only while the current scene is still GameResult.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class GameResultScene : public Engine::Component {
  HALFDAY_COMPONENT(GameResultScene, "Halfday::GameResultScene")

 public:
  // The one subscription, for the component's lifetime.
  void AddListener();

 protected:
  void FirstFrame() override;
};

}  // namespace Halfday
