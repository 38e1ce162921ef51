/*
 * Shows the subtitle for an entry key, points the voice at its entry and keeps a background fitted
 * to the text. OnInvokeEntry is the way in for a line: it sets the string entry, writes the text
 * through ShowLine, refits the background and then sets the voice entry. OnEnable subscribes to
 * the other causes of change, such as a new clip, the subtitle switch or a text written elsewhere,
 * and they end in the same refresh methods. The background is created lazily and reused as long as
 * it is alive.
 */
#include "story/subtitles/LocalizedManager.h"

#include "core/events/GamePlayEvents.h"
#include "core/events/LanguageEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/kernel/Log.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

using Engine::Alive;

Engine::Subject<LanguageEnum>& LocalizedManager::OnSelectedLanguage() { return LanguageEvents::OnSelectedLanguage(); }

void LocalizedManager::SetReferences(Engine::Ref<Engine::Localization::LocalizeStringEvent> strings,
                                     Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> audio,
                                     Engine::Ref<Engine::Text> text, Engine::Ref<GameController> controller) {
  _localizeStringEvent = std::move(strings);
  _localizeAudioClipEvent = std::move(audio);
  _subTitleText = std::move(text);
  _gameController = std::move(controller);
}

// Subtitles count as off while the data center or its control settings are not there.
bool LocalizedManager::SubtitlesEnabled() const {
  auto center = PersistentDataCenter::Instance();
  auto control = center ? center->ControlSettingData() : nullptr;
  return control && control->Data && control->Data->EnableSubtitleMode;
}

void LocalizedManager::OnInvokeEntry(const std::string& key) {
  // The entry is set before the text is read below, since GetLocalizedString works on the current
  // entry.
  if (Alive(_localizeStringEvent)) _localizeStringEvent->SetEntry(key);
  // An empty key ends the line: voice entry and text are emptied, and the update then hides the
  // background.
  if (key.empty()) {
    if (Alive(_localizeAudioClipEvent)) _localizeAudioClipEvent->SetEntry("");
    if (Alive(_subTitleText)) _subTitleText->SetText("");
    UpdateSubtitleBackground();
    return;
  }
  if (Alive(_localizeStringEvent)) ShowLine(_localizeStringEvent->GetLocalizedString());
  UpdateSubtitleBackground();
  if (Alive(_localizeAudioClipEvent)) _localizeAudioClipEvent->SetEntry(key);
}

void LocalizedManager::SwitchLanguage(LanguageEnum language) {
  // The enum's value is used as the locale index, so the order of LanguageEnum must match the
  // order of the locales. The locale is switched first, so listeners already find the new one
  // selected.
  Engine::Localization::LocalizationSystem::Current().SetSelectedLocale(static_cast<int>(language));
  OnSelectedLanguage().OnNext(language);
}

// Writes the current entry's text again, for instance after a language change, without touching
// the voice entry.
void LocalizedManager::RefreshSubtitle() {
  if (!Alive(_localizeStringEvent) || !Alive(_subTitleText)) return;
  ShowLine(_localizeStringEvent->GetLocalizedString());
  UpdateSubtitleBackground();
}

void LocalizedManager::ShowLine(std::string text) {
  if (!Alive(_subTitleText)) return;
  // Thai and Chinese lines are measured and broken with their own fonts.
  if (const auto* locale = Engine::Localization::LocalizationSystem::Current().SelectedLocale())
    _subTitleText->SetLanguage(locale->Code);
  _subTitleText->SetText(std::move(text));
}

void LocalizedManager::EnsureSubtitleBackground() {
  // Does nothing when the background exists, so it can be called before each update.
  if (!Alive(_subTitleText) || Alive(_subtitleBackgroundObject)) return;
  _subtitleTextRect = Engine::RectTransform::Ensure(_subTitleText->Owner());
  auto parent = _subTitleText->Owner().ParentRef();
  // Without a parent there is nowhere to put a sibling; a later call tries again.
  if (!parent) return;
  _subtitleBackgroundObject = Engine::GameObject::Create(std::string(BackgroundName), parent);
  _subtitleBackgroundRect = Engine::RectTransform::Ensure(*_subtitleBackgroundObject);
  _subtitleBackgroundImage = _subtitleBackgroundObject->AddComponent<Engine::Image>();
  _subtitleBackgroundImage->SetColor(_subtitleBackgroundColor);
  // Keeps the background from catching pointer input meant for the controls around it.
  _subtitleBackgroundImage->SetRaycastTarget(false);
  _subtitleBackgroundRect->SetAnchors(_subtitleTextRect->AnchorMin(), _subtitleTextRect->AnchorMax());
  _subtitleBackgroundRect->SetPivot(_subtitleTextRect->Pivot());
  _subtitleBackgroundRect->SetAnchoredPosition(_subtitleTextRect->AnchoredPosition());
  _subtitleBackgroundRect->SetSizeDelta(_subtitleTextRect->SizeDelta());
  const int textIndex = _subTitleText->Owner().SiblingIndex();
  // Later siblings are drawn on top. With the text at index 3, the background takes 3 and the text
  // goes to 4, directly in front of it.
  _subtitleBackgroundObject->SetSiblingIndex(textIndex);
  _subTitleText->Owner().SetSiblingIndex(textIndex + 1);
  // This calls back into EnsureSubtitleBackground, which returns at once because the object is now
  // alive, so the two do not loop.
  UpdateSubtitleBackground();
}

