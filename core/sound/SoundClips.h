#pragma once
// Named clips for the sound manager: the asset loader's sound file of that name, decoded (or
// opened for streaming) once and kept until the loader releases the asset.
#include "engine/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>

namespace Halfday {

class SoundClips {
 public:
  // Null, with an error naming the clip, when the loader holds no sound of that name or the
  // file does not decode. A looped sound plays on for as long as it is wanted, so it streams
  // whatever its length: decoding it whole would stall the frame that starts it.
  std::shared_ptr<const Engine::AudioClip> Get(const std::string& name, bool looped = false);
  void Forget(const std::string& name) { _clips.erase(name); }

 private:
  std::map<std::string, std::shared_ptr<const Engine::AudioClip>, std::less<>> _clips;
};

}  // namespace Halfday
