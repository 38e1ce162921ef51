/*
 * Writes a small assets folder to disk and builds the subtitle scene that reads from it.
 * MakeAssets comes first, because the runtime's options point at its folder; then come the
 * runtime, the renderer and UI, and a registry that already knows the subtitle track type, and
 * last Build. Lines added with AddLine go onto the timeline the director plays, and the track's
 * binding hands them to the LocalizedManager, which drives the text, its background and the voice
 * entry. Tests can also skip the track and call the manager or the voice component directly.
 */
#pragma once
// The story player's subtitle line as the gameplay scene places it: a canvas with the line
// (its localized-string component on it), the voice source with its localized-audio component,
// the director with its clip player, GameController, LocalizedManager and LocalizedAudio, the
// control settings record, and an assets folder of its own with subtitle and voice tables in
// English, Thai and Simplified Chinese (voice files made by the ffmpeg tool).
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "story/playback/PlayableManager.h"
#include "story/signals/GameController.h"
#include "story/subtitles/LocalizedAudio.h"
#include "story/subtitles/LocalizedManager.h"
#include "story/tracks/LocalizedControlTrack.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace SubtitleTests {

// Makes the folder afresh and returns its path; the caller removes it. The tag and process id keep
// parallel runs apart, and leftovers under the same name are deleted first. The ffmpeg tool must
// be on the path.
inline std::filesystem::path MakeAssets(const std::string& tag) {
  auto folder = std::filesystem::path(::testing::TempDir()) /
                ("halfday-subtitles-" + tag + "-" + std::to_string(TestSupport::ThisProcessId()));
  std::filesystem::remove_all(folder);
  for (const char* sub : {"localization/strings", "localization/audio", "voice", "data"})
    std::filesystem::create_directories(folder / sub);
  // The temporary stream closes at the end of the statement, so each file is complete before the
  // next step. It does not create folders, which is why they are made above.
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  write(
      "localization/locales.json",
      R"({"locales":[{"code":"en","name":"English"},{"code":"th","name":"Thai"},{"code":"zh-Hans","name":"Chinese"}]})");
  // Only_English has no Thai or Chinese text, so looking it up in those locales misses.
  write("localization/strings/Subtitles.json", R"({
    "Teyra_Line1": {"en": "The night is long.", "th": "คืนนี้ยาวนาน", "zh-Hans": "今夜漫长。"},
    "Teyra_Line2": {"en": "Stay with me until the morning.", "th": "อยู่กับฉันจนถึงเช้า", "zh-Hans": "陪我到天亮。"},
    "Only_English": {"en": "English only"}})");
  // Chinese reuses the English recordings, so three files serve both entries. The Thai line lasts
  // 1.5 s against 1.0 s in English, so a loaded clip's length tells which of the two was picked.
  write("localization/audio/Voice.json", R"({
    "Teyra_Line1": {"en": "voice/line1_en.wav", "th": "voice/line1_th.wav", "zh-Hans": "voice/line1_en.wav"},
    "Teyra_Event4_S1_Audio": {"en": "voice/clip_en.wav", "th": "voice/clip_en.wav", "zh-Hans": "voice/clip_en.wav"}})");
  for (const auto& [file, seconds] :
       {std::pair{"line1_en.wav", "1.0"}, std::pair{"line1_th.wav", "1.5"}, std::pair{"clip_en.wav", "6.0"}}) {
    // The tone is generated, so no recordings need to be stored. The output path is quoted because
    // the temp folder may contain spaces, and -nostdin keeps ffmpeg from reading the test's input.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"sine=f=330:r=48000\" -t " +
        std::string(seconds) + " \"" + (folder / "voice" / file).string() + "\"";
    // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a value.
    // A failed command is reported with its text and the remaining files are still tried.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return folder;
}

