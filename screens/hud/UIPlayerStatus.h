#pragma once
// The player's four statistics (Body, Brain, Heart, Sense).
//  - UIPlayerStatus holds the four texts.
//  - UIPlayerStatusController (a screen, pooled as "UIPlayerStatus") fills them from the story
//    store on every Show, watches the four amounts from its first frame (each change written as
//    the value's text at the next update) until it is destroyed, and offers one button
//    operation per statistic that adds 1 and saves the current slot.
#include "core/ui/BaseUI.h"
#include "engine/ui/Text.h"
#include "screens/hud/LuaWatchList.h"

namespace Halfday {

class UIPlayerStatus : public Engine::Component {
  HALFDAY_COMPONENT(UIPlayerStatus, "Halfday::UIPlayerStatus")

 public:
  static void DescribeFields(Engine::FieldList<UIPlayerStatus>& f);
  Engine::Ref<Engine::Text> BodyText;
  Engine::Ref<Engine::Text> BrainText;
  Engine::Ref<Engine::Text> HeartText;
  Engine::Ref<Engine::Text> SenseText;
};

class UIPlayerStatusController : public BaseUI {
  HALFDAY_COMPONENT(UIPlayerStatusController, "Halfday::UIPlayerStatusController")

 public:
  static void DescribeFields(Engine::FieldList<UIPlayerStatusController>& f);
  Engine::Ref<UIPlayerStatus> _uiPlayerStatus;

  void Show(float fadeDuration) override;
  void AddBodyStatus();
  void AddBrainStatus();
  void AddHeartStatus();
  void AddSenseStatus();
  std::size_t WatchCount() const { return _watches.Count(); }

 protected:
  void FirstFrame() override;
  void OnDestroy() override { _watches.Clear(); }

 private:
  // The statistic's text, if the view and the text are there.
  Engine::Text* TextOf(Engine::Ref<Engine::Text> UIPlayerStatus::*field) const;
  void Write(Engine::Ref<Engine::Text> UIPlayerStatus::*field, const std::string& value) const;

  LuaWatchList _watches;
};

}  // namespace Halfday
