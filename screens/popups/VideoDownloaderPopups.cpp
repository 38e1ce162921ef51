/*
 * Connects the video downloader to two popups through static presenter callbacks, set in Wake and
 * cleared in OnDestroy. Each callback starts a coroutine that nobody awaits; it loads its popup,
 * fills it and adds the button listeners, and the answer comes later as a click. The listeners
 * hold the popup weakly, so they do not prolong its life.
 */
#include "screens/popups/VideoDownloaderPopups.h"

#include "content/downloaders/VideoDownloader.h"
#include "engine/kernel/Log.h"
#include "screens/popups/ResourcePopups.h"

#include <exception>
#include <memory>
#include <utility>

namespace Halfday {

namespace {

namespace Log = Engine::Log;
using Buttons = std::vector<std::pair<std::string, std::function<void()>>>;

// The installer whose presenters are in place, so a later one's are not taken away.
const VideoDownloaderPopups* installedBy = nullptr;

// Disposed rather than destroyed, so a modal popup gives the input back.
template <typename Screen>
void Close(const std::weak_ptr<Screen>& screen) {
  if (auto s = screen.lock(); s && Engine::Alive(s)) s->Dispose();
}

Engine::Task<void> ShowConfirm(std::string text, std::function<void()> accept) {
  Engine::Ref<UIDownloadVideoPopup> popup;
  try {
    auto get = UIDownloadVideoPopup::Get();
    popup = co_await get;
  } catch (const std::exception& e) {
    Log::Error("VideoDownloader: the disk-information popup could not be made: {}", e.what());
    co_return;
  }
  if (!popup || !popup->AcceptButton || !popup->CancelButton) {
    Log::Error("VideoDownloader: the disk-information popup has no accept and cancel buttons");
    // The popup exists but cannot be answered, so it is disposed instead of staying on screen.
    if (popup) popup->Dispose();
    co_return;
  }
  popup->UpdateText(text);
  std::weak_ptr<UIDownloadVideoPopup> weak = popup;
  popup->AcceptButton->onClick.AddListener([weak, accept = std::move(accept)] {
    accept();
    Close(weak);
  });
  // Cancelling only closes the popup; no callback reports it to the downloader.
  popup->CancelButton->onClick.AddListener([weak] { Close(weak); });
}

Engine::Task<void> ShowMessage(std::string message, Buttons buttons) {
  Engine::Ref<UIMessagePopup> popup;
  try {
    auto get = UIMessagePopup::Get();
    popup = co_await get;
  } catch (const std::exception& e) {
    Log::Error("VideoDownloader: the message popup could not be made: {}", e.what());
  }
  // Reached with a null popup after a caught exception too, so both kinds of failure are answered
  // here.
  if (!popup) {
    if (!buttons.empty()) buttons.front().second();
    co_return;
  }
  popup->SetMessage(message);
  std::weak_ptr<UIMessagePopup> weak = popup;
  for (auto& [label, action] : buttons) {
    auto clone = popup->CreateButton(label);
    auto button = clone ? clone->GetComponent<Engine::Button>() : nullptr;
    if (!button) continue;
    // The action can be moved out because the coroutine took the list by value and owns it.
    button->onClick.AddListener([weak, action = std::move(action)] {
      // Closing comes first, so this popup has given the input back before the action presents
      // anything else.
      Close(weak);
      action();
    });
  }
}

}  // namespace

void VideoDownloaderPopups::Wake() {
  installedBy = this;
  VideoDownloader::PresentConfirm = [](const std::string& text, std::function<void()> accept) {
    ShowConfirm(text, std::move(accept)).Forget();
  };
  VideoDownloader::PresentMessage = [](const std::string& message, Buttons buttons) {
    ShowMessage(message, std::move(buttons)).Forget();
  };
}

void VideoDownloaderPopups::OnDestroy() {
  // If A wakes and then B, the presenters belong to B, and destroying A must leave them in place.
  if (installedBy != this) return;
  installedBy = nullptr;
  VideoDownloader::PresentConfirm = nullptr;
  VideoDownloader::PresentMessage = nullptr;
}

}  // namespace Halfday
