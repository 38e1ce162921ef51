#pragma once
// The base dialog: a message, buttons cloned from a template by the caller, an optional close
// button and a full-screen backdrop. It makes itself modal on its first frame and gives the
// input back (when it still holds the force focus) whenever it is disposed or closed, so no
// closing path leaves every other screen without input. A popup may close itself a hold after
// each completed show (the money, HP and relationship popups do).
#include "core/ui/BaseUI.h"
#include "screens/popups/IPopup.h"
#include "engine/reactive/Disposable.h"
#include "engine/ui/Image.h"

#include <string>
#include <vector>

namespace Halfday {

class Popup : public BaseUI, public IPopup {
  HALFDAY_COMPONENT(Popup, "Halfday::Popup")

 public:
  // The operation a scene-data click binding names to dispose the popup.
  static constexpr std::string_view DisposeOperation = "Dispose";

  template <typename P>
  static void DescribePopupFields(Engine::FieldList<P>& f) {
    DescribeBaseFields(f);
    f.Add("_popupMessageText", &Popup::_popupMessageText);
    f.Add("_buttonTemplate", &Popup::_buttonTemplate);
    f.Add("_buttonParent", &Popup::_buttonParent);
    f.Add("_isClosable", &Popup::_isClosable);
    f.Add("_closeButton", &Popup::_closeButton);
    f.Add("_showFullscreenBG", &Popup::_showFullscreenBG);
    f.Add("_fullscreenBGColor", &Popup::_fullscreenBGColor);
    f.Add("_fullScreenBG", &Popup::_fullScreenBG);
    f.Add("_closeAfterShown", &Popup::_closeAfterShown);
    f.Add("_closeFadeDuration", &Popup::_closeFadeDuration);
    f.AddOperation(std::string(DisposeOperation), &Popup::Dispose);
    f.AddOperation("Close", &Popup::Close);
  }
  static void DescribeFields(Engine::FieldList<Popup>& f) { DescribePopupFields(f); }

  Engine::Ref<Engine::Text> _popupMessageText;
  Engine::Ref<Engine::GameObject> _buttonTemplate;
  Engine::Ref<Engine::GameObject> _buttonParent;
  std::vector<Engine::Ref<Engine::Button>> popupButtons;
  bool _isClosable = false;
  Engine::Ref<Engine::Button> _closeButton;
  bool _showFullscreenBG = true;
  Engine::Color _fullscreenBGColor{0, 0, 0, 0.9372549f};
  Engine::Ref<Engine::Image> _fullScreenBG;
  // Seconds held after a completed show before the popup fades out (_closeFadeDuration) and
  // disposes itself; negative: it stays until a handler closes it.
  float _closeAfterShown = -1;
  float _closeFadeDuration = 0.5f;

  // A clone of the button template under the button parent, named "Button_" + text, with the
  // text in its first text element; the template is left inactive.
  Engine::Ref<Engine::GameObject> CreateButton(const std::string& buttonText);

  const Engine::Ref<Engine::Text>& PopupMessageText() const override { return _popupMessageText; }
  bool IsClosable() const override { return _isClosable; }
  void SetIsClosable(bool closable) override { _isClosable = closable; }
  const Engine::Ref<Engine::Button>& CloseButton() const override { return _closeButton; }
  void SetMessage(const std::string& message) override;

  void Close() override;
  void Dispose() override;

 protected:
  void Wake() override;
  void FirstFrame() override;

 private:
  void WireCloseButton();
  // Whether scene data already bound the close button to this popup's Dispose.
  bool CloseButtonDisposesThis() const;
  void ShowBackdrop();
  void FollowShows();
  void ReleaseForceFocus();

  Engine::Disposable _hold;
  bool _closing = false;
  bool _disposed = false;
};

// Registers the popups for scene and template files.
void RegisterPopupComponents();

}  // namespace Halfday
