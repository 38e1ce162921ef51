/*
 * Builds the audio streams from the header's list, one Subject and one accessor per entry, all
 * held in a single object created when an accessor is first called.
 */
#include "core/events/SoundEvents.h"

namespace Halfday {

namespace {

struct Streams {
#define HALFDAY_DEFINE_STREAM(Name, Payload) Engine::Subject<Payload> Name{"SoundEvents." #Name};
  HALFDAY_SOUND_STREAMS(HALFDAY_DEFINE_STREAM)
#undef HALFDAY_DEFINE_STREAM
};

Streams& All() {
  static Streams streams;
  return streams;
}

}  // namespace

#define HALFDAY_ACCESS_STREAM(Name, Payload) \
  Engine::Subject<Payload>& SoundEvents::Name() { return All().Name; }
HALFDAY_SOUND_STREAMS(HALFDAY_ACCESS_STREAM)
#undef HALFDAY_ACCESS_STREAM

}  // namespace Halfday
