// The clip change: records, the audio mode, the bindings by track name, and the chat music. Story
// clips are timeline files the asset loader holds, their videos counter clips in the data folder;
// the story state is the game's, on the demo dialogue database.
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/sound/SoundManager.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/UIComponents.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/flow/GameDialog.h"
#include "story/playback/PlayableManager.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/playback/PlayableAssets.h"
#include "story/playback/StreamerModeManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/settings/SettingsHolders.h"
#include "story/playback/VideoPlayableAsset.h"
#include "story/state/DialogueVariableManager.h"
#include "story/state/GameState.h"
#include "story/tracks/DialogControlTrack.h"
#include "tests/engine/video/VideoTestSupport.h"
#include "tests/story/state/StoryFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>

using namespace Engine;
using namespace Halfday;
using TestSupport::StoryRun;

namespace {

// The game clock's frame: one frame pulls int(48000 * Dt) = 800 samples, so sound and game time
// advance by the same amount.
constexpr double Dt = 1.0 / 60.0;

// Takes absolute values, so a swing below zero counts as sound too. An empty buffer gives 0, the
// same as silence.
float Peak(const std::vector<float>& buffer) {
  float peak = 0;
  for (float sample : buffer) peak = std::max(peak, std::fabs(sample));
  return peak;
}

// The url goes into the JSON as it is, so it must hold no character that needs escaping. The clip
// is as long as the 3 s video that MakeClip writes.
std::string VideoTrack(bool muted, const std::string& url = "clip.mp4") {
  return R"({"name": "Video Track", "kind": "Video", "clips": [{"start": 0, "duration": 3, "asset": {"videoMode": 1,
      "url": ")" + url + R"(", "mute": )" + (muted ? "true" : "false") + "}}]}";
}

// An audio track with one clip, or none.
std::string AudioTrack(const std::string& name, bool withClip = true) {
  // Without a clip the track is still there with an empty list. The audio mode tells a track that
  // exists from a track that has something to play, and the tests need both.
  return R"({"name": ")" + name + R"(", "kind": "Audio", "clips": [)" +
         (withClip ? R"({"start": 0, "duration": 2, "asset": {"clip": "tone"}})" : "") + "]}";
}

// The comma goes before every track but the first, so one track or none still gives valid JSON.
std::string Timeline(const std::string& name, const std::vector<std::string>& tracks) {
  std::string text = R"({"name": ")" + name + R"(", "tracks": [)";
  for (std::size_t i = 0; i < tracks.size(); ++i) text += (i ? ", " : "") + tracks[i];
  return text + "]}";
}

// Flattens the flags in track order, then clip order. Clips of other kinds fail the cast and leave
// no entry, so {false, true} means the first and second video clip wherever audio tracks stand.
std::vector<bool> MuteFlags(const TimelineAsset& asset) {
  std::vector<bool> flags;
  for (const auto& track : asset.Tracks())
    for (const auto& clip : track.Clips)
      if (auto video = std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)) flags.push_back(video->mute);
  return flags;
}

// Finds the track kinds in the global registry, which SetUp fills before a test body runs.
std::shared_ptr<TimelineAsset> Parse(const std::string& text) {
  return ParseTimeline(text, "story", TrackTypeRegistry::Global());
}

// The clips the loader hands out, written as timeline files beside a catalog.
const std::vector<std::pair<std::string, std::vector<std::string>>>& StoryClips() {
  // Names and flags pick the path a clip takes: the _CHAT ending makes it a chat, and Event3 has a
  // muted video beside a music clip so that it plays in audio-track mode. All of them use the
  // default url, so one video file serves every clip.
  static const std::vector<std::pair<std::string, std::vector<std::string>>> clips = {
      {"Teyra_Event1_S1", {VideoTrack(false), R"({"name": "Dialog Control Track", "kind": "DialogControl", "clips": []})"}},
      {"Teyra_Event2_S1", {VideoTrack(false)}},
      {"Teyra_Event1_CHAT", {VideoTrack(false)}},
      {"Teyra_Event3_S1", {VideoTrack(true), AudioTrack("BGM Track")}},
  };
  return clips;
}

