/*
 * Two sets of subscriptions with different lifetimes feed this screen. Those made in Wake listen
 * to the downloader's static events and last until OnDestroy clears _lifetime. Those made in
 * OnEnable listen to one downloader object, and OnDisable removes them by the ids kept here. Each
 * progress report ends in SetBar and SetText, which skip references that are not set.
 */
#include "screens/frontend/UIProgressVideo.h"

#include "content/videopacks/DownloadVideoHandle.h"
#include "screens/frontend/FrontEndTexts.h"

namespace Halfday {

using DownloadVideo::DownloadVideoHandle;

void UIProgressVideo::Wake() {
  BaseUI::Wake();
  // The events are static and do not depend on this screen, so the handler holds it weakly and
  // does nothing once it is gone or destroyed.
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  auto close = [weak] {
    if (auto self = weak.lock(); self && !self->IsDestroyed()) static_cast<UIProgressVideo&>(*self).Dispose();
  };
  DownloadVideoHandle::OnProgressCompleted.Subscribe([close](Engine::Unit) { close(); }).AddTo(_lifetime);
  DownloadVideoHandle::OnDownloadStopped.Subscribe([close](const std::string&) { close(); }).AddTo(_lifetime);
}

void UIProgressVideo::OnEnable() {
  BaseUI::OnEnable();
  auto handle = DownloadVideoHandle::Instance();
  _handle = handle;
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  auto self = [weak] { return std::static_pointer_cast<UIProgressVideo>(weak.lock()); };
  _downloadId = handle->OnDownloadProgress().Add([self](std::uint64_t downloaded, std::uint64_t total) {
    if (auto s = self()) s->OndownloadProgress(downloaded, total);
  });
  _extractId = handle->OnExtreactProgress().Add([self](int completed, float fraction, int count) {
    if (auto s = self()) s->OnExtractProgress(completed, fraction, count);
  });
  _speedId = handle->OnUpdateSpeed().Add([self](const std::string& text) {
    if (auto s = self()) s->OnUpdateSpeed(text);
  });
}

void UIProgressVideo::OnDisable() {
  // Uses the downloader stored by OnEnable rather than Instance(), so the ids go back to the
  // object that issued them.
  auto handle = _handle.lock();
  if (!handle) return;
  handle->OnDownloadProgress().Remove(_downloadId);
  handle->OnExtreactProgress().Remove(_extractId);
  handle->OnUpdateSpeed().Remove(_speedId);
}

void UIProgressVideo::OndownloadProgress(std::uint64_t downloaded, std::uint64_t total) {
  SetBar(FrontEnd::DownloadFraction(downloaded, total));
  SetText(_statusText, "Downloading Video...");
  SetText(_fileCountText, FrontEnd::DownloadCountText(downloaded, total));
}

void UIProgressVideo::OnExtractProgress(int completed, float fraction, int count) {
  // The fraction arrives ready for the bar, while the download handler has to derive one from
  // downloaded and total.
  SetBar(fraction);
  SetText(_statusText, "Extracting Video...");
  SetText(_fileCountText, FrontEnd::ExtractCountText(completed, fraction, count));
  // This shares its text with OnUpdateSpeed, so the last report of either kind is the one shown.
  SetText(_downloadSpeedText, "Please wait...");
}

void UIProgressVideo::OnUpdateSpeed(const std::string& text) { SetText(_downloadSpeedText, text); }

void UIProgressVideo::SetBar(float value) {
  if (_progressBar) _progressBar->SetValue(value);
}

// Reports come every frame; an unchanged text is not set again (no new layout).
void UIProgressVideo::SetText(const Engine::Ref<Engine::Text>& text, const std::string& value) {
  if (text && text->GetText() != value) text->SetText(value);
}

}  // namespace Halfday
