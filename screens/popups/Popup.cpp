/*
 * Takes a dialog from its wiring in Wake, through force focus on the first frame, to a disposal
 * that runs once. FollowShows drives the self-closing: a completed show starts _hold, the timer
 * sets _closing and fades the popup out, and the hide report then disposes it. _closing tells that
 * fade from other hides, and _disposed makes late callbacks and repeated disposals do nothing.
 */
#include "screens/popups/Popup.h"

#include "core/ui/UIManager.h"
#include "engine/kernel/SceneData.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

void Popup::Wake() {
  BaseUI::Wake();
  WireCloseButton();
  ShowBackdrop();
  FollowShows();
}

void Popup::WireCloseButton() {
  if (!_isClosable || !_closeButton) {
    if (_closeButton) _closeButton->Owner().SetActive(false);
    return;
  }
  // A listener is added only when scene data has not bound one already, so a click does not call
  // Dispose twice.
  if (!CloseButtonDisposesThis()) {
    std::weak_ptr<Engine::Component> self = shared_from_this();
    _closeButton->onClick.AddListener([self] {
      if (auto s = self.lock()) std::static_pointer_cast<Popup>(s)->Dispose();
    });
  }
  _closeButton->Owner().SetActive(true);
}

bool Popup::CloseButtonDisposesThis() const {
  return _closeButton->onClick.HasListenerTagged(std::string(DisposeOperation), shared_from_this());
}

void Popup::ShowBackdrop() {
  if (!_fullScreenBG) return;
  _fullScreenBG->Owner().SetActive(_showFullscreenBG);
  if (_showFullscreenBG) _fullScreenBG->SetColor(_fullscreenBGColor);
}

// Each completed show (re)starts the hold; the fade-out that follows ends in the disposal.
void Popup::FollowShows() {
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  OnShow
      .Subscribe([weak](bool shown) {
        auto self = std::static_pointer_cast<Popup>(weak.lock());
        if (!self || self->_disposed) return;
        if (!shown) {
          if (self->_closing) self->Dispose();
          return;
        }
        if (self->_closeAfterShown < 0 || self->_closing) return;
        self->_hold.Dispose();
        self->_hold = Engine::Timer(self->_closeAfterShown).Subscribe([weak](std::int64_t) {
          auto popup = std::static_pointer_cast<Popup>(weak.lock());
          if (!popup || popup->_disposed) return;
          popup->_closing = true;
          popup->Hide(popup->_closeFadeDuration);
        });
        self->_hold.AddTo(*self);
      })
      .AddTo(*this);
}

void Popup::FirstFrame() {
  BaseUI::FirstFrame();
  UIManager::Instance()->ForceFocusPanel(*this);
}

Engine::Ref<Engine::GameObject> Popup::CreateButton(const std::string& buttonText) {
  if (!_buttonTemplate) {
    Engine::Log::Error("Popup '{}' has no button template; no button '{}'", Owner().Name(), buttonText);
    return nullptr;
  }
  auto clone = Engine::Instantiate(_buttonTemplate, _buttonParent);
  // The clone is activated explicitly because from the second call on it is copied from a template
  // that this line has already switched off.
  _buttonTemplate->SetActive(false);
  clone->SetActive(true);
  // Only the first direct child with a text in it gets the label; the search does not look at the
  // clone's own object.
  for (auto& child : clone->Children())
    if (auto text = child->GetComponentInChildren<Engine::Text>(true)) {
      text->SetText(buttonText);
      break;
    }
  if (auto button = clone->GetComponent<Engine::Button>()) popupButtons.push_back(button);
  clone->SetName("Button_" + buttonText);
  return clone;
}

void Popup::SetMessage(const std::string& message) {
  if (_popupMessageText) _popupMessageText->SetText(message);
}

void Popup::ReleaseForceFocus() {
  // Another panel may have taken the force focus since, and a reset would then take it away from
  // that panel.
  if (UIManager::ForceFocusUI() == this) RequestResetFocusPanel();
}

void Popup::Close() {
  _hold.Dispose();
  ReleaseForceFocus();
  BaseUI::Close();
}

void Popup::Dispose() {
  if (_disposed) return;
  // Set before the steps below, so a Dispose reached again from inside them returns at once.
  _disposed = true;
  _hold.Dispose();
  ReleaseForceFocus();
  BaseUI::Dispose();
}

}  // namespace Halfday
