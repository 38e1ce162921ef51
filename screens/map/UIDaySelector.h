#pragma once
// The day and the night map (both templates carry it): for now a panel naming the half. A room's
// pick goes out on the hub (`OnSelectActor`); the map hears it, hands the actor to the gameplay
// manager and closes for good, as the real map will; each opening takes a fresh map.
#include "core/ui/BaseUI.h"

#include <string>

namespace Halfday {

class UIDaySelector : public BaseUI {
  HALFDAY_COMPONENT(UIDaySelector, "Halfday::UIDaySelector")

 public:
  static void DescribeFields(Engine::FieldList<UIDaySelector>& f) { DescribeBaseFields(f); }

  // What a room does: publishes the pick (GamePlayEvents::SelectActor).
  void SelectActor(const std::string& actorName);
  // The hub's pick: GamePlayManager::SelectActor, then the map is disposed. The map lives until
  // the end of the frame: a second pick before then is ignored, so one map starts one scene.
  void SelectRoom(const std::string& actorName);

 protected:
  void FirstFrame() override;

 private:
  bool _picked = false;
};

// Registers the map screen for template files.
void RegisterMapScreenComponents();

}  // namespace Halfday