// Brings up the content system, a story run and a PlayableManager with its director and four audio
// sources, all on files written into the test's own folder. Tests change clips through the manager
// or the game's events, move time with Frames, and judge by the journey, the log and the director.
class TimelineChange : public TestSupport::StoryTest {
 protected:
  // The order matters: the catalog and timeline files are written before the content system
  // initializes, the clips are loaded before a test can ask for one, and the manager's object is
  // activated only once it is wired.
  void SetUp() override {
    StoryTest::SetUp();
    RegisterPlaybackTypes();
    RegisterStoryTrackTypes();
    const auto assets = _data / "assets";
    // copy_file and ofstream create no folders, so every folder is made before anything is written
    // into it.
    std::filesystem::create_directories(assets / "content");
    std::filesystem::create_directories(assets / "timelines");
    std::filesystem::create_directories(assets / "dialogue");
    std::filesystem::create_directories(assets / "templates");
    std::filesystem::copy_file(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "templates" / "UIVideoPlayer.json",
                               assets / "templates" / "UIVideoPlayer.json");
    std::filesystem::copy_file(std::filesystem::path(HALFDAY_TEST_ASSETS_DIR) / "dialogue" / "story.json",
                               assets / "dialogue" / "story.json");
    nlohmann::json entries = nlohmann::json::array();
    for (const auto& [name, tracks] : StoryClips()) {
      std::ofstream(assets / "timelines" / (name + ".json")) << Timeline(name, tracks);
      // The label is what the loader's LabelToPoolDatas entry below asks for; the two strings must
      // stay the same or the story clips are not loaded.
      entries.push_back({{"key", name}, {"type", "data"}, {"path", "timelines/" + name + ".json"}, {"labels", {"TimelineAssets"}}});
    }
    std::ofstream(assets / "content" / "catalog.json") << nlohmann::json{{"entries", entries}}.dump();

    run = std::make_unique<StoryRun>(_data / "data", std::vector<std::string>{"0", "1"}, assets);
    // MakeClip copies the video into this folder, so the folder must exist first.
    std::filesystem::create_directories(_data / "data");
    MakeClip();
    content = std::make_unique<Content::ContentSystem>();
    auto init = content->Initialize();
    // Initialization is finished by ticking the runtime, and the loader needs it done before its
    // own load starts.
    Settle([&] { return init.IsDone(); });
    AssetLoaderData loaderData;
    loaderData.Name = "TimelineLoader";
    loaderData.Key = "Timeline";
    loaderData.LabelToPoolDatas.push_back({"TimelineAssets", false, LabelToPoolData::ObjectType::Object});
    AssetLoaderHandle::Instance()->AddPreloadData(loaderData);
    auto load = AssetLoaderHandle::Instance()->Load();
    Settle([&] { return load.IsDone(); });
    run->StartDialogue();
    // The manager refuses a selection while this is false, so tests start with it on;
    // TheStoryGatesTheSelection turns it off.
    DialogueVariableManager::Instance()->SetContinueScene(true);

    // The scene settings are one static object shared by all clips. Resetting them drops what
    // another test set, and the data folder is where the relative url clip.mp4 is looked up.
    VideoPlayableAsset::Scene() = {};
    VideoPlayableAsset::Scene().DataFolder = _data / "data";
    sound = SoundManager::Instance();
    auto object = GameObject::Create("PlayableManager");
    // Inactive while the components are added, the director set and the binding table filled, so
    // activation below meets a complete manager.
    object->SetActive(false);
    director = object->AddComponent<TimelineDirector>();
    manager = object->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    for (const char* key : {"AudioSource", "BGMAudioSource", "VOAudioSource", "SFXAudioSource"})
      sources[key] = GameObject::Create(key, object)->AddComponent<AudioSource>();
    manager->SetBindingAssets(Table({"AudioSource", "BGMAudioSource", "VOAudioSource", "SFXAudioSource"}));
    object->SetActive(true);
    // Chat music and the hold for chat messages work only in this scene; tests of the other case
    // switch to GameTimeline.
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    // Drops the lines written during set-up, so a test's log checks see only what the test caused.
    _log.Clear();
  }
  // Clears the static hook and scene settings first, since they outlive the fixture and could lead
  // a later test to objects that are gone. The references go before the run and the content
  // system, and the base class is torn down last.
  void TearDown() override {
    SoundManager::FindVideoAudioSource = nullptr;
    VideoPlayableAsset::Scene() = {};
    manager.reset();
    director.reset();
    sources.clear();
    sound.reset();
    run.reset();
    content.reset();
    StoryTest::TearDown();
  }
  // Ffmpeg writes the one clip every story clip shows.
  void MakeClip() {
    // Encoding is slow, so the video is made once per process and each test copies it into its own
    // data folder.
    static VideoTests::TempFolder* made = nullptr;
    if (!made) {
      made = new VideoTests::TempFolder();
      VideoTests::MakeCounterClip(*made, "clip.mp4", 3.0, false);
    }
    std::filesystem::copy_file(*made / "clip.mp4", _data / "data" / "clip.mp4");
  }
  // Keeps the order of the keys. A key must already be in sources: operator[] would add an empty
  // reference for an unknown one, and the call on it needs a real source.
  PlayableManager::BindingTable Table(const std::vector<std::string>& keys) {
    PlayableManager::BindingTable table;
    for (const auto& key : keys) table.emplace_back(key, sources[key]->OwnerRef());
    return table;
  }
  // Ticks with a step of zero, so loading gets on while the game clock stands still. It gives up
  // after 500 ticks; the ASSERT then marks the test failed but returns only from this helper, not
  // from its caller.
  template <typename F>
  void Settle(F done) {
    for (int i = 0; i < 500 && !done(); ++i) run->Runtime().Tick(0);
    ASSERT_TRUE(done());
  }
  // Rounds to whole frames: 1.9 s is 114 frames, and Frames(Dt) is exactly one. Audio is pulled
  // before each tick so that the sources play on in step with the clock.
  void Frames(double seconds) {
    for (int i = 0; i < int(seconds / Dt + 0.5); ++i) {
      output.Pull(int(48000 * Dt));
      run->Runtime().Tick(Dt);
    }
  }
  // Looks for the sound manager's log line, by its exact text. Clearing the log therefore also
  // forgets an earlier start, which the tests use between their halves.
  bool ChatMusicStarted() const {
    for (const auto& line : _log.Lines())
      if (line.text == "Playsound BGM_CHAT") return true;
    return false;
  }
  // The clip names the player has gone through, joined by '|'. It begins with Checkpoint_Start
  // once SetUp has started the dialogue.
  std::string Journey() const { return run->Gameplay->GetCurrentTimeline(); }

