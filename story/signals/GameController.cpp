/*
 * Subscribes to story, flowchart and language events in FirstFrame and turns each into a change of
 * the subtitle text, its font size or the voice. Text changes go through SetLine, so listeners of
 * OnSubtitleChanged hear of them.
 */
#include "story/signals/GameController.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/localization/LocalizeComponents.h"
#include "story/flow/GameDialog.h"

namespace Halfday {

namespace {
// Falls back to English when the data center, its holder or the holder's data is missing.
LanguageEnum StoredAudioLanguage() {
  auto center = PersistentDataCenter::Instance();
  auto holder = center ? center->LocalizeSettingData() : nullptr;
  return holder && holder->Data ? holder->Data->AudioLanguage : LanguageEnum::EN;
}
}  // namespace

void GameController::SetSubtitleFontSizeByLanguage(LanguageEnum lang) {
  if (!Engine::Alive(_subtitleText)) return;
  int size = lang == LanguageEnum::TH ? ThaiFontSize : FontSize;
  // The flowchart size overrides the language: Thai gets 56 elsewhere but 42 here.
  if (GameManager::Instance()->CurrentScene == SceneEnum::GameTimeline) size = FlowchartFontSize;
  // An unchanged size is not announced, unlike SetLine, which announces even the same text again.
  if (size == _subtitleText->FontSize()) return;
  _subtitleText->SetFontSize(size);
  OnSubtitleChanged.OnNext();
}

void GameController::Reset() {
  if (Engine::Alive(_subtitleText)) {
    // The localized entry is cleared before the text, so the empty line is the last thing written.
    if (auto binding = _subtitleText->GetComponent<Engine::Localization::LocalizeStringEvent>()) binding->ClearEntry();
    SetLine("");
  }
  if (Engine::Alive(_audioSource)) _audioSource->Stop();
}

void GameController::SetLine(std::string text) {
  if (!Engine::Alive(_subtitleText)) return;
  _subtitleText->SetText(std::move(text));
  OnSubtitleChanged.OnNext();
}

void GameController::FirstFrame() {
  _reverseVertexSorting = true;
  SetSubtitleFontSizeByLanguage(StoredAudioLanguage());
  GameDialog::OnSelectTimeline().Subscribe([this](const std::string&) { Reset(); }).AddTo(*this);
  GamePlayEvents::OnTimelineChanged().Subscribe([this](const std::string&) { Reset(); }).AddTo(*this);
  GamePlayEvents::OnOpenGameTimeline()
      .Subscribe([this](Engine::Unit) {
        // The line must be saved before Reset empties it. Without a live text the cache becomes
        // empty, so closing restores nothing old.
        _cacheSubtitle = Engine::Alive(_subtitleText) ? _subtitleText->GetText() : std::string();
        Reset();
      })
      .AddTo(*this);
  GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Engine::Unit) { SetLine(_cacheSubtitle); }).AddTo(*this);
  GamePlayEvents::OnSelectVideoTimeline()
      .Subscribe([this](const std::string&) {
        if (GameManager::Instance()->CurrentScene != SceneEnum::GameTimeline) return;
        // The line's object may be inactive at this point, so it is switched on for the chosen
        // video.
        if (Engine::Alive(_subtitleText)) _subtitleText->Owner().SetActive(true);
        Reset();
      })
      .AddTo(*this);
  GamePlayEvents::OnAudioLanguageChanged()
      .Subscribe([this](LanguageEnum lang) { SetSubtitleFontSizeByLanguage(lang); })
      .AddTo(*this);
}

}  // namespace Halfday
