#pragma once
// The video player overlay, for now a stand-in: a screen that keeps the clip player it is
// given at game start and hides on request. The controls come with the full overlay.
#include "core/ui/BaseUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/VideoPlayerOverlay.h"

#include <memory>

namespace Halfday {

class UIVideoPlayer : public BaseUI, public VideoPlayerOverlay {
  HALFDAY_COMPONENT(UIVideoPlayer, "Halfday::UIVideoPlayer")

 public:
  static void DescribeFields(Engine::FieldList<UIVideoPlayer>& f) { DescribeBaseFields(f); }

  void SetupPlayableManager(PlayableManager& manager) override;
  void Hide(float fadeDuration) override { BaseUI::Hide(fadeDuration); }

  // The clip player given last; null before game start or once it is gone.
  Engine::Ref<PlayableManager> Manager() const;

 private:
  std::weak_ptr<PlayableManager> _playableManager;
};

// Registers the overlay for scene and template files.
void RegisterVideoPlayerScreenComponents();

}  // namespace Halfday
