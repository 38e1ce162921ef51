#include "core/sound/SoundClips.h"

#include "content/loader/AssetLoaderHandle.h"
#include "engine/kernel/Log.h"

namespace Halfday {

std::shared_ptr<const Engine::AudioClip> SoundClips::Get(const std::string& name, bool looped) {
  auto asset = AssetLoaderHandle::Get<Engine::Content::BinaryAsset>(name);
  if (!asset) {
    Engine::Log::Error("Sound: no audio clip '{}' is loaded", name);
    return nullptr;
  }
  if (auto it = _clips.find(name); it != _clips.end() && it->second->File() == asset->File()) return it->second;
  Engine::AudioClipOptions options;
  if (looped) options.Mode = Engine::AudioClipLoadMode::Stream;
  auto clip = Engine::AudioClip::Load(asset->File(), name, options);  // logs why it failed
  if (!clip) return nullptr;
  _clips[name] = clip;
  return clip;
}

}  // namespace Halfday