  // Declared before the output, which is built on a reference to it; members are destroyed in
  // reverse, so the mixer also outlives the output.
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};
  std::unique_ptr<StoryRun> run;
  std::unique_ptr<Content::ContentSystem> content;
  Ref<SoundManager> sound;
  Ref<TimelineDirector> director;
  Ref<PlayableManager> manager;
  // Keyed by the names the binding table uses, so a test can name a source and look up the same
  // object.
  std::map<std::string, Ref<AudioSource>> sources;
  DisposableList subscriptions;
};

// Runs HandleMutePlayableAsset alone. A muted video with some audio clip stays muted; an unmuted
// one gives way only when music, voice-over and effects all have clips; a muted one with no audio
// clips is unmuted, so the clip is not silent. In a chat all video clips are muted.
TEST_F(TimelineChange, AudioModeTable) {
  struct Row {
    const char* name;
    std::string timeline;
    std::vector<bool> mutedAfter;
    // Null where the row checks no log line, as for the chat.
    const char* log;
    LogLevel level = LogLevel::Info;
  };
  // Row C has one filled track out of three: the effects track is empty and the voice-over track
  // is absent, so the video keeps its sound. In row F the first video is unmuted and the second
  // muted; the second is taken as the answer, and neither flag is changed.
  const Row rows[] = {
      {"muted video, audio clips", Timeline("A", {VideoTrack(true), AudioTrack("BGM Track")}), {true},
       "Using Audio Tracks mode (BGM, VO, SFX) for 'A'"},
      {"sound, all three tracks", Timeline("B", {VideoTrack(false), AudioTrack("BGM Track"),
                                                AudioTrack("Voice Over (TH) Track"), AudioTrack("SFX Track")}),
       {true}, "All 3 Audio Tracks found with clips. Muting Video Track for 'B'"},
      {"sound, only music", Timeline("C", {VideoTrack(false), AudioTrack("BGM Track"), AudioTrack("SFX Track", false)}),
       {false}, "Not all Audio Tracks have clips. Using Video Track audio for 'C'"},
      {"muted video, no audio clips", Timeline("D", {VideoTrack(true), AudioTrack("BGM Track", false)}), {false},
       "Video muted but no Audio Track clips for 'D'. Unmuting Video.", LogLevel::Warning},
      {"sound, no audio clips", Timeline("E", {VideoTrack(false)}), {false}, "Using Video Track audio for 'E'"},
      {"a chat clip", Timeline("E1_CHAT", {VideoTrack(false), VideoTrack(false)}), {true, true}, nullptr},
      {"the last video clip decides", Timeline("F", {VideoTrack(false), VideoTrack(true), AudioTrack("BGM Track")}),
       {false, true}, "Using Audio Tracks mode (BGM, VO, SFX) for 'F'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this a line from the row before could satisfy this row's check.
    _log.Clear();
    auto asset = Parse(row.timeline);
    manager->HandleMutePlayableAsset(asset);
    EXPECT_EQ(MuteFlags(*asset), row.mutedAfter);
    if (row.log) {
      EXPECT_TRUE(_log.Contains(row.level, row.log));
    }
  }
  // The flags stay on the clip assets: muted once, the next play reads as audio-track mode.
  auto asset = Parse(rows[1].timeline);
  // The first call mutes the video because all three tracks have clips. The second call meets a
  // muted video with audio clips, so it logs the other mode though the timeline text is the same.
  manager->HandleMutePlayableAsset(asset);
  _log.Clear();
  manager->HandleMutePlayableAsset(asset);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "Using Audio Tracks mode"));
}

