/*
 * Answers the downloader's request for a confirmation with a pooled screen. The presenter calls
 * SetInfo first and then sets OnConfirm and OnCancel. A press on either button goes through
 * Finish, which accepts one press for each SetInfo, runs the callback and disposes the screen.
 */
#include "screens/frontend/UISelectResolutionConfirm.h"

#include "content/videopacks/DownloadVideoHandle.h"
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "engine/kernel/Log.h"
#include "engine/localization/NumberText.h"
#include "screens/frontend/FrontEndTexts.h"

namespace Halfday {

void UISelectResolutionConfirm::SetInfo(const DownloadVideo::ResolutionGroup& group) {
  // A screen from the pool may still hold true from its last use, and Finish would then ignore
  // both buttons.
  _finished = false;
  const std::string label = FrontEnd::ResolutionLabel(group.resolution);
  const float megabytes = FrontEnd::SizeInMegabytes(group.total_size);
  if (_resolutionText) _resolutionText->SetText(label);
  if (_fileSizeText) _fileSizeText->SetText(Engine::Localization::FormatFixed(megabytes, 2) + " MB");
  if (!_stringEvent) return;
  // The size goes in as a number, without the two-decimal rounding used for the plain text. The
  // arguments must be set before RefreshString, which rebuilds the sentence from them.
  _stringEvent->SetArguments({{"resolution", label}, {"size", static_cast<double>(megabytes)}});
  _stringEvent->RefreshString();
}

void UISelectResolutionConfirm::Confirm() { Finish(OnConfirm); }
void UISelectResolutionConfirm::Cancel() { Finish(OnCancel); }

void UISelectResolutionConfirm::Finish(const std::function<void()>& action) {
  // A second press in the same frame (the object goes at its end) must not confirm twice.
  if (_finished) return;
  _finished = true;
  // action refers to OnConfirm or OnCancel itself. The copy keeps the callback alive if that
  // member is assigned again while it runs, and the check matters because calling an empty
  // std::function throws.
  auto keep = action;
  if (keep) keep();
  Dispose();
}

void InstallResolutionConfirm(DownloadVideo::DownloadVideoHandle& handle) {
  handle.SetConfirmPresenter(
      [](const DownloadVideo::ResolutionGroup& group, std::function<void()> confirm, std::function<void()> cancel) {
        auto object = ObjectPoolManager::Instance()->Get(std::string(CanvasKeys::UI_RESOLUTION_CONFIRM));
        auto screen = object ? object->GetComponent<UISelectResolutionConfirm>() : nullptr;
        if (!screen) {
          Engine::Log::Error("The resolution confirmation screen is missing; nothing is downloaded");
          return;
        }
        screen->SetInfo(group);
        screen->OnConfirm = std::move(confirm);
        screen->OnCancel = std::move(cancel);
      });
}

}  // namespace Halfday
