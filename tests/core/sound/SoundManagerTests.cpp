/*
 * Drives the sound manager end to end: clips come from a catalog in a temporary folder, sources
 * from an object pool filled by the asset loader, and the mix is read from a null output. Two
 * clocks run apart: runtime ticks advance frames, fades and returns to the pool, while
 * output.Pull() moves the playing sounds forward. The WAV files hold one constant level, so a
 * mixed sample can be compared with a product of volumes. Each test builds this whole chain anew
 * in SetUp and takes it down in TearDown.
 */
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/SoundEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/pools/AssetToPoolManager.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/settings/SettingsHolders.h"
#include "core/sound/AudioListener.h"
#include "core/sound/SoundAction.h"
#include "core/sound/SoundManager.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/VolumeLaw.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>

using namespace Engine;
using namespace Halfday;

namespace {

// A 16-bit stereo WAV at 48 kHz holding one level, so mixed levels are exact products.
void WriteLevelWav(const std::filesystem::path& file, float level, int frames) {
  // Writes the low bytes of v in little-endian order: 48000 is 0xBB80, so four bytes come out as
  // 80 BB 00 00.
  auto put = [](std::ofstream& o, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) o.put(char((v >> (8 * i)) & 0xff));
  };
  std::ofstream o(file, std::ios::binary);
  // Two channels of two bytes make four bytes a frame, so 4800 frames hold 19200 bytes.
  const std::uint32_t data = std::uint32_t(frames) * 4;
  o.write("RIFF", 4);
  put(o, 36 + data, 4);
  o.write("WAVEfmt ", 8);
  put(o, 16, 4);
  put(o, 1, 2);
  put(o, 2, 2);
  put(o, 48000, 4);
  put(o, 48000 * 4, 4);
  put(o, 4, 2);
  put(o, 16, 2);
  o.write("data", 4);
  put(o, data, 4);
  // 0.5 becomes 16384, and 0.1 rounds from 3276.8 to 3277. A level of 1 would give 32768, which
  // does not fit a signed 16-bit sample, so callers stay below it.
  const auto sample = std::uint32_t(std::uint16_t(std::int16_t(std::lround(level * 32768.0f))));
  for (int i = 0; i < frames * 2; ++i) put(o, sample, 2);
}

float Peak(const std::vector<float>& buffer) {
  float peak = 0;
  for (float s : buffer) peak = std::max(peak, std::fabs(s));
  return peak;
}

class Sound : public ::testing::Test {
 protected:
  // At 48 kHz this is 0.1 seconds of sound; a test that needs the effect still playing must pull
  // fewer frames in all.
  static constexpr int JumpFrames = 4800;

  TestSupport::LogCapture log;
  std::filesystem::path root;
  // Must come before output, whose initializer uses the mixer: members are built in this order and
  // destroyed in reverse.
  std::unique_ptr<AudioMixer> mixer = AudioMixer::CreateGameMixer();
  NullAudioOutput output{*mixer};
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<Content::ContentSystem> content;
  std::unique_ptr<Content::BuiltinResources> resources;
  Ref<AssetLoaderHandle> loader;
  Ref<ObjectPoolManager> pools;
  Ref<AssetToPoolManager> bridge;
  Ref<SoundManager> sound;

  void SetUp() override {
    // The pool's template names its components by type, so the types are registered before the
    // loader reads it.
    auto& registry = ComponentRegistry::Global();
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
    registry.Register<SoundAction>();
    root = std::filesystem::temp_directory_path() / ("halfday-sound-" + std::to_string(std::random_device{}()));
    MakeAssets(root / "assets");

    RuntimeOptions options;
    options.Application.AssetsDir = root / "assets";
    options.Application.DataDir = root / "data";
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<Content::ContentSystem>();
    resources = std::make_unique<Content::BuiltinResources>();
    auto init = content->Initialize();
    Settle(init);
    loader = AssetLoaderHandle::Instance();
    // No test uses bridge; it is asked for here so that it exists while the labelled assets load.
    bridge = AssetToPoolManager::Instance();
    pools = ObjectPoolManager::Instance();
    AssetLoaderData data;
    data.Name = "SoundLoader";
    data.Key = "Sound";
    data.LabelToPoolDatas.push_back({"Sound", true, LabelToPoolData::ObjectType::GameObject});
    loader->AddPreloadData(data);
    auto load = loader->Load();
    Settle(load);
    ASSERT_TRUE(pools->HasPool("AudioSource"));
    sound = SoundManager::Instance();
  }

