#pragma once
// The story player's subtitle line and voice: the line's font size by language and scene, and
// a clean line and a silent voice whenever the story moves to another clip or the flowchart
// opens; closing the flowchart puts back the line that was showing (not the voice). The
// subtitle's background follows every change it makes (through OnSubtitleChanged), a new
// font size included.
#include "core/keys/Enums.h"
#include "engine/audio/AudioSource.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"
#include "engine/ui/Text.h"

#include <string>

namespace Halfday {

class GameController : public Engine::Component {
  HALFDAY_COMPONENT(GameController, "Halfday::GameController")

 public:
  static constexpr int FlowchartFontSize = 42;
  static constexpr int ThaiFontSize = 56;
  static constexpr int FontSize = 48;

  static void DescribeFields(Engine::FieldList<GameController>& f) {
    f.Add("_subtitleText", &GameController::_subtitleText);
    f.Add("_audioSource", &GameController::_audioSource);
  }

  void SetSubtitleText(Engine::Ref<Engine::Text> text) { _subtitleText = std::move(text); }
  void SetAudioSource(Engine::Ref<Engine::AudioSource> source) { _audioSource = std::move(source); }

  void SetSubtitleFontSizeByLanguage(LanguageEnum lang);
  // Empties the line, clears its localized-string entry and stops the voice.
  void Reset();
  const std::string& CachedSubtitle() const { return _cacheSubtitle; }
  // The line is drawn as one texture, so the order only has to be stored.
  bool ReverseVertexSorting() const { return _reverseVertexSorting; }

  // After each change this component makes to the line: its text or its font size.
  Engine::Subject<Engine::Unit> OnSubtitleChanged{"GameController.OnSubtitleChanged"};

 protected:
  void FirstFrame() override;
  void OnDisable() override { Reset(); }

 private:
  void SetLine(std::string text);

  Engine::Ref<Engine::Text> _subtitleText;
  Engine::Ref<Engine::AudioSource> _audioSource;
  std::string _cacheSubtitle;
  bool _reverseVertexSorting = false;
};

}  // namespace Halfday
