#pragma once
// The video player overlay over a playing story clip: position slider, play/pause, backward,
// forward, skip and close. Its controls are offered only when CanShow (the clip was watched
// before, a chat clip, _showOnAwake or the debug flag); for a first viewing a tap shows the
// overlay without them. Its auto-hide is off while hide-locked, while any active game state is
// held and while the Timeline or GameOver state is set. The control rule applies only in play
// (the GamePlay scene); elsewhere the controls keep their scene-data state.
#include "core/ui/BaseUI.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "story/playback/PlayableManager.h"

#include <memory>
#include <vector>

namespace Halfday {

class UIVideoPlayer : public BaseUI {
  HALFDAY_COMPONENT(UIVideoPlayer, "Halfday::UIVideoPlayer")

 public:
  static constexpr int SortingOrder = 31;

  static void DescribeFields(Engine::FieldList<UIVideoPlayer>& f) {
    DescribeBaseFields(f);
    f.Add("_contentRoot", &UIVideoPlayer::_contentRoot);
    f.Add("_closeButton", &UIVideoPlayer::_closeButton);
    f.Add("_videoSlider", &UIVideoPlayer::_videoSlider);
    f.Add("_skipBtn", &UIVideoPlayer::_skipBtn);
    f.Add("_playbackBtn", &UIVideoPlayer::_playbackBtn);
    f.Add("_forwardBtn", &UIVideoPlayer::_forwardBtn);
    f.Add("_backwardBtn", &UIVideoPlayer::_backwardBtn);
    f.Add("_playImage", &UIVideoPlayer::_playImage);
    f.Add("_playSpriteAtlas", &UIVideoPlayer::_playSpriteAtlas);
    f.Add("_playSpriteNames", &UIVideoPlayer::_playSpriteNames);
    f.Add("_showOnAwake", &UIVideoPlayer::_showOnAwake);
    f.AddOperation("HideOverlay", &UIVideoPlayer::HideOverlay);
  }

  Engine::Ref<Engine::GameObject> _contentRoot;
  Engine::Ref<Engine::Button> _closeButton;
  Engine::Ref<Engine::Slider> _videoSlider;
  Engine::Ref<Engine::Button> _skipBtn, _playbackBtn, _forwardBtn, _backwardBtn;
  // Entry 0 shows on the play/pause button while paused, entry 1 while playing.
  std::vector<std::shared_ptr<Engine::Sprite>> _videoPlayerSprites;
  // Named in the scene data and looked up when first shown: only a running UI system has atlases.
  std::string _playSpriteAtlas;
  std::vector<std::string> _playSpriteNames;
  Engine::Ref<Engine::Image> _playImage;
  bool _showOnAwake = false;
  bool _isWatched = false;
  bool _canShow = false;
  bool _hideLock = false;

  const Engine::Ref<Engine::Slider>& VideoSlider() const { return _videoSlider; }
  bool CanShow() const;
  void SetCanShow(bool canShow) { _canShow = canShow; }

  void Show(float fadeDuration) override;
  void Open() override;
  // Showing never changes the overlay's sorting order.
  void Focus() override {}

  void ChangePlaySprite(bool isPlaying);
  void UpdateSliderMinMax(float min, float max);
  void EnableAutoHideCanvas();
  // Hidden at once, and no tap shows it until the auto-hide is enabled again.
  void DisableAutoHideCanvas();
  // The close button's operation in play: out of the way until the next tap.
  void HideOverlay() { Hide(0); }

  // The clip player the overlay's controller drives; null before game start or once it is gone.
  Engine::Ref<PlayableManager> Manager() const;

 protected:
  void FirstFrame() override;
  void OnDisable() override;

 private:
  void ApplyControlRule();
  void SetControlsActive(bool active);

  Engine::DisposableList _disposables;
};

// Registers the overlay's components for scene and template files.
void RegisterVideoPlayerScreenComponents();

}  // namespace Halfday