  void TearDown() override {
    // The hook is static and may hold a test's AudioSource, so it is emptied before the runtime
    // goes; otherwise it would reach into the next test.
    SoundManager::FindVideoAudioSource = nullptr;
    sound.reset();
    loader.reset();
    pools.reset();
    bridge.reset();
    // The references above are dropped first, then the runtime shuts down while the content system
    // still exists. The files are deleted last, once these objects can no longer hold one open.
    runtime->Shutdown();
    resources.reset();
    content.reset();
    runtime.reset();
    std::filesystem::remove_all(root);
  }

  static void MakeAssets(const std::filesystem::path& assets) {
    std::filesystem::create_directories(assets / "content");
    std::filesystem::create_directories(assets / "templates");
    std::filesystem::create_directories(assets / "sounds");
    std::ofstream(assets / "templates" / "AudioSource.json")
        << R"({"objects": [{"name": "AudioSource", "components": [)"
        << R"({"type": "Engine.AudioSource"}, {"type": "Halfday::AudioListener"}]}]})";
    WriteLevelWav(assets / "sounds" / "Jump.wav", 0.5f, JumpFrames);
    WriteLevelWav(assets / "sounds" / "BGM_CHAT.wav", 0.25f, 48000);
    WriteLevelWav(assets / "sounds" / "Velloran.wav", 0.25f, 48000);
    // Listed in the catalog like the others, so it is found by name and fails only when it is
    // decoded.
    std::ofstream(assets / "sounds" / "Broken.wav") << "not a sound at all";
    std::ofstream catalog(assets / "content" / "catalog.json");
    catalog << R"({"entries": [)"
            << R"({"key": "Sound/AudioSource", "type": "template", "path": "templates/AudioSource.json", "labels": ["Sound"]},)";
    for (const char* clip : {"Jump", "BGM_CHAT", "Velloran", "Broken"}) {
      // Broken gets no comma because JSON allows none after the last element; a clip added to the
      // list must go before it.
      catalog << R"({"key": "Sound/)" << clip << R"(", "type": "binary", "path": "sounds/)" << clip
              << R"(.wav", "labels": ["Sound"]})" << (std::string_view(clip) == "Broken" ? "" : ",");
    }
    catalog << "]}";
  }

  template <typename T>
  void Settle(const T& pending) {
    // The limit of 50 frames turns a load that never ends into a failure instead of a hang. The
    // ASSERT below leaves only this helper, not the test that called it.
    for (int i = 0; i < 50 && !pending.IsDone(); ++i) runtime->Tick();
    ASSERT_TRUE(pending.IsDone());
  }

  float Parameter(std::string_view name) {
    float db = 1234;
    EXPECT_TRUE(mixer->GetFloat(name, db)) << name;
    return db;
  }

  // The pooled sources now taken (active under the pools' "Sound" root).
  std::vector<Ref<AudioSource>> Playing() {
    std::vector<Ref<AudioSource>> taken;
    // Being active is the sign of being taken, so a source counts here until it goes back to the
    // pool, even if it is already silent.
    for (auto& object : pools->Owner().Children())
      if (object->Name() == "Sound")
        for (auto& child : object->Children())
          if (child->ActiveSelf()) taken.push_back(child->GetComponent<AudioSource>());
    return taken;
  }

  void TickSeconds(double seconds) {
    // The small tolerance keeps rounding in the summed steps from adding one more frame: 0.5
    // seconds gives 10 ticks and 1.1 gives 22. No audio is pulled.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) runtime->Tick(0.05);
  }
};

