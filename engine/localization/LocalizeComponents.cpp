/*
 * Components that keep a text or an audio clip in step with the selected locale. Enabling one
 * subscribes to locale changes and refreshes at once; a new table or entry refreshes it too. Text
 * is looked up and raised synchronously, while a clip is loaded on a worker and raised later,
 * guarded by a generation number.
 */
#include "engine/localization/LocalizeComponents.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"

namespace Engine::Localization {

void LocalizeStringEvent::SetEntry(std::string entry) {
  if (entry == _entry) return;
  _entry = std::move(entry);
  // While inactive, only the value is stored; OnEnable refreshes with it later.
  if (IsActiveAndEnabled()) RefreshString();
}

void LocalizeStringEvent::SetTable(std::string table) {
  if (table == _table) return;
  _table = std::move(table);
  if (IsActiveAndEnabled()) RefreshString();
}

std::string LocalizeStringEvent::GetLocalizedString() const {
  if (_entry.empty()) return {};
  const std::string text = LocalizationSystem::Current().GetString(_table, _entry);
  return _arguments.empty() ? text : FormatNamed(text, _arguments);
}

void LocalizeStringEvent::RefreshString() {
  const std::string text = GetLocalizedString();
  auto target = Alive(_target) ? _target : GetComponent<Text>();
  if (Alive(target)) {
    // The locale's own fonts and line breaks.
    if (const Locale* locale = LocalizationSystem::Current().SelectedLocale()) target->SetLanguage(locale->Code);
    target->SetText(text);
  }
  OnUpdateString.OnNext(text);
}

void LocalizeStringEvent::OnEnable() {
  // Assigning ends any subscription still held, so enabling again does not register the handler
  // twice.
  _localeSubscription = LocalizationSystem::Current().OnSelectedLocaleChanged([this](const Locale&) { RefreshString(); });
  RefreshString();
}

void LocalizeAudioClipEvent::SetEntry(std::string entry) {
  if (entry == _entry) return;
  _entry = std::move(entry);
  if (IsActiveAndEnabled()) Reload();
}

void LocalizeAudioClipEvent::SetTable(std::string table) {
  if (table == _table) return;
  _table = std::move(table);
  if (IsActiveAndEnabled()) Reload();
}

void LocalizeAudioClipEvent::OnEnable() {
  _localeSubscription = LocalizationSystem::Current().OnSelectedLocaleChanged([this](const Locale&) { Reload(); });
  Reload();
}

void LocalizeAudioClipEvent::OnDisable() {
  _localeSubscription.Reset();
  ++_generation;  // a load on its way is not raised
}

void LocalizeAudioClipEvent::Reload() {
  // Taken before the empty check, so clearing the entry also outdates a running load. If load 5
  // finishes after load 6 has started, 5 no longer matches and its clip is dropped.
  const int generation = ++_generation;
  std::string assetKey = _entry.empty() ? std::string() : LocalizationSystem::Current().GetAudioAsset(_table, _entry);
  if (assetKey.empty()) {
    OnUpdateAsset.OnNext(nullptr);
    return;
  }
  Load(std::move(assetKey), generation).Forget();
}

Task<void> LocalizeAudioClipEvent::Load(std::string assetKey, int generation) {
  // Holds the component until the load ends, since the task is dropped by Reload and runs on by
  // itself.
  auto self = std::static_pointer_cast<LocalizeAudioClipEvent>(shared_from_this());
  Runtime& runtime = Runtime::Current();
  // Folder and key go into the job by value, so the worker does not touch the component.
  auto job = runtime.RunOnWorker([folder = runtime.App().AssetsPath(), key = std::move(assetKey)] {
    return std::shared_ptr<const AudioClip>(AudioClip::LoadFromFolder(folder, key));
  });
  ++_loading;
  std::shared_ptr<const AudioClip> clip;
  try {
    clip = co_await job;
  } catch (const OperationCanceledException&) {
    --self->_loading;
    throw;
  }
  --self->_loading;
  // The component may have been destroyed, disabled or reloaded during the await.
  if (!Alive(self) || generation != self->_generation) co_return;
  self->OnUpdateAsset.OnNext(clip);
}

void RegisterLocalizationComponents() {
  auto& registry = ComponentRegistry::Global();
  registry.Register<LocalizeStringEvent>();
  registry.Register<LocalizeAudioClipEvent>();
}

}  // namespace Engine::Localization
