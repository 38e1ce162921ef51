/*
 * Turns the manager's download events into what the screen shows. SetCallback subscribes,
 * LoadPatchStart swaps the prompt for the panel and starts the transfer, and each progress event
 * then reaches OnProgress, which stores it and either redraws the panel or, at exactly 1, hides
 * it. A successful end is passed on through OnPatchLoadCompleted. Events raised before SetCallback
 * has run do not reach this screen, so it belongs before LoadPatchStart.
 */
#include "content/bundles/PatchDownloadLayer.h"

#include "content/bundles/AddressableManager.h"
#include "engine/kernel/Log.h"
#include "engine/localization/NumberText.h"

namespace Halfday {

void PatchDownloadLayer::DescribeFields(Engine::FieldList<PatchDownloadLayer>& f) {
  f.Add("m_TabToLoad", &PatchDownloadLayer::m_TabToLoad);
  f.Add("m_DescriptionPanel", &PatchDownloadLayer::m_DescriptionPanel);
  f.Add("m_SliderDownloadBar", &PatchDownloadLayer::m_SliderDownloadBar);
  f.Add("m_Highlight", &PatchDownloadLayer::m_Highlight);
  f.Add("m_PercentText", &PatchDownloadLayer::m_PercentText);
  f.Add("m_StatusDownloadText", &PatchDownloadLayer::m_StatusDownloadText);
  f.AddOperation("SetCallback", &PatchDownloadLayer::SetCallback);
  f.AddOperation("LoadPatchStart", &PatchDownloadLayer::LoadPatchStart);
  f.AddOperation("StartGamePlay", &PatchDownloadLayer::StartGamePlay);
}

void PatchDownloadLayer::SetCallback() {
  // Zero stands for not attached; OnDestroy tests and resets the same value.
  if (_progressHandler != 0) return;
  auto manager = AddressableManager::Instance();
  _manager = manager;
  // The handlers hold the screen weakly, since a strong pointer in the manager's lists would keep
  // it in memory for as long as it is subscribed.
  std::weak_ptr<PatchDownloadLayer> weak = std::static_pointer_cast<PatchDownloadLayer>(shared_from_this());
  _progressHandler = manager->OnFileSizeDownloadUpdate.Add([weak](const std::string& status, float fraction) {
    if (auto self = weak.lock(); self && Engine::Alive(self)) self->OnProgress(status, fraction);
  });
  _completedHandler = manager->OnLoadCompleted.Add([weak](bool success) {
    if (auto self = weak.lock(); self && Engine::Alive(self)) self->OnCompleted(success);
  });
}

void PatchDownloadLayer::OnDestroy() {
  auto manager = _manager.lock();
  // With the manager gone its listener lists are gone too, and nothing is left to remove.
  if (_progressHandler == 0 || !manager) return;
  manager->OnFileSizeDownloadUpdate.Remove(_progressHandler);
  manager->OnLoadCompleted.Remove(_completedHandler);
  _progressHandler = _completedHandler = 0;
}

void PatchDownloadLayer::LoadPatchStart() {
  if (Engine::Alive(m_TabToLoad)) m_TabToLoad->SetActive(false);
  if (Engine::Alive(m_DescriptionPanel)) m_DescriptionPanel->SetActive(true);
  AddressableManager::Instance()->LoadingAssetFromCloud();
}

void PatchDownloadLayer::SetPatchDownloader() {
  if (Engine::Alive(m_DescriptionPanel) && !m_DescriptionPanel->ActiveSelf()) m_DescriptionPanel->SetActive(true);
  if (Engine::Alive(m_SliderDownloadBar)) m_SliderDownloadBar->SetValue(m_PercentDownloading);
  if (Engine::Alive(m_StatusDownloadText)) m_StatusDownloadText->SetText(m_CurrentFileStatus);
  // The fraction is scaled to whole percent: 0.25 is shown as "Now Loading... 25%".
  if (Engine::Alive(m_PercentText))
    m_PercentText->SetText("Now Loading... " +
                           Engine::Localization::FormatFixed(static_cast<double>(m_PercentDownloading * 100.0f), 0) +
                           "%");
}

void PatchDownloadLayer::SetUI(bool isCompleted) {
  if (Engine::Alive(m_TabToLoad)) m_TabToLoad->SetActive(false);
  if (Engine::Alive(m_DescriptionPanel)) m_DescriptionPanel->SetActive(false);
  // The owning objects are switched, not the components, and these three alone follow isCompleted;
  // the prompt and the panel are hidden for either value.
  for (Engine::Component* part : {static_cast<Engine::Component*>(m_PercentText.get()),
                                  static_cast<Engine::Component*>(m_SliderDownloadBar.get()),
                                  static_cast<Engine::Component*>(m_StatusDownloadText.get())})
    if (Engine::Alive(part)) part->Owner().SetActive(!isCompleted);
}

void PatchDownloadLayer::StartGamePlay() {
  if (!Engine::Alive(m_StatusDownloadText)) return;
  // SetUI(true) switched this object off when the download reached 1, so it has to come back on
  // before its text can be seen.
  m_StatusDownloadText->Owner().SetActive(true);
  m_StatusDownloadText->SetText("Load Resources Environment...");
}

void PatchDownloadLayer::OnSliderValueChanged(float value) {
  if (Engine::Alive(m_Highlight)) m_Highlight->SetFillAmount(value);
}

void PatchDownloadLayer::OnProgress(const std::string& status, float fraction) {
  // Both values are stored first because SetPatchDownloader reads them from the members.
  m_CurrentFileStatus = status;
  m_PercentDownloading = fraction;
  if (Engine::Alive(m_SliderDownloadBar)) m_SliderDownloadBar->SetValue(fraction);
  Engine::Log::Info("Downloading ... {}", fraction);
  // The comparison is exact: 0.999 still redraws the panel, and the finished look comes with a
  // fraction of 1 itself.
  if (fraction == 1) SetUI(true);
  else SetPatchDownloader();
}

void PatchDownloadLayer::OnCompleted(bool success) {
  // A failed load invokes nothing, so the screen stays as the last progress event left it.
  if (success) OnPatchLoadCompleted.Invoke();
}

}  // namespace Halfday