TEST_F(Sound, VolumeLawOnTheMixerParameters) {
  // At start the game is nearly silent until the record is applied.
  for (auto p : {SoundManager::MASTER_VOLUME, SoundManager::MUSIC_VOLUME, SoundManager::SFX_VOLUME,
                 SoundManager::VOICEOVER_VOLUME})
    EXPECT_NEAR(Parameter(p), -60.0f, 1e-3) << p;
  EXPECT_NEAR(Parameter(SoundManager::VIDEO_VOLUME), 0.0f, 1e-6);

  // Half volume is 20 * log10(0.5) = -6.0206 dB. 0.0001 lands on the -80 dB floor, which also
  // catches 0, whose logarithm is not finite; 1.5 is held at 0 dB.
  const std::pair<float, float> table[] = {{0.5f, -6.0206f}, {0.0001f, -80.0f}, {0.0f, -80.0f}, {1.5f, 0.0f}};
  for (auto [volume, db] : table) {
    SCOPED_TRACE(volume);
    EXPECT_NEAR(SoundManager::CalculateDecibel(volume), db, 1e-3);
    sound->SetMasterVolume(volume);
    sound->SetSFXValue(volume);
    EXPECT_NEAR(Parameter(SoundManager::MASTER_VOLUME), db, 1e-3);
    EXPECT_NEAR(Parameter(SoundManager::SFX_VOLUME), db, 1e-3);
    EXPECT_EQ(sound->MasterVolume(), volume);  // kept unclamped
  }
}

TEST_F(Sound, TheStoredRecordIsAppliedAndTheVideoSoundFollowsTheMaster) {
  auto videoSource = GameObject::Create("ClipPlayerAudio")->AddComponent<AudioSource>();
  SoundManager::FindVideoAudioSource = [videoSource] { return videoSource; };

  auto centerRoot = GameObject::Create("PersistentDataCenter");
  // Kept inactive until the holders are set, so the data center does not wake without them.
  centerRoot->SetActive(false);
  PersistentDataCenter::Holders holders;
  holders.Audio = GameObject::Create("Audio", centerRoot)->AddComponent<AudioSettingData>();
  auto center = centerRoot->AddComponent<PersistentDataCenter>();
  center->SetHolders(holders);
  centerRoot->SetActive(true);
  auto& record = *holders.Audio->Data;
  record.Master = 0.8f;
  record.BGM = 0.5f;
  record.SFX = 0.25f;
  record.VoiceOver = 0.1f;
  record.Video = 0.3f;  // not applied: the video sound follows the master
  runtime->Tick();
  runtime->Tick();

  EXPECT_NEAR(Parameter(SoundManager::MASTER_VOLUME), 20 * std::log10(0.8f), 1e-4);
  EXPECT_NEAR(Parameter(SoundManager::VIDEO_VOLUME), 20 * std::log10(0.8f), 1e-4);
  EXPECT_NEAR(Parameter(SoundManager::MUSIC_VOLUME), 20 * std::log10(0.5f), 1e-4);
  EXPECT_NEAR(Parameter(SoundManager::SFX_VOLUME), 20 * std::log10(0.25f), 1e-4);
  EXPECT_NEAR(Parameter(SoundManager::VOICEOVER_VOLUME), -20.0f, 1e-4);
  // The source carries the square of the master, 0.8 * 0.8 = 0.64, and after the event below 0.5 *
  // 0.5 = 0.25.
  EXPECT_NEAR(videoSource->Volume(), 0.64f, 1e-5);

  SoundEvents::OnMasterVolumeChanged().OnNext(0.5f);
  EXPECT_NEAR(Parameter(SoundManager::MASTER_VOLUME), -6.0206f, 1e-3);
  EXPECT_NEAR(Parameter(SoundManager::VIDEO_VOLUME), -6.0206f, 1e-3);
  EXPECT_NEAR(videoSource->Volume(), 0.25f, 1e-5);
}

