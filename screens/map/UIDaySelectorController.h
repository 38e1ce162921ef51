#pragma once
// The map's controller: 0.5 s after the map opens it pins the in-game overlays, listens for
// picks, holds play (the Map state), shows the day and half, clears the stacks of the half
// that ended, and either lights the extra room or, when nobody listed can be met in this
// half, swaps to the other half. Without a pick, the map swaps at most twice in a row; then it
// stays open with an error naming the story state. The first pick goes to the gameplay
// manager and closes the map; later ones are ignored.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Text.h"
#include "screens/map/UIDaySelector.h"
#include "screens/map/UIMapRoom.h"

#include <string>
#include <vector>

namespace Halfday {

class UIDaySelectorController : public Engine::Component {
  HALFDAY_COMPONENT(UIDaySelectorController, "Halfday::UIDaySelectorController")

 public:
  static void DescribeFields(Engine::FieldList<UIDaySelectorController>& f);

  // Swaps the map shows in a row without a pick before it stays open.
  static constexpr int kMaxSwapsWithoutPick = 2;
  static constexpr double kStartDelaySeconds = 0.5;

  std::vector<CharacterEnum> _characters;
  Engine::Ref<Engine::Text> _dateTimeTxt;
  Engine::Ref<Engine::Text> _dayTxt;
  Engine::Ref<Engine::Text> _nightTxt;
  Engine::Ref<UIMapRoom> _orvelRoom;
  Engine::Ref<UIDaySelector> _uiDaySelector;

  // The hub's pick (OnSelectActor).
  void SelectRoom(const std::string& actorName);
  // The other half's map, unless the swaps without a pick are used up (then an error).
  void GotoNight();
  void UpdateDay();
  void CheckPeopleCanPlayOnThisDay();
  // The list presentation, bound in scene data only: one pooled room entry per actor of the
  // gameplay manager's table, for the current half, in place of the entries shown before.
  void UpdateUIContent();

  bool IsDay() const { return _isDay; }
  bool Started() const { return _started; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void FirstFrame() override;

 private:
  static Engine::Task<void> Start(std::weak_ptr<UIDaySelectorController> weak);
  void Begin();
  void DisposeScreen();

  bool _isDay = true;
  bool _started = false;
  bool _picked = false;
};

// The swaps the maps made in a row without a pick, kept with the gameplay manager so they
// count across map instances and end with the play scene.
class MapHalfSwaps : public Engine::Component {
  HALFDAY_COMPONENT(MapHalfSwaps, "Halfday::MapHalfSwaps")

 public:
  static MapHalfSwaps& Current();
  int InARow = 0;
};

}  // namespace Halfday
