/*
 * Checks the subtitle line, its background and its voice without a window or sound device. The
 * fixture builds the scene on a null renderer and a null audio output, and the tests then act
 * through the manager, the game events or the director. The line tests compare the text, the
 * background and the localized entries after each step. The voice tests hand clips straight to
 * LocalizedAudio and compare the voice's position with the director's. Time moves only when the
 * runtime ticks or a test sets it, at 60 frames to the second, so a frame count is an exact time.
 */
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UISystem.h"
#include "tests/story/subtitles/SubtitleFixture.h"
#include "tests/support/WaitUntil.h"

namespace {

using namespace Halfday;
using Engine::LogLevel;
using Engine::Localization::LocalizationSystem;

// Width is the text plus the padding on both sides, 400 + 2 * 24 = 448. Height takes only three
// quarters of the rendered height before the padding, 40 * 0.75 + 2 * 16 = 62, and 120 * 0.75 + 32
// = 122 for the tall case. Empty text leaves the bare padding.
TEST(SubtitleBackgroundSize, IsTheRenderedTextPlusPadding) {
  struct Case {
    Engine::Vector2 Rendered;
    Engine::Vector2 Padding;
    Engine::Vector2 Size;
  };
  const std::vector<Case> cases{
      {{400, 40}, {24, 16}, {448, 62}},
      {{0, 0}, {24, 16}, {48, 32}},
      {{1000, 120}, {24, 16}, {1048, 122}},
      {{400, 40}, {0, 0}, {400, 30}},
  };
  for (const auto& c : cases) {
    auto size = LocalizedManager::BackgroundSize(c.Rendered, c.Padding);
    EXPECT_FLOAT_EQ(size.x, c.Size.x);
    EXPECT_FLOAT_EQ(size.y, c.Size.y);
  }
}

// The members' order matters. The assets come before the runtime whose options name them, the log
// before the runtime so that start-up messages are caught, the runtime and renderer before the UI,
// the mixer before its output, and the registry before the scene whose timeline points at it.
// Destruction runs the other way round.
class SubtitleTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = SubtitleTests::MakeAssets(::testing::UnitTest::GetInstance()->current_test_info()->name());
  TestSupport::LogCapture log;
  std::unique_ptr<Engine::Runtime> runtime = [this] {
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = assets;
    options.Application.DataDir = assets / "data";
    return std::make_unique<Engine::Runtime>(options);
  }();
  Engine::NullRenderer renderer{1920, 1080};
  Engine::UISystem ui{*runtime, &renderer};
  std::unique_ptr<Engine::AudioMixer> mixer = Engine::AudioMixer::CreateGameMixer();
  Engine::NullAudioOutput output{*mixer};
  Engine::TrackTypeRegistry registry;
  SubtitleTests::SubtitleScene scene;

  void SetUp() override {
    // Must come before Build, which adds a track of this kind.
    registry.Register(LocalizedControlTrackType());
    scene.Build(registry);
    runtime->Tick();
  }
  void TearDown() override {
    // The runtime is shut down before its folder goes; the members themselves are destroyed after
    // this returns.
    runtime->Shutdown();
    std::filesystem::remove_all(assets);
  }
  // Works the size out afresh from the text as it is now, so it can be called after any change.
  // The ASSERT leaves only this helper, and the calling test goes on with the failure recorded.
  void ExpectBackgroundFitsTheLine() {
    ASSERT_TRUE(scene.BackgroundShown());
    auto expected = LocalizedManager::BackgroundSize({scene.Text->PreferredWidth(), scene.Text->PreferredHeight()},
                                                     scene.Manager->BackgroundPadding());
    EXPECT_FLOAT_EQ(scene.BackgroundRect()->Size().x, expected.x);
    EXPECT_FLOAT_EQ(scene.BackgroundRect()->Size().y, expected.y);
    // Without this an unmeasured text would pass, as both sides would then be the padding alone.
    EXPECT_GT(scene.Text->PreferredWidth(), 0);
  }
  // The load takes real time while each tick moves the virtual clock, so call it while the
  // director is paused, or the story time would run on by an unknown amount.
  void AwaitVoice() {
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
      runtime->Tick();
      return !scene.Clips->IsLoading();
    }));
  }
};

