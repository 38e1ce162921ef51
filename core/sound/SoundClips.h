#pragma once
// Named clips for the sound manager and the clips' audio tracks: the asset loader's sound file
// of that name, else the made media laid in the assets folder (audio/music/NAME.wav, then
// audio/effects/NAME.wav, as scripts/make-media writes them), decoded once and kept until the
// loader releases the asset.
#include "engine/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>

namespace Halfday {

class SoundClips {
 public:
  // Where the made media's music and effects lie in the assets folder, searched in this order.
  static constexpr const char* MediaFolders[] = {"audio/music", "audio/effects"};

  // Null, quietly, when neither the loader nor the media folders hold a sound of that name; a
  // file that does not decode is logged. A looped sound plays on for as long as it is wanted,
  // so it streams whatever its length: decoding it whole would stall the frame that starts it,
  // and so would opening its decoder, which its stream's worker does (a fault is logged then).
  std::shared_ptr<const Engine::AudioClip> Find(const std::string& name, bool looped = false);
  // Find, with an error naming the clip when there is none.
  std::shared_ptr<const Engine::AudioClip> Get(const std::string& name, bool looped = false);
  void Forget(const std::string& name) { _clips.erase(name); }

 private:
  std::shared_ptr<const Engine::AudioClip> Keep(const std::string& name, const std::filesystem::path& file,
                                                bool looped);

  struct Kept {
    std::shared_ptr<const Engine::AudioClip> Clip;
    bool LengthUnknown = false;  // loaded for looping, its file not opened yet
  };
  std::map<std::string, Kept, std::less<>> _clips;
};

}  // namespace Halfday
