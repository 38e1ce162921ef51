#include "core/sound/SoundClips.h"

#include "content/loader/AssetLoaderHandle.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

#include <system_error>

namespace Halfday {

std::shared_ptr<const Engine::AudioClip> SoundClips::Keep(const std::string& name, const std::filesystem::path& file,
                                                          bool looped) {
  // A looped sound's clip has no length; a sound played once (an audio track's) is timed by it.
  if (auto it = _clips.find(name);
      it != _clips.end() && it->second.Clip->File() == file && (looped || !it->second.LengthUnknown))
    return it->second.Clip;
  Engine::AudioClipOptions options;
  if (looped) {
    options.Mode = Engine::AudioClipLoadMode::Stream;
    options.OpenWhenPlayed = true;  // the stream's worker opens it, not the frame that starts it
  }
  auto clip = Engine::AudioClip::Load(file, name, options);  // logs why it failed
  if (!clip) return nullptr;
  _clips[name] = {clip, looped};
  return clip;
}

std::shared_ptr<const Engine::AudioClip> SoundClips::Find(const std::string& name, bool looped) {
  bool loaded = false;
  if (auto asset = AssetLoaderHandle::TryGet<Engine::Content::BinaryAsset>(name, loaded))
    return Keep(name, asset->File(), looped);
  // The name comes from timeline data: only a plain file name is looked for in the folders.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || !Engine::Runtime::HasCurrent()) return nullptr;
  const auto assets = Engine::Runtime::Current().App().AssetsPath();
  for (const char* folder : MediaFolders) {
    auto file = Engine::Files::ResolveInside(assets / folder, name + ".wav");
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec)) return Keep(name, *file, looped);
  }
  return nullptr;
}

std::shared_ptr<const Engine::AudioClip> SoundClips::Get(const std::string& name, bool looped) {
  auto clip = Find(name, looped);
  if (!clip) Engine::Log::Error("Sound: no audio clip '{}' is loaded", name);
  return clip;
}

}  // namespace Halfday