Engine::Vector2 LocalizedManager::BackgroundSize(Engine::Vector2 rendered, Engine::Vector2 padding) {
  // A text of 400 by 40 with padding 24 and 16 gives 400 + 48 = 448 wide and 30 + 32 = 62 high.
  return {rendered.x + 2 * padding.x, rendered.y * 0.75f + 2 * padding.y};
}

void LocalizedManager::UpdateSubtitleBackground() {
  EnsureSubtitleBackground();
  if (!Alive(_subtitleBackgroundObject) || !Alive(_subTitleText)) return;
  // Hidden before measuring, as an empty text would still leave a box of bare padding.
  if (!_subTitleText->Enabled() || _subTitleText->GetText().empty()) {
    _subtitleBackgroundObject->SetActive(false);
    return;
  }
  _subtitleBackgroundObject->SetActive(true);
  // The wrapped line is at most as wide as the text's own rectangle.
  float width = _subTitleText->PreferredWidth();
  const float rectWidth = _subtitleTextRect->Size().x;
  // A preferred width of 1500 in a 900 wide wrapping rectangle counts as 900. A rectangle without
  // width sets no limit.
  if (_subTitleText->Wrap() && rectWidth > 0 && width > rectWidth) width = rectWidth;
  const Engine::Vector2 rendered{width, _subTitleText->PreferredHeight()};
  // Copied on each update, so the background follows a text that was moved or re-anchored. The
  // anchors go before the sizes, which are worked out against the current anchors.
  _subtitleBackgroundRect->SetAnchors(_subtitleTextRect->AnchorMin(), _subtitleTextRect->AnchorMax());
  _subtitleBackgroundRect->SetPivot(_subtitleTextRect->Pivot());
  _subtitleBackgroundRect->SetAnchoredPosition(_subtitleTextRect->AnchoredPosition());
  const Engine::Vector2 size = BackgroundSize(rendered, _subtitleBackgroundPadding);
  _subtitleBackgroundRect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Horizontal, size.x);
  _subtitleBackgroundRect->SetSizeWithCurrentAnchors(Engine::RectTransform::Axis::Vertical, size.y);
}

// The light counterpart of UpdateSubtitleBackground: it shows or hides an existing background but
// neither creates nor measures one.
void LocalizedManager::UpdateSubtitleBackgroundVisibility() {
  if (!Alive(_subtitleBackgroundObject)) return;
  if (!Alive(_subTitleText) || !_subTitleText->Enabled()) {
    _subtitleBackgroundObject->SetActive(false);
    return;
  }
  _subtitleBackgroundObject->SetActive(!_subTitleText->GetText().empty());
}

void LocalizedManager::OnEnable() {
  // The switch is applied first, because the visibility set below depends on whether the text is
  // enabled.
  if (Alive(_subTitleText)) _subTitleText->SetEnabled(SubtitlesEnabled());
  EnsureSubtitleBackground();
  UpdateSubtitleBackgroundVisibility();

  // A clip named "Intro" points the voice at "Intro_Audio" until a line's own key replaces it.
  _disposables.Add(GamePlayEvents::OnTimelineChanged().Subscribe([this](const std::string& clip) {
    if (Alive(_localizeAudioClipEvent)) _localizeAudioClipEvent->SetEntry(clip + std::string(AudioEntrySuffix));
  }));
  // Watches the setting's value rather than an event, so a change is noticed whoever makes it.
  _disposables.Add(Engine::ObserveEveryValueChanged([this] { return SubtitlesEnabled(); }).Subscribe([this](bool on) {
    if (Alive(_subTitleText)) {
      // Compared before SetEnabled, which would otherwise make the two values equal.
      const bool changed = _subTitleText->Enabled() != on;
      _subTitleText->SetEnabled(on);
      // Shown again: the line's size may have changed while it was hidden.
      if (changed && on) UpdateSubtitleBackground();
    }
    UpdateSubtitleBackgroundVisibility();
  }));
  // The text is read again here because the entry key stays the same when the language changes.
  _disposables.Add(GamePlayEvents::OnAudioLanguageChanged().Subscribe([this](LanguageEnum) { RefreshSubtitle(); }));
  _disposables.Add(GamePlayEvents::OnCloseGameTimeline().Subscribe([this](Engine::Unit) {
    Engine::Log::Info("OnCloseGameTimeline");
    RefreshSubtitle();
  }));
  // A line written by others (the locale's own refresh, the controller's clear and restore).
  if (Alive(_localizeStringEvent))
    _disposables.Add(_localizeStringEvent->OnUpdateString.Subscribe([this](const std::string&) { UpdateSubtitleBackground(); }));
  // The controller is optional in SetReferences, so this subscription is made only when there is
  // one. OnDisable clears the list and the next enable fills it anew.
  if (Alive(_gameController))
    _disposables.Add(_gameController->OnSubtitleChanged.Subscribe([this](Engine::Unit) { UpdateSubtitleBackground(); }));
}

}  // namespace Halfday
