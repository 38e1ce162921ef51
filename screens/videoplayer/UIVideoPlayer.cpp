#include "screens/videoplayer/UIVideoPlayer.h"

namespace Halfday {

void UIVideoPlayer::SetupPlayableManager(PlayableManager& manager) {
  _playableManager = std::static_pointer_cast<PlayableManager>(manager.shared_from_this());
}

Engine::Ref<PlayableManager> UIVideoPlayer::Manager() const {
  auto manager = _playableManager.lock();
  return Engine::Alive(manager) ? manager : nullptr;
}

void RegisterVideoPlayerScreenComponents() { Engine::ComponentRegistry::Global().Register<UIVideoPlayer>(); }

}  // namespace Halfday