// Music and an effect at the stored volumes, through the null output: the source volume and
// the group level both carry the stored value (v²), the master once.
TEST_F(Sound, MusicAndAnEffectMixAtTheStoredVolumes) {
  sound->SetMasterVolume(1.0f);
  sound->SetMusicValue(0.5f);
  sound->SetSFXValue(0.8f);
  SoundManager::PlayMusic("BGM_CHAT");
  TickSeconds(1.1);  // past the fade-in
  SoundManager::PlayOneShot("Jump");
  // music is 0.0625 and the effect 0.32, so the first sample and the peak are both 0.3825.
  const float music = 0.25f * 0.5f * 0.5f, effect = 0.5f * 0.8f * 0.8f;
  auto mixed = output.Pull(480);
  EXPECT_NEAR(mixed[0], music + effect, 1e-4);
  EXPECT_NEAR(Peak(mixed), music + effect, 1e-4);

  // A stored volume change is heard on the next buffer.
  SoundEvents::OnMusicVolumeChanged().OnNext(0.25f);
  SoundEvents::OnSFXVolumeChanged().OnNext(0.0f);
  mixed = output.Pull(480);
  // Only one of the two music factors follows a change while the music plays, which leaves
  // 0.03125. The effect still had 4320 frames to go, so its volume is what quiets it: at -80 dB it
  // adds at most 0.5 * 0.8 * 0.0001 = 0.00004, below the tolerance.
  EXPECT_NEAR(mixed[0], 0.25f * 0.5f * 0.25f, 1e-4);
  EXPECT_NEAR(Peak(mixed), 0.25f * 0.5f * 0.25f, 1e-4);
}

TEST_F(Sound, PlayMusicTwiceStopsTheFirstAndFadesTheSecondIn) {
  sound->SetMusicValue(0.6f);
  SoundManager::PlayMusic("Velloran");
  auto first = sound->MusicSource();
  ASSERT_TRUE(first);
  runtime->Tick();
  EXPECT_TRUE(first->IsPlaying());

  SoundManager::PlayMusic("BGM_CHAT");
  auto second = sound->MusicSource();
  ASSERT_TRUE(second);
  ASSERT_NE(first, second);
  EXPECT_FALSE(first->IsPlaying());
  runtime->Tick();
  EXPECT_FALSE(first->Owner().ActiveSelf());  // back in its pool
  EXPECT_EQ(Playing(), std::vector<Ref<AudioSource>>{second});

  EXPECT_EQ(second->OutputGroup(), sound->MusicMixerGroup());
  EXPECT_TRUE(second->Loop());
  EXPECT_EQ(second->Clip()->Name(), "BGM_CHAT");
  // Music streams however short it is: the frame that starts it decodes nothing whole.
  EXPECT_TRUE(second->Clip()->IsStreamed());
  // One frame into the fade the volume is still under half its target; after 1.1 more seconds it
  // has reached the 0.6 stored for music.
  EXPECT_LT(second->Volume(), 0.6f * 0.5f);
  TickSeconds(0.5);
  EXPECT_GT(second->Volume(), 0.0f);
  EXPECT_LT(second->Volume(), 0.6f);
  TickSeconds(0.6);
  EXPECT_FLOAT_EQ(second->Volume(), 0.6f);
  EXPECT_TRUE(second->IsPlaying());
}