// Binding goes by track name. The name need not match exactly, as SFX Track 2 still finds the
// effects source. Without its own source a track falls back: an unknown name to the effects
// source, then to AudioSource, and music straight to AudioSource. Only a known kind of track
// changes the source's mixer group.
TEST_F(TimelineChange, AudioTracksBindByNameWithTheirGroups) {
  struct Row {
    const char* name;
    std::vector<std::string> keys;  // of the binding table
    const char* track;
    const char* source;  // bound; null: unbound
    // Null where the source must keep the group it had before.
    AudioMixerGroup* group;
    // Whether the fallback warning for unknown names is expected. It has the same text when
    // AudioSource is what gets bound in the end. The row with no source at all is checked for a
    // different warning.
    bool warns;
  };
  auto* music = sound->MusicMixerGroup();
  auto* voice = sound->VoiceOverMixerGroup();
  auto* effects = sound->SFXMixerGroup();
  const std::vector<std::string> all = {"AudioSource", "BGMAudioSource", "VOAudioSource", "SFXAudioSource"};
  const Row rows[] = {
      {"music", all, "BGM Track", "BGMAudioSource", music, false},
      {"voice-over", all, "Voice Over (TH) Track", "VOAudioSource", voice, false},
      {"effects", all, "SFX Track 2", "SFXAudioSource", effects, false},
      {"unknown name", all, "Ambience", "SFXAudioSource", nullptr, true},
      {"unknown name, no effects source", {"AudioSource"}, "Ambience", "AudioSource", nullptr, true},
      {"music without its source", {"AudioSource"}, "BGM Track", "AudioSource", music, false},
      {"no source", {}, "BGM Track", nullptr, nullptr, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    _log.Clear();
    // Every source starts each row in the Video group, so a kept group can be told from one set by
    // an earlier row.
    for (auto& [key, source] : sources) source->SetOutputGroup(mixer->FindGroup("Video"));
    manager->SetBindingAssets(Table(row.keys));
    director->SetAsset(Parse(Timeline("T", {AudioTrack(row.track)})));
    // Track names repeat between rows, so a binding left from an earlier row could pass for this
    // row's result, above all in the row that expects none.
    director->ClearBinding(row.track);
    manager->BindAudioTracksForTimeline(*director->Asset());
    auto bound = director->Binding(row.track).As<AudioSource>();
    // Nothing is bound here, so the checks below, which read the bound source, must be skipped.
    if (!row.source) {
      EXPECT_FALSE(bound);
      EXPECT_TRUE(_log.Contains(LogLevel::Warning, std::string("No AudioSource found to bind AudioTrack '") + row.track));
      continue;
    }
    EXPECT_EQ(bound, sources[row.source]);
    EXPECT_EQ(bound->OutputGroup(), row.group ? row.group : mixer->FindGroup("Video")) << "unknown names keep the group";
    EXPECT_EQ(_log.Contains(LogLevel::Warning, "using SFX AudioSource as fallback"), row.warns);
  }
}

TEST_F(TimelineChange, VideoClipsSoundThroughTheAudioSourceAtMasterTimesVideo) {
  sound->SetMasterVolume(0.8f);
  sound->SetVideoVolume(0.5f);
  auto asset = Parse(Timeline("V", {VideoTrack(false), VideoTrack(false)}));
  // Gives each video clip the AudioSource object as the default of its reference. That default is
  // a weak pointer to the owning object, not to the component, hence the lock and OwnerRef in the
  // comparison.
  manager->SetAudioSourceToPlayableAsset(*asset);
  for (const auto& track : asset->Tracks())
    for (const auto& clip : track.Clips)
      EXPECT_EQ(std::dynamic_pointer_cast<VideoPlayableAsset>(clip.Asset)->audioSource.Default.lock(),
                sources["AudioSource"]->OwnerRef());
  // 0.8 * 0.5 = 0.4: the volume is set when the source is handed to the clips, not only on a later
  // change of a slider.
  EXPECT_FLOAT_EQ(sources["AudioSource"]->Volume(), 0.8f * 0.5f);
  // The sound manager reaches the live clip player's source on every change.
  EXPECT_EQ(PlayableManager::FindVideoAudioSource(), sources["AudioSource"]);
  // The clips are not set up again here; the sound manager alone must bring the source to 0.8 *
  // 0.25 = 0.2.
  sound->SetVideoVolume(0.25f);
  EXPECT_FLOAT_EQ(sources["AudioSource"]->Volume(), 0.8f * 0.25f);
}

// Listeners get hide-lock, then locked, then changed. The locked event carries whether the clip
// was watched before, so the watched test has to run before the selection is recorded; in the
// other order a first viewing would already read as watched.
TEST_F(TimelineChange, EventOrderWithTheWatchedTestBeforeTheAdd) {
  std::vector<std::string> events;
  // The handlers hold this by reference and look for its current value in the journey, so it must
  // be changed before a different clip is selected.
  std::string clip = "Teyra_Event1_S1";
  GamePlayEvents::OnHideLock().Subscribe([&](bool v) { events.push_back(v ? "hide-lock true" : "hide-lock false"); })
      .AddTo(subscriptions);
  GamePlayEvents::OnLockedVideoPlayer()
      .Subscribe([&](bool watched) {
        events.push_back(std::string("locked ") + (watched ? "true" : "false") +
                         (Journey().find(clip) == std::string::npos ? ", not yet in the journey" : ""));
      })
      .AddTo(subscriptions);
  // Adds "starting" only if the director already has the asset and the manager is in its start,
  // which pins the event between setting the asset and playing it.
  GamePlayEvents::OnTimelineChanged()
      .Subscribe([&](const std::string& changed) {
        events.push_back("changed " + changed + (director->Asset() && manager->IsStarting() ? ", starting" : ""));
      })
      .AddTo(subscriptions);

  // As the dialogue flow selects a node's clip.
  GameDialog::OnSelectTimeline().OnNext("Teyra_Event1_S1");
  // The same clip again: it now counts as watched and is in the journey, so the locked event
  // carries true without the "not yet" note.
  GameDialog::OnSelectTimeline().OnNext("Teyra_Event1_S1");
  EXPECT_EQ(events, (std::vector<std::string>{
                        "hide-lock false", "locked false, not yet in the journey", "changed Teyra_Event1_S1, starting",
                        "hide-lock false", "locked true", "changed Teyra_Event1_S1, starting"}));
  // Two selections in a row leave one entry in the journey.
  EXPECT_EQ(Journey(), "Checkpoint_Start|Teyra_Event1_S1");
  EXPECT_TRUE(run->Watched->HasWatchedVideo("Teyra_Event1_S1"));
  EXPECT_EQ(manager->CurrentPlayableName(), "Teyra_Event1_S1");
  EXPECT_EQ(director->Asset()->Name(), "Teyra_Event1_S1");

  events.clear();
  // The chat was never selected, so it is not in the journey, yet its locked event carries true.
  // Hide-lock is sent twice: the false that every change sends, then true for the chat.
  clip = "Teyra_Event1_CHAT";
  manager->OnSelectTimeline(clip);
  EXPECT_EQ(events, (std::vector<std::string>{"hide-lock false", "hide-lock true", "locked true, not yet in the journey",
                                              "changed Teyra_Event1_CHAT, starting"}))
      << "a chat is never locked";
}

// A selection refused by the story leaves the director without an asset and the journey as it was.
// The same call goes through once the flag is back on, so the refusal leaves nothing behind.
TEST_F(TimelineChange, TheStoryGatesTheSelection) {
  DialogueVariableManager::Instance()->SetContinueScene(false);
  const std::string journey = Journey();
  manager->OnSelectTimeline("Teyra_Event1_S1");
  EXPECT_FALSE(director->Asset());
  EXPECT_EQ(Journey(), journey);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "IsContinueScene false"));
  DialogueVariableManager::Instance()->SetContinueScene(true);
  manager->OnSelectTimeline("Teyra_Event1_S1");
  ASSERT_TRUE(director->Asset());
  EXPECT_EQ(director->Asset()->Name(), "Teyra_Event1_S1");
}