TEST_F(SubtitleTest, ALineIsShownWithItsBackgroundJustBehindItAndAnEmptyKeyClearsBoth) {
  scene.Manager->OnInvokeEntry("Teyra_Line1");
  EXPECT_EQ(scene.Text->GetText(), "The night is long.");
  EXPECT_EQ(scene.Clips->Entry(), "Teyra_Line1");

  auto background = scene.Background();
  ASSERT_TRUE(background);
  EXPECT_EQ(background->Name(), "RuntimeSubtitleBackground");
  EXPECT_EQ(background->ParentRef(), scene.Canvas);
  // Siblings are drawn in order, so the place directly before the text puts the background behind
  // it and in front of the picture. The insert moves the text from index 1 to 2.
  EXPECT_EQ(background->SiblingIndex() + 1, scene.Text->Owner().SiblingIndex());
  EXPECT_EQ(background->SiblingIndex(), 1);  // where the text was, after the picture
  auto image = background->GetComponent<Engine::Image>();
  ASSERT_TRUE(image);
  EXPECT_FLOAT_EQ(image->GetColor().a, 0.6f);
  // Colour channels are not negative, so a sum of 0 means black.
  EXPECT_FLOAT_EQ(image->GetColor().r + image->GetColor().g + image->GetColor().b, 0);
  // The background must not take pointer hits meant for what lies under it.
  EXPECT_FALSE(image->RaycastTarget());
  auto rect = scene.BackgroundRect();
  EXPECT_EQ(rect->AnchorMin().x, scene.TextRect->AnchorMin().x);
  EXPECT_EQ(rect->Pivot().y, scene.TextRect->Pivot().y);
  EXPECT_EQ(rect->AnchoredPosition().y, scene.TextRect->AnchoredPosition().y);
  ExpectBackgroundFitsTheLine();

  // A longer line: the background grows with it. Only one background is ever made.
  const float before = rect->Size().x;
  scene.Manager->OnInvokeEntry("Teyra_Line2");
  // rect was taken before the second line, so this also shows that the same object was resized and
  // not replaced.
  EXPECT_GT(rect->Size().x, before);
  ExpectBackgroundFitsTheLine();

  scene.Manager->OnInvokeEntry("");
  EXPECT_EQ(scene.Text->GetText(), "");
  EXPECT_FALSE(scene.BackgroundShown());
  EXPECT_EQ(scene.Clips->Entry(), "");
  EXPECT_EQ(scene.Strings->Entry(), "");
  int backgrounds = 0;
  for (const auto& child : scene.Canvas->Children()) backgrounds += child->Name() == "RuntimeSubtitleBackground";
  EXPECT_EQ(backgrounds, 1);
}

TEST_F(SubtitleTest, TheSubtitleSwitchHidesAndShowsTheLineAndItsBackground) {
  scene.Manager->OnInvokeEntry("Teyra_Line1");
  ASSERT_TRUE(scene.BackgroundShown());
  // The record is changed without an event, so the tick is what makes the scene notice it.
  scene.Control->Data->EnableSubtitleMode = false;
  runtime->Tick();
  EXPECT_FALSE(scene.Text->Enabled());
  EXPECT_FALSE(scene.BackgroundShown());
  // A line arriving while they are off stays hidden.
  scene.Manager->OnInvokeEntry("Teyra_Line2");
  EXPECT_FALSE(scene.BackgroundShown());
  scene.Control->Data->EnableSubtitleMode = true;
  runtime->Tick();
  EXPECT_TRUE(scene.Text->Enabled());
  // This text arrived while subtitles were off, so a hidden line must still be kept up to date and
  // not dropped.
  EXPECT_EQ(scene.Text->GetText(), "Stay with me until the morning.");
  ExpectBackgroundFitsTheLine();
}

TEST_F(SubtitleTest, ALanguageChangeShowsTheSameLineInTheNewLocale) {
  struct Case {
    int Locale;
    LanguageEnum Language;
    std::string Text;
  };
  // English comes last, so the way back to the first locale is tested as well.
  const std::vector<Case> cases{{1, LanguageEnum::TH, "คืนนี้ยาวนาน"}, {2, LanguageEnum::ZHHANS, "今夜漫长。"},
                                {0, LanguageEnum::EN, "The night is long."}};
  scene.Manager->OnInvokeEntry("Teyra_Line1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(c.Locale));
    // Raised after the locale is switched, so that the handlers look the line up in the new
    // language. The line's key is not sent again.
    GamePlayEvents::OnAudioLanguageChanged().OnNext(c.Language);
    EXPECT_EQ(scene.Text->GetText(), c.Text);
    EXPECT_EQ(scene.Text->Language(), LocalizationSystem::Current().SelectedLocale()->Code);
    ExpectBackgroundFitsTheLine();
  }
}

