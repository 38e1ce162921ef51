#pragma once
// Records the play state of the director on its object when it starts; nothing reads it.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/timeline/TimelineDirector.h"

namespace Halfday {

class TimelineStateWatcher : public Engine::Component {
  HALFDAY_COMPONENT(TimelineStateWatcher, "Halfday::TimelineStateWatcher")

 public:
  Engine::Ref<Engine::TimelineDirector> director;
  Engine::PlayState previousState = Engine::PlayState::Stopped;

 protected:
  void Wake() override { director = GetComponent<Engine::TimelineDirector>(); }
  void FirstFrame() override {
    if (director) previousState = director->State();
  }
};

}  // namespace Halfday