// The lookup must fail before anything is touched: the director's asset and state, the current
// name, the journey and the changed event all stay with the clip that is running.
TEST_F(TimelineChange, AMissingAssetKeepsTheClipInPlay) {
  manager->ChangeTimeline("Teyra_Event1_S1");
  // The start waits for the video to be prepared, which takes real time. The loop is limited to
  // 600 frames, and the yield lets other threads run in between.
  for (int i = 0; i < 600 && manager->IsStarting(); ++i) {
    Frames(Dt);
    std::this_thread::yield();
  }
  // Twelve more frames put the director inside the clip before its time is noted.
  Frames(0.2);
  ASSERT_EQ(director->State(), PlayState::Playing);
  const double before = director->Time();
  int changed = 0;
  // Subscribed after the first change, so the count covers only the failed one.
  GamePlayEvents::OnTimelineChanged().Subscribe([&](const std::string&) { ++changed; }).AddTo(subscriptions);

  manager->ChangeTimeline("Teyra_Missing_S1");
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "ChangeTimeline failed: playable asset not found for Teyra_Missing_S1"));
  EXPECT_EQ(director->Asset()->Name(), "Teyra_Event1_S1");
  EXPECT_EQ(director->State(), PlayState::Playing);
  EXPECT_EQ(manager->CurrentPlayableName(), "Teyra_Event1_S1");
  EXPECT_EQ(Journey(), "Checkpoint_Start|Teyra_Event1_S1");
  EXPECT_EQ(changed, 0);
  Frames(0.1);
  EXPECT_GT(director->Time(), before) << "the clip runs on";
}