TEST_F(SubtitleTest, AMissingTranslationShowsItsKeyWithAWarning) {
  // Locale 1 is Thai, for which this entry has no text. The key itself is shown; there is no fall
  // back to the English text.
  ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(1));
  scene.Manager->OnInvokeEntry("Only_English");
  EXPECT_EQ(scene.Text->GetText(), "Only_English");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Only_English"));
  ExpectBackgroundFitsTheLine();
}

TEST_F(SubtitleTest, ANewStoryClipPointsTheVoiceAtItsAudioEntry) {
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_Event4_S1");
  // The entry is the story clip's name with _Audio added, so the names in the voice table have to
  // follow that pattern.
  EXPECT_EQ(scene.Clips->Entry(), "Teyra_Event4_S1_Audio");
  EXPECT_EQ(scene.Clips->TableName(), "Voice");
}

TEST_F(SubtitleTest, TheControllersClearAndRestoreCarryTheBackground) {
  scene.Manager->OnInvokeEntry("Teyra_Line2");
  ASSERT_TRUE(scene.BackgroundShown());
  // The manager is not called between here and the end: the controller clears and restores the
  // text, and the background has to follow it. A change of story clip then hides it.
  GamePlayEvents::OnOpenGameTimeline().OnNext();
  EXPECT_EQ(scene.Text->GetText(), "");
  EXPECT_FALSE(scene.BackgroundShown());
  GamePlayEvents::OnCloseGameTimeline().OnNext();
  EXPECT_EQ(scene.Text->GetText(), "Stay with me until the morning.");
  ExpectBackgroundFitsTheLine();
  GamePlayEvents::OnTimelineChanged().OnNext("Teyra_Event4_S2");
  EXPECT_FALSE(scene.BackgroundShown());
}

TEST_F(SubtitleTest, TheTrackShowsTheLineItsVoiceStartsAtTheClipsTimeAndTheEndClearsBoth) {
  scene.AddLine(0.5, 1.0, "Teyra_Line1");
  scene.AddLine(3.0, 1.0, "Teyra_Line2");
  // The lines cover 0.5 to 1.5 s and 3.0 to 4.0 s, so 0.4 s lies before both.
  scene.Director->Play();
  runtime->TickFrames(24);  // 0.4 s
  EXPECT_EQ(scene.Text->GetText(), "");
  // Held, then moved into the line: the voice loads while the story clip stands still, however
  // long the load takes.
  scene.Director->Pause();
  scene.Director->SetTime(0.6);
  // A paused director does not apply a new time by itself, so Evaluate makes the track act on 0.6
  // s.
  scene.Director->Evaluate();
  EXPECT_EQ(scene.Text->GetText(), "The night is long.");
  AwaitVoice();
  EXPECT_TRUE(scene.Audio->IsStartPending());
  EXPECT_FALSE(scene.Voice->IsPlaying());
  scene.Director->Resume();
  EXPECT_TRUE(scene.Voice->IsPlaying());
  ASSERT_TRUE(scene.Voice->Clip());
  // One second is the English recording; the Thai one would be 1.5 s.
  EXPECT_NEAR(scene.Voice->Clip()->Length(), 1.0, 0.01);
  // The voice starts where the story clip stands, not at 0.
  EXPECT_NEAR(scene.Voice->Time(), scene.Director->Time(), 1e-3);
  // The position counts from the start of the story clip. Counted from the line's own start at 0.5
  // s it would be about 0.1.
  EXPECT_GT(scene.Voice->Time(), 0.5);
  runtime->TickFrames(60);  // 1.6 s: the line's clip is over
  EXPECT_EQ(scene.Text->GetText(), "");
  EXPECT_FALSE(scene.BackgroundShown());
  EXPECT_EQ(scene.Clips->Entry(), "");
}