// Music opens no decoder in the frame that starts it: its stream's worker does, so a broken
// file is told once it plays and its source goes back. The same name asked for by an audio
// track, which times its sound, is then loaded with its length.
TEST_F(Sound, MusicIsOpenedByItsStreamAndATimedLookupStillGetsTheLength) {
  SoundManager::PlayMusic("Broken");
  auto broken = sound->MusicSource();
  ASSERT_TRUE(broken);
  runtime->Tick();
  output.Pull(480);
  TickSeconds(0.2);
  EXPECT_FALSE(broken->IsPlaying());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'Broken' stopped early"));
  EXPECT_TRUE(Playing().empty());

  SoundManager::PlayMusic("BGM_CHAT");
  ASSERT_TRUE(sound->MusicSource());
  // The stream has not been opened, so its length is still unknown. The timed lookup has to read
  // the file to report 48000 frames, 1 second, and asking again returns the same clip; the music
  // goes on playing.
  EXPECT_EQ(sound->MusicSource()->Clip()->Frames(), 0);
  auto timed = SoundManager::FindClip("BGM_CHAT");
  ASSERT_TRUE(timed);
  EXPECT_NEAR(timed->Length(), 1.0, 1e-3);
  EXPECT_EQ(SoundManager::FindClip("BGM_CHAT"), timed);
  output.Pull(480);
  EXPECT_TRUE(sound->MusicSource()->IsPlaying());
}

TEST_F(Sound, AnEffectPlaysOnceAndGoesBackToThePool) {
  sound->SetSFXValue(0.7f);
  SoundManager::PlayOneShot("Jump");
  auto taken = Playing();
  ASSERT_EQ(taken.size(), 1u);
  auto source = taken[0];
  EXPECT_EQ(source->OutputGroup(), sound->SFXMixerGroup());
  EXPECT_FALSE(source->Loop());
  EXPECT_FALSE(source->Clip()->IsStreamed());
  EXPECT_FLOAT_EQ(source->Volume(), 0.7f);
  runtime->Tick();
  // One frame short of the end the source must still be out; the last pulled frame ends the clip
  // and the next Tick returns it. The end follows the audio pulled, not the time ticked.
  output.Pull(JumpFrames - 1);
  runtime->Tick();
  EXPECT_TRUE(source->Owner().ActiveSelf());
  output.Pull(1);
  runtime->Tick();
  EXPECT_FALSE(source->Owner().ActiveSelf());
  EXPECT_TRUE(Playing().empty());

  // The pool hands the same object out again.
  SoundManager::PlayOneShot("Jump");
  EXPECT_EQ(Playing(), std::vector<Ref<AudioSource>>{source});
}

TEST_F(Sound, AMissingOrBrokenClipReturnsTheSourceAtOnce) {
  // Two ways to fail: a name the catalog does not have, and a file that cannot be decoded. Unlike
  // music, an effect meets a broken file in the call itself, so both give the source back before
  // it returns.
  for (const char* name : {"NoSuchClip", "Broken"}) {
    SCOPED_TRACE(name);
    log.Clear();
    for (int i = 0; i < 20; ++i) {
      SoundManager::PlayOneShot(name);
      EXPECT_TRUE(Playing().empty());
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("'") + name + "'"));
    EXPECT_EQ(Peak(output.Pull(480)), 0.0f);
  }
  // Still one object in the pool, ready for a real clip.
  SoundManager::PlayOneShot("Jump");
  EXPECT_EQ(Playing().size(), 1u);
}