// The scene; call Build() once a renderer and UI system exist (they measure the line).
class SubtitleScene {
 public:
  // The registry is passed on by address, so it must outlive the timeline, and it must hold the
  // subtitle track type before this call because a track of that kind is added here.
  void Build(Engine::TrackTypeRegistry& registry) {
    auto settings = Engine::GameObject::Create("PersistentDataCenter");
    // Kept inactive until the center has its holders, so its start-up code does not run without
    // them.
    settings->SetActive(false);
    Halfday::PersistentDataCenter::Holders holders;
    Control = holders.Control =
        Engine::GameObject::Create("ControlSetting", settings)->AddComponent<Halfday::ControlSettingData>();
    Control->Data->EnableSubtitleMode = true;
    settings->AddComponent<Halfday::PersistentDataCenter>()->SetHolders(std::move(holders));
    settings->SetActive(true);
    // Set again after activation, so the switch is on whatever the center did to the record while
    // waking.
    Control->Data->EnableSubtitleMode = true;

    Canvas = Engine::GameObject::Create("Canvas");
    Engine::RectTransform::Ensure(*Canvas);
    Canvas->AddComponent<Engine::Canvas>();
    // Created before the subtitle so that it is child 0 and the text child 1. Tests rely on this
    // order, both to reach the picture by index and to check where the background is inserted.
    auto first = Engine::GameObject::Create("Picture", Canvas);
    Engine::RectTransform::Ensure(*first)->Stretch();
    auto subtitle = Engine::GameObject::Create("Subtitle", Canvas);
    TextRect = Engine::RectTransform::Ensure(*subtitle);
    TextRect->SetAnchors({0.5f, 0}, {0.5f, 0});
    TextRect->SetPivot({0.5f, 0.5f});
    TextRect->SetSizeDelta({1200, 120});
    // With a centred pivot and a height of 120, the line covers 60 to 180 units from the edge it
    // is anchored to.
    TextRect->SetAnchoredPosition({0, 120});
    Text = subtitle->AddComponent<Engine::Text>();
    Text->SetFontSize(48);
    Text->SetAlignment(Engine::TextAnchor::MiddleCenter);
    Text->SetColor({1, 1, 1, 1});
    Strings = subtitle->AddComponent<Engine::Localization::LocalizeStringEvent>();
    Strings->SetTable("Subtitles");

    auto voiceObject = Engine::GameObject::Create("Voice");
    Voice = voiceObject->AddComponent<Engine::AudioSource>();
    Clips = voiceObject->AddComponent<Engine::Localization::LocalizeAudioClipEvent>();
    Clips->SetTable("Voice");

    auto directorObject = Engine::GameObject::Create("PlayableDirector");
    Director = directorObject->AddComponent<Engine::TimelineDirector>();
    Player = directorObject->AddComponent<Halfday::PlayableManager>();
    Player->SetDirector(Director);
    // The player's enable switches to the timeline scene; play itself is the gameplay scene.
    Halfday::GameManager::SwitchScene(Halfday::SceneEnum::GamePlay);
    Timeline = std::make_shared<Engine::TimelineAsset>("Teyra_Event4_S1", &registry);
    // This is the sole track, which is why AddLine can use index 0.
    Timeline->AddTrack(std::string(Halfday::LocalizedControlAsset::Kind), "Subtitles");
    Director->SetAsset(Timeline);

    auto story = Engine::GameObject::Create("GameController");
    // The three components refer to one another and to the objects above, so they stay inactive
    // until the references are in place.
    story->SetActive(false);
    Controller = story->AddComponent<Halfday::GameController>();
    Controller->SetSubtitleText(Text);
    Controller->SetAudioSource(Voice);
    Manager = story->AddComponent<Halfday::LocalizedManager>();
    Manager->SetReferences(Strings, Clips, Text, Controller);
    Audio = story->AddComponent<Halfday::LocalizedAudio>();
    Audio->SetReferences(Player, Voice, Clips);
    story->SetActive(true);
    // The binding is found by the track's name, so this string must match the one given to
    // AddTrack.
    Director->SetBinding("Subtitles", Manager);
  }

  // One line clip on the subtitle track.
  void AddLine(double start, double duration, std::string key) {
    auto asset = std::make_shared<Halfday::LocalizedControlAsset>();
    asset->Key = std::move(key);
    Timeline->AddClip(0, start, duration, asset);
  }
  // Null until the manager has made a background, so the two helpers below test it before use.
  Engine::Ref<Engine::GameObject> Background() const { return Manager->BackgroundObject(); }
  Engine::Ref<Engine::RectTransform> BackgroundRect() const {
    return Background() ? Background()->GetComponent<Engine::RectTransform>() : nullptr;
  }
  bool BackgroundShown() const { return Background() && Background()->ActiveSelf(); }

  Engine::Ref<Halfday::ControlSettingData> Control;
  Engine::Ref<Engine::GameObject> Canvas;
  Engine::Ref<Engine::RectTransform> TextRect;
  Engine::Ref<Engine::Text> Text;
  Engine::Ref<Engine::Localization::LocalizeStringEvent> Strings;
  Engine::Ref<Engine::AudioSource> Voice;
  Engine::Ref<Engine::Localization::LocalizeAudioClipEvent> Clips;
  Engine::Ref<Engine::TimelineDirector> Director;
  Engine::Ref<Halfday::PlayableManager> Player;
  // The same asset the director holds, so clips added after Build are played too.
  std::shared_ptr<Engine::TimelineAsset> Timeline;
  Engine::Ref<Halfday::GameController> Controller;
  Engine::Ref<Halfday::LocalizedManager> Manager;
  Engine::Ref<Halfday::LocalizedAudio> Audio;
};

}  // namespace SubtitleTests