// Isolates the voice from the subtitle track. The ten-second clip gives the director something to
// play, and binding the track to a plain object keeps its empty key from reaching the manager and
// clearing the voice entry in the middle of a test.
class VoiceTest : public SubtitleTest {
 protected:
  void SetUp() override {
    SubtitleTest::SetUp();
    scene.AddLine(0, 10, "");
    scene.Director->SetBinding("Subtitles", Engine::GameObject::Create("Unbound"));
  }
  static std::shared_ptr<const Engine::AudioClip> Clip(double seconds) {
    // Two interleaved channels at 48000 samples a second, so one second is 96000 floats.
    return Engine::AudioClip::FromSamples("voice", std::vector<float>(std::size_t(seconds * 48000) * 2, 0.1f));
  }
};

TEST_F(VoiceTest, AVoiceStartsAtTheDirectorsTimeAndOnePastItsEndPlaysNothing) {
  scene.Director->Play();
  runtime->TickFrames(90);  // 1.5 s
  const double now = scene.Director->Time();
  scene.Audio->AudioEventChanged(Clip(4));
  EXPECT_TRUE(scene.Voice->IsPlaying());
  EXPECT_NEAR(scene.Voice->Time(), now, 1e-3);

  // The director stands at 1.5 s, past the end of a one-second clip. The voice that was playing
  // must stop too, and this counts as a warning, not an error.
  scene.Audio->AudioEventChanged(Clip(1));
  EXPECT_FALSE(scene.Voice->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "past the end of voice clip 'voice'"));
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));

  // No clip: silence.
  scene.Audio->AudioEventChanged(nullptr);
  EXPECT_FALSE(scene.Voice->IsPlaying());
}

TEST_F(VoiceTest, TheVoicePausesAndResumesWithTheDirector) {
  scene.Director->Play();
  runtime->TickFrames(30);
  scene.Audio->AudioEventChanged(Clip(4));
  ASSERT_TRUE(scene.Voice->IsPlaying());
  // Goes through the player, not the director, so the whole chain from player to director to voice
  // is covered.
  scene.Player->Pause();
  EXPECT_TRUE(scene.Voice->IsPaused());
  scene.Player->Play();
  EXPECT_FALSE(scene.Voice->IsPaused());
  EXPECT_TRUE(scene.Voice->IsPlaying());
}

TEST_F(VoiceTest, AVoiceArrivingWhileTheDirectorIsHeldStartsOnTheResume) {
  scene.Director->Play();
  runtime->TickFrames(30);
  scene.Director->Pause();  // as the synchronised start holds it while the videos prepare
  scene.Audio->AudioEventChanged(Clip(4));
  EXPECT_FALSE(scene.Voice->IsPlaying());
  EXPECT_TRUE(scene.Audio->IsStartPending());
  runtime->TickFrames(30);  // held: the picture does not move, nor does the voice
  // The 30 held frames must not count: the voice starts at the director's time of about 0.5 s.
  scene.Director->Resume();
  EXPECT_TRUE(scene.Voice->IsPlaying());
  EXPECT_NEAR(scene.Voice->Time(), scene.Director->Time(), 1e-3);
  EXPECT_FALSE(scene.Audio->IsStartPending());

  // A stop drops a start still waiting.
  scene.Director->Pause();
  scene.Audio->AudioEventChanged(Clip(4));
  scene.Director->Stop();
  // If the stop had kept the waiting start, this play would set the voice off.
  scene.Director->Play();
  EXPECT_FALSE(scene.Voice->IsPlaying());
}

TEST_F(VoiceTest, StopLocalizedAudioStopsTheVoiceAfterAnyNumberOfEnables) {
  scene.Director->Play();
  runtime->TickFrames(30);
  // Two rounds, because the stop event must still reach the component after repeated disabling and
  // enabling.
  for (int i = 0; i < 2; ++i) {
    scene.Audio->SetEnabled(false);
    scene.Audio->SetEnabled(true);
  }
  scene.Audio->AudioEventChanged(Clip(4));
  ASSERT_TRUE(scene.Voice->IsPlaying());
  SoundEvents::OnStopLocalizedAudio().OnNext(0);
  EXPECT_FALSE(scene.Voice->IsPlaying());
}

}  // namespace
