/*
 * Enters the two subtitle component types, the manager and then the audio, in the one global
 * component registry.
 */
#include "story/subtitles/SubtitleRegistration.h"

#include "story/subtitles/LocalizedAudio.h"
#include "story/subtitles/LocalizedManager.h"

namespace Halfday {

void RegisterSubtitleComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<LocalizedManager>();
  registry.Register<LocalizedAudio>();
}

}  // namespace Halfday
