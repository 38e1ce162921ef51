#pragma once
// The subtitle line and its voice entry for the story clip in play; the localized-control
// track's binding. A line is shown by entry key in the selected locale (a missing translation
// shows its key) and the voice is pointed at the same key; a new clip points the voice at
// "<clip>_Audio". A background made at run time sits just behind the line, sized to the rendered
// text plus padding, and hides with it. The subtitle switch of the control settings shows or
// hides both.
#include "core/keys/Enums.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "story/signals/GameController.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <string>

namespace Halfday {

class LocalizedManager : public Engine::Component, public LocalizedControlTarget {
  HALFDAY_COMPONENT(LocalizedManager, "Halfday::LocalizedManager")

 public:
  static constexpr std::string_view BackgroundName = "RuntimeSubtitleBackground";
  static constexpr std::string_view AudioEntrySuffix = "_Audio";

  static void DescribeFields(Engine::FieldList<LocalizedManager>& f) {
    f.Add("_localizeStringEvent", &LocalizedManager::_localizeStringEvent);
    f.Add("_LocalizeAudioClipEvent", &LocalizedManager::_localizeAudioClipEvent);
    f.Add("_subTitleText", &LocalizedManager::_subTitleText);
    f.Add("_gameController", &LocalizedManager::_gameController);
  }

  // Reset by the track after each of its passes; nothing here reads them.
  std::string Key;
  int Number = 0;

  // Heard by the dialogue component and the prototype inventory.
  static Engine::Subject<LanguageEnum>& OnSelectedLanguage();

  void SetReferences(Engine::Ref<Engine::Localization::LocalizeStringEvent> strings,
                     Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> audio, Engine::Ref<Engine::Text> text,
                     Engine::Ref<GameController> controller = nullptr);

  void OnInvokeEntry(const std::string& key) override;
  void ClearTrackValues() override {
    Key.clear();
    Number = 0;
  }
  // Selects the locale at the language's index and tells OnSelectedLanguage.
  void SwitchLanguage(LanguageEnum language);

  void EnsureSubtitleBackground();
  void UpdateSubtitleBackground();
  void UpdateSubtitleBackgroundVisibility();

  // The background's size for a text rendered at `rendered` (UI units): the width plus twice the
  // horizontal padding; three quarters of the height plus twice the vertical padding.
  static Engine::Vector2 BackgroundSize(Engine::Vector2 rendered, Engine::Vector2 padding);

  Engine::Color BackgroundColor() const { return _subtitleBackgroundColor; }
  Engine::Vector2 BackgroundPadding() const { return _subtitleBackgroundPadding; }
  const Engine::Ref<Engine::GameObject>& BackgroundObject() const { return _subtitleBackgroundObject; }
  const Engine::Ref<Engine::Text>& SubtitleText() const { return _subTitleText; }

 protected:
  void OnEnable() override;
  void OnDisable() override { _disposables.Clear(); }

 private:
  void RefreshSubtitle();
  // The line's text in the selected locale's language.
  void ShowLine(std::string text);
  bool SubtitlesEnabled() const;

  Engine::Ref<Engine::Localization::LocalizeStringEvent> _localizeStringEvent;
  Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> _localizeAudioClipEvent;
  Engine::Ref<Engine::Text> _subTitleText;
  Engine::Ref<GameController> _gameController;
  Engine::Color _subtitleBackgroundColor{0, 0, 0, 0.6f};
  Engine::Vector2 _subtitleBackgroundPadding{24, 16};
  Engine::Ref<Engine::GameObject> _subtitleBackgroundObject;
  Engine::Ref<Engine::Image> _subtitleBackgroundImage;
  Engine::Ref<Engine::RectTransform> _subtitleBackgroundRect;
  Engine::Ref<Engine::RectTransform> _subtitleTextRect;
  Engine::DisposableList _disposables;
};

}  // namespace Halfday