// Each entry of the binding table goes to the track output with the same name. The bindings are
// already made while the start is still waiting, and the director's time stays at 0 until then.
TEST_F(TimelineChange, OutputsBindByTrackNameAndTheStartRunsFromZero) {
  auto dialog = GameObject::Create("GameDialog");
  auto table = Table({"AudioSource"});
  // This entry holds a plain object, with no audio source on it, for the story's own track kind.
  table.emplace_back("Dialog Control Track", dialog);
  manager->SetBindingAssets(table);
  manager->ChangeTimeline("Teyra_Event1_S1");
  EXPECT_EQ(director->Binding("Dialog Control Track").Object(), dialog);
  EXPECT_FALSE(director->Binding("Video Track").IsBound()) << "no entry, no binding";
  EXPECT_TRUE(manager->IsStarting());
  EXPECT_EQ(director->Time(), 0);

  // After Stop the manager has no asset to start from, so a StartBinding called on its own logs
  // the error and begins nothing.
  manager->Stop();
  _log.Clear();
  manager->StartBinding();
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "StartBinding failed: playableAsset is null"));
  EXPECT_FALSE(manager->IsStarting());
}

// A clip's music track finds its sound where the sound manager does (here the made media laid
// in the assets folder) and is heard; without the file it stays silent, and says so.
TEST_F(TimelineChange, AudioTracksPlayTheSoundsTheSoundManagerFinds) {
  const auto music = _data / "assets" / "audio" / "music";
  std::filesystem::create_directories(music);
  // The file's stem must be tone, the name that AudioTrack puts into its clip.
  VideoTests::RunFfmpeg("-f lavfi -i \"sine=frequency=440:sample_rate=48000\" -t 3 -ac 2 \"" +
                        (music / "tone.wav").string() + "\"");
  // Full volume, so the peak below depends on whether the sound plays and not on saved settings.
  sound->SetMasterVolume(1.0f);
  sound->SetMusicValue(1.0f);
  manager->ChangeTimeline("Teyra_Event3_S1");
  // The start waits for the video player to prepare, then the tracks run.
  for (int i = 0; i < 600 && manager->IsStarting(); ++i) Frames(Dt);
  ASSERT_FALSE(manager->IsStarting());
  Frames(0.2);
  EXPECT_TRUE(sources["BGMAudioSource"]->IsPlaying());
  // 480 samples are 10 ms at 48000 a second, over four periods of the 440 Hz tone, so the buffer
  // holds a full swing wherever it starts.
  EXPECT_GT(Peak(output.Pull(480)), 0.01f);
  EXPECT_FALSE(_log.Contains(LogLevel::Warning, "stays silent"));

  manager->Stop();
  // The same clip played before, so this also shows that the sound is looked up again and not kept
  // from the first play.
  std::filesystem::remove(music / "tone.wav");
  _log.Clear();
  manager->ChangeTimeline("Teyra_Event3_S1");
  for (int i = 0; i < 600 && manager->IsStarting(); ++i) Frames(Dt);
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "'tone' (") && _log.Contains(LogLevel::Warning, "stays silent"));
}

// The delay runs from the change of clip: nothing at 1.9 s (114 frames), started by 2.1 s (126
// frames), and no longer pending after that.
TEST_F(TimelineChange, ChatMusicTwoSecondsLaterOnlyInPlay) {
  manager->ChangeTimeline("Teyra_Event1_CHAT");
  Frames(1.9);
  EXPECT_FALSE(ChatMusicStarted());
  Frames(0.2);
  EXPECT_TRUE(ChatMusicStarted());
  EXPECT_FALSE(manager->IsChatMusicPending());

  // Forgets the start logged above; otherwise ChatMusicStarted would still find it.
  _log.Clear();
  GameManager::Instance()->CurrentScene = SceneEnum::GameTimeline;
  manager->ChangeTimeline("Teyra_Event1_CHAT");
  Frames(3);
  EXPECT_FALSE(ChatMusicStarted()) << "the flowchart's replay has no chat music";
}

