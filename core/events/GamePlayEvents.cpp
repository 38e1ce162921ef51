/*
 * Expands the header's stream list three times: to count it, to define one Subject per entry, and
 * to define the accessor returning that Subject. The accessors share one Streams object built on
 * the first call, and the two helper methods publish through them.
 */
#include "core/events/GamePlayEvents.h"

#include "engine/kernel/Log.h"

namespace Halfday {

namespace {

#define HALFDAY_COUNT_STREAM(Name, Payload) +1
// Each entry expands to +1, so adding or removing a stream fails the build until 64 is changed
// too.
static_assert(0 HALFDAY_GAMEPLAY_STREAMS(HALFDAY_COUNT_STREAM) == 64, "the hub has 64 streams");
#undef HALFDAY_COUNT_STREAM

// Members are made in declaration order, all at once, the first time any stream is touched.
struct Streams {
#define HALFDAY_DEFINE_STREAM(Name, Payload) Engine::Subject<Payload> Name{"GamePlayEvents." #Name};
  HALFDAY_GAMEPLAY_STREAMS(HALFDAY_DEFINE_STREAM)
#undef HALFDAY_DEFINE_STREAM
};

Streams& All() {
  static Streams streams;
  return streams;
}

}  // namespace

#define HALFDAY_ACCESS_STREAM(Name, Payload) \
  Engine::Subject<Payload>& GamePlayEvents::Name() { return All().Name; }
HALFDAY_GAMEPLAY_STREAMS(HALFDAY_ACCESS_STREAM)
#undef HALFDAY_ACCESS_STREAM

void GamePlayEvents::SelectActor(std::string_view actorName) {
  Engine::Log::Info("SelectActor GameplayEvent {}", actorName);
  OnSelectActor().OnNext(std::string(actorName));
}

void GamePlayEvents::GameStart() { OnGameStart().OnNext(); }

}  // namespace Halfday