// The made media laid in the assets folder is found by a plain name, music before effects; the
// loader's sound of a name wins over it; a name that is not a plain file name opens nothing.
TEST_F(Sound, MadeMediaIsFoundInTheAssetsFolderByName) {
  const auto assets = root / "assets";
  std::filesystem::create_directories(assets / "audio" / "music" / "sub");
  std::filesystem::create_directories(assets / "audio" / "effects");
  WriteLevelWav(assets / "audio" / "music" / "Theme.wav", 0.25f, 4800);
  WriteLevelWav(assets / "audio" / "effects" / "Theme.wav", 0.5f, 4800);
  WriteLevelWav(assets / "audio" / "effects" / "Ping.wav", 0.5f, 4800);
  WriteLevelWav(assets / "audio" / "music" / "Jump.wav", 0.1f, 4800);
  WriteLevelWav(assets / "audio" / "music" / "sub" / "Deep.wav", 0.5f, 4800);
  WriteLevelWav(assets / "audio" / "Secret.wav", 0.5f, 4800);

  // Theme lies in both folders and music wins, Ping lies only in effects, and Jump is in the
  // catalog as well as in music, where the catalog's file is taken.
  const std::pair<const char*, const char*> found[] = {{"Theme", "music"}, {"Ping", "effects"}, {"Jump", "sounds"}};
  for (auto [name, folder] : found) {
    SCOPED_TRACE(name);
    auto clip = SoundManager::FindClip(name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->File().parent_path().filename(), folder);
  }
  // Seen from the music folder, Secret.wav and Deep.wav do exist at these paths, so their refusal
  // comes from the name and not from a missing file.
  for (const char* name : {"../Secret", "sub/Deep", "..\\Secret", "", "Nothing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SoundManager::FindClip(name));
  }
  // A lookup that finds nothing logs no error, unlike PlayOneShot, which logs one with the name.
  EXPECT_FALSE(log.Contains(LogLevel::Error, "'"));

  sound->SetMasterVolume(1.0f);
  sound->SetMusicValue(1.0f);
  SoundManager::PlayMusic("Theme");
  TickSeconds(1.1);  // past the fade-in
  EXPECT_NEAR(Peak(output.Pull(480)), 0.25f, 1e-4);
}

TEST_F(Sound, NoPooledSourceIsLoggedAndNothingPlays) {
  loader->RemoveLoader("Sound");
  runtime->Tick();
  ASSERT_FALSE(pools->HasPool("AudioSource"));
  log.Clear();
  SoundManager::PlayOneShot("Jump");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Not found AudioSource Gameobject in pool"));  // in red
  EXPECT_EQ(Peak(output.Pull(480)), 0.0f);
}

TEST_F(Sound, SoundActionsPlayOneFrameLaterAndUIPlaysNothing) {
  auto object = GameObject::Create("Button");
  auto action = object->AddComponent<SoundAction>();
  action->SoundEnum = SoundEnum::UI;
  action->PlaySound();
  // One more tick than an action needs, so an empty list means that nothing was played and not
  // that it is still to come.
  runtime->Tick();
  runtime->Tick();
  EXPECT_TRUE(Playing().empty());

  action->SoundEnum = SoundEnum::SFX;
  action->SFXEnum = SFXEnum::Jump;
  action->PlaySound();
  EXPECT_TRUE(Playing().empty());
  runtime->Tick();
  ASSERT_EQ(Playing().size(), 1u);
  EXPECT_EQ(Playing()[0]->Clip()->Name(), "Jump");

  action->SoundEnum = SoundEnum::MUSIC;
  action->MusicEnum = MusicEnum::ChatBGM;
  action->PlaySound();
  runtime->Tick();
  ASSERT_TRUE(sound->MusicSource());
  EXPECT_EQ(sound->MusicSource()->Clip()->Name(), "BGM_CHAT");
}

TEST_F(Sound, StoppingTheMusicLeavesEffectsAndInterfaceSounds) {
  SoundManager::PlayMusic("Velloran");
  auto music = sound->MusicSource();
  SoundManager::PlayOneShot("Jump");
  // The same clip as the music but played as an interface sound, so the stop has to go by the kind
  // of sound and not by the clip.
  SoundManager::PlaySound("Velloran", {}, true, 1.0f, 0.0f, SoundEnum::UI);
  runtime->Tick();
  ASSERT_EQ(Playing().size(), 3u);

  GameObject::Create("Button")->AddComponent<SoundAction>()->StopMusic();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "OnMusicStop Call"));
  runtime->Tick();
  EXPECT_FALSE(music->Owner().ActiveSelf());
  // Jump and the interface sound remain. Nothing was pulled from the output, so the effect cannot
  // have ended by itself.
  EXPECT_EQ(Playing().size(), 2u);
}

}  // namespace