// Each way of ending a clip must also cancel the music it has waiting. The end comes at 1 s,
// halfway through the delay, and the 2.5 s after it run well past the 2 s mark.
TEST_F(TimelineChange, ChatMusicEndsWithItsClip) {
  struct Row {
    const char* name;
    std::function<void(PlayableManager&)> end;
  };
  const Row rows[] = {
      {"stop", [](PlayableManager& m) { m.Stop(); }},
      {"stop from the chat screen", [](PlayableManager&) { GamePlayEvents::OnStopVideo().OnNext(Unit{}); }},
      {"the next change", [](PlayableManager& m) { m.ChangeTimeline("Teyra_Event2_S1"); }},
      {"disable", [](PlayableManager& m) { m.SetEnabled(false); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A row may leave the manager disabled, so each one starts by enabling it.
    manager->SetEnabled(true);
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;
    _log.Clear();
    manager->ChangeTimeline("Teyra_Event1_CHAT");
    Frames(1.0);
    row.end(*manager);
    // The wait is dropped at once, not merely ignored when its time comes.
    EXPECT_FALSE(manager->IsChatMusicPending());
    Frames(2.5);
    EXPECT_FALSE(ChatMusicStarted());
  }
}

// The video's message adds WaitingForChat to the active states and the player's own message takes
// it away. In GameTimeline the first adds nothing, as no answer would come to lift the hold.
TEST_F(TimelineChange, ChatMessagesHoldPlayOnlyInTheGameplayScene) {
  auto state = GamePlayManager::Instance()->GameState;
  ASSERT_TRUE(state);
  GamePlayEvents::OnVideoSendChatMessage().OnNext(Unit{});
  EXPECT_EQ(state->ActiveStates, std::vector<ActiveStateEnum>{ActiveStateEnum::WaitingForChat});
  GamePlayEvents::OnUISendChatMessage().OnNext(Unit{});
  EXPECT_TRUE(state->ActiveStates.empty());
  GameManager::Instance()->CurrentScene = SceneEnum::GameTimeline;
  GamePlayEvents::OnVideoSendChatMessage().OnNext(Unit{});
  EXPECT_TRUE(state->ActiveStates.empty());
}

TEST_F(TimelineChange, GameStartHandsTheOverlayThePlayerAndHidesItOutsideTheStory) {
  // The template is built from these component types, so they are registered before it is loaded.
  RegisterUIComponents();
  RegisterVideoPlayerScreenComponents();
  auto pools = ObjectPoolManager::Instance();
  auto original = LoadTemplate("UIVideoPlayer");
  ASSERT_TRUE(original);
  pools->CreateAssetToPool(original, "UIVideoPlayer");
  // The same start event both times; the story's flag decides whether the overlay shows and takes
  // input or is hidden and lets input through.
  for (const bool continues : {true, false}) {
    SCOPED_TRACE(continues);
    DialogueVariableManager::Instance()->SetContinueScene(continues);
    std::vector<Ref<UIVideoPlayer>> overlays;
    GamePlayEvents::OnGameStart().OnNext(Unit{});
    Frames(1.5);
    // The UI root can hold other objects, so only overlays that were handed this manager count.
    for (auto& overlay : pools->Root(RootName::UI)->Children())
      if (auto screen = overlay->GetComponent<UIVideoPlayer>(); screen && screen->Manager() == manager) overlays.push_back(screen);
    ASSERT_FALSE(overlays.empty()) << "the overlay drives this player";
    EXPECT_EQ(overlays.back()->CanvasGroup()->BlocksRaycasts(), continues);
    EXPECT_EQ(overlays.back()->CanvasGroup()->Alpha() > 0.5f, continues);
    // Back into the pool, so the second pass does not leave this pass's overlay standing under the
    // root.
    for (auto& overlay : overlays) pools->ReturnToPool(overlay->OwnerRef());
  }
}

// Streamer mode on, with the player's own file for one clip in a subfolder of the streamer folder.
TEST_F(TimelineChange, StreamerModePlaysTheCopyWhileTheRecordsCarryTheClipName) {
  // The file is found by its stem, which must equal the clip's name; the subfolder's name plays no
  // part.
  std::filesystem::create_directories(_data / "data" / "Streamer" / "mine");
  std::filesystem::copy_file(_data / "data" / "clip.mp4", _data / "data" / "Streamer" / "mine" / "Teyra_Event2_S1.mp4");
  auto streamer = GameObject::Create("StreamerModeManager")->AddComponent<StreamerModeManager>();
  streamer->SetFolderPath("Streamer");
  auto controlObject = GameObject::Create("ControlSettingData");
  controlObject->SetActive(false);
  auto control = controlObject->AddComponent<ControlSettingData>();
  control->Data->EnableStreamerMode = true;
  // SetHolders takes the whole set, so the run's own holders are passed again beside the control
  // settings. Otherwise the records checked below would not be the ones the manager writes.
  PersistentDataCenter::Holders holders;
  holders.Gameplay = run->Gameplay;
  holders.Dialogue = run->Center->GameDialogueSaveData();
  holders.Watched = run->Watched;
  holders.PermanentWatched = run->Permanent;
  holders.Control = control;
  run->Center->SetHolders(holders);
  std::vector<std::string> changed;
  GamePlayEvents::OnTimelineChanged().Subscribe([&](const std::string& n) { changed.push_back(n); }).AddTo(subscriptions);

  manager->ChangeTimeline("Teyra_Event2_S1");
  ASSERT_TRUE(director->Asset());
  // The director plays a copy with _Runtime added to its name. The journey, the watched list and
  // the changed event must still use the plain name, or progress made with a replaced video would
  // be stored under another clip.
  EXPECT_EQ(director->Asset()->Name(), "Teyra_Event2_S1_Runtime");
  EXPECT_EQ(manager->CurrentPlayableName(), "Teyra_Event2_S1_Runtime");
  EXPECT_EQ(Journey(), "Checkpoint_Start|Teyra_Event2_S1") << "the journey carries the clip's name";
  EXPECT_TRUE(run->Watched->HasWatchedVideo("Teyra_Event2_S1"));
  EXPECT_FALSE(run->Watched->HasWatchedVideo("Teyra_Event2_S1_Runtime"));
  EXPECT_EQ(changed, (std::vector<std::string>{"Teyra_Event2_S1"}));
  auto loaded = FindPlayableAsset("Teyra_Event2_S1");
  ASSERT_TRUE(loaded);
  // Refers to the loaded clip asset itself, which loaded keeps alive, so the checks further down
  // see later changes of the url.
  const auto& clip = *std::dynamic_pointer_cast<VideoPlayableAsset>(loaded->Tracks()[0].Clips[0].Asset);
  EXPECT_EQ(clip.url, "Streamer/mine/Teyra_Event2_S1.mp4") << "the copy shares the loaded clip assets";

  // The next change puts the loaded clips back; a clip without a file plays as loaded.
  manager->ChangeTimeline("Teyra_Event1_S1");
  EXPECT_EQ(clip.url, "clip.mp4");
  EXPECT_EQ(manager->CurrentPlayableName(), "Teyra_Event1_S1");

  control->Data->EnableStreamerMode = false;
  manager->ChangeTimeline("Teyra_Event2_S1");
  EXPECT_EQ(manager->CurrentPlayableName(), "Teyra_Event2_S1") << "streamer mode off";
  EXPECT_EQ(clip.url, "clip.mp4");
}

// The journey gets the first checkpoint found for the slot: the manager's own table, then the
// clip-to-slot table searched by slot, then the story's current Clip if that is a checkpoint. The
// slot itself is recorded in every case.
TEST_F(TimelineChange, ASaveSlotChangeFindsItsClipInOrder) {
  struct Row {
    const char* name;
    int slot;
    const char* luaClip;
    const char* journeyAdds;  // empty: the journey is unchanged
  };
  const Row rows[] = {
      {"the checkpoint table first", 4, "Checkpoint_FromLua", "Checkpoint_Table4"},
      {"then the reverse slot table", 5, "Checkpoint_FromLua", "Checkpoint_Node5"},
      {"then the story's Clip", 6, "Checkpoint_FromLua", "Checkpoint_FromLua"},
      {"a clip that is no checkpoint adds only the slot", 7, "Teyra_Event1_S1", ""},
  };
  manager->SetSaveSlotCheckpoints({{4, "Checkpoint_Table4"}});
  // Slot 4 is in both tables, so the first row shows which one wins; slot 5 is only here, and 6
  // and 7 are in neither and fall through to the story's Clip.
  DialogueVariableManager::Instance()->_nodeClipSaveSlots = {{"Checkpoint_Node4", 4}, {"Checkpoint_Node5", 5}};
  for (const auto& row : rows) {
    DialogueVariableManager::Instance()->ChangeClip(row.luaClip);
    const std::string journey = Journey();
    GamePlayEvents::OnSaveSlotChanged().OnNext(row.slot);
    EXPECT_EQ(Journey(), *row.journeyAdds ? journey + "|" + row.journeyAdds : journey) << row.name;
    const std::string slots = run->Gameplay->GetCurrentSaveSlot();
    EXPECT_TRUE(slots.ends_with(std::to_string(row.slot))) << row.name << ": " << slots;
  }
}

// Play again, from the result or through the main menu: both lists go back to the previous clip
// and its slot; the first asks for that slot's game, the second loads it.
TEST_F(TimelineChange, PlayAgainRewindsToThePreviousClipAndItsSlot) {
  // Each pass builds the journey Checkpoint_Start, Event1, Event2 and the slots 0, 2, 3. Dropping
  // the last of each list leaves Event1 with slot 2.
  for (const bool throughMenu : {false, true}) {
    SCOPED_TRACE(throughMenu ? "through the main menu" : "from the result");
    run->Gameplay->ResetTimeline();
    for (const char* clip : {"Checkpoint_Start", "Teyra_Event1_S1", "Teyra_Event2_S1"}) run->Gameplay->UpdateCharacterTimeline(clip);
    for (int slot : {2, 3}) run->Gameplay->UpdateTimelineSaveSlot(slot);
    std::vector<SaveSlotMappingData> requests;
    // Belongs to the pass and is declared after requests, so the subscription ends before the list
    // it writes to.
    DisposableList listening;
    GamePlayEvents::OnLoadGameSlot().Subscribe([&](const SaveSlotMappingData& d) { requests.push_back(d); }).AddTo(listening);

    if (throughMenu) GamePlayEvents::OnPlayAgainWithMainMenu().OnNext(Unit{});
    else GamePlayEvents::OnPlayAgain().OnNext(Unit{});

    EXPECT_EQ(Journey(), "Checkpoint_Start|Teyra_Event1_S1");
    EXPECT_EQ(run->Gameplay->GetCurrentSaveSlot(), "0|2");
    // Through the menu slot 2 is loaded directly and no request is sent; from the result only the
    // request goes out, for someone else to load.
    if (throughMenu) {
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(run->Save->CurrentSlotIndex(), 2);
    } else {
      EXPECT_EQ(requests, (std::vector<SaveSlotMappingData>{{"aaa", 2}}));
    }
  }
}

}  // namespace
