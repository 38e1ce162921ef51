#pragma once
// The day and the night map (both templates carry it): for now a panel naming the half. A pick
// hands the actor to the story through the hub and closes the map for good, as the map's rooms
// will; each opening takes a fresh map.
#include "core/ui/BaseUI.h"

#include <string>

namespace Halfday {

class UIDaySelector : public BaseUI {
  HALFDAY_COMPONENT(UIDaySelector, "Halfday::UIDaySelector")

 public:
  static void DescribeFields(Engine::FieldList<UIDaySelector>& f) { DescribeBaseFields(f); }

  // Publishes the pick (GamePlayEvents::SelectActor) and disposes the map. The map lives until
  // the end of the frame: a second pick before then is ignored, so one map starts one scene.
  void SelectActor(const std::string& actorName);

 private:
  bool _picked = false;
};

// Registers the map screen for template files.
void RegisterMapScreenComponents();

}  // namespace Halfday
