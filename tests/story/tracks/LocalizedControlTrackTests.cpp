/*
 * Checks what the localized control track hands to its bound target while a director plays a
 * timeline in fixed frames. The fixture builds the director and a recording component, and
 * NewTimeline gives the director a timeline with one bound track. The playback tests add clips,
 * call Play, tick the runtime and compare the recorded keys or clears, with an empty key standing
 * for a cleared line. The last test plays nothing and checks how clip data is parsed.
 */
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/tracks/LocalizedControlTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Halfday;
using Keys = std::vector<std::string>;

class RecordingSubtitles : public Engine::Component, public LocalizedControlTarget {
  HALFDAY_COMPONENT(RecordingSubtitles, "Tests.RecordingSubtitles")
 public:
  Keys keys;
  int clears = 0;
  void OnInvokeEntry(const std::string& key) override { keys.push_back(key); }
  void ClearTrackValues() override { ++clears; }
};

std::shared_ptr<LocalizedControlAsset> Clip(std::string key) {
  auto asset = std::make_shared<LocalizedControlAsset>();
  asset->Key = std::move(key);
  return asset;
}

// Members are destroyed in reverse order, so the runtime and the registry, whose address the
// timelines are given, outlive the director and its object.
class LocalizedControlTrackTest : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  Engine::TrackTypeRegistry registry;
  Engine::Ref<Engine::GameObject> directorObject = Engine::GameObject::Create("Director");
  Engine::Ref<Engine::TimelineDirector> director = directorObject->AddComponent<Engine::TimelineDirector>();
  Engine::Ref<Engine::GameObject> managerObject = Engine::GameObject::Create("LocalizedManager");
  Engine::Ref<RecordingSubtitles> subtitles = managerObject->AddComponent<RecordingSubtitles>();

  LocalizedControlTrackTest() { registry.Register(LocalizedControlTrackType()); }

  // Replaces the director's asset and binds the track by its name, so a later SetBinding with
  // "Subtitles" redirects this same track. Tests add their clips to track index 0.
  std::shared_ptr<Engine::TimelineAsset> NewTimeline() {
    auto asset = std::make_shared<Engine::TimelineAsset>("t", &registry);
    asset->AddTrack(std::string(LocalizedControlAsset::Kind), "Subtitles");
    director->SetAsset(asset);
    director->SetBinding("Subtitles", subtitles);
    return asset;
  }
};

// Played from 0 to 3.5 in 0.125-s frames (a last clip at 4 keeps the timeline going).
TEST_F(LocalizedControlTrackTest, EachNewKeyIsShownOnceAndTheLineIsClearedOnceWhenNoClipHoldsFullWeight) {
  struct Placed {
    double Start;
    double Duration;
    std::string Key;
  };
  struct Case {
    std::string Name;
    std::vector<Placed> Clips;
    Keys Handed;
  };
  // Back to back, the second L1 adds nothing, and L1 passes to L2 without an empty key between.
  // With the gap, L1 ends at 1 and returns at 1.5, so it is cleared and shown anew: four entries.
  const std::vector<Case> cases{
      {"one line", {{0, 2, "L1"}}, {"L1", ""}},
      {"adjacent lines", {{0, 1, "L1"}, {1, 1, "L2"}}, {"L1", "L2", ""}},
      {"the same key twice in a row", {{0, 1, "L1"}, {1, 1, "L1"}}, {"L1", ""}},
      {"the same key after a gap", {{0, 1, "L1"}, {1.5, 1, "L1"}}, {"L1", "", "L1", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto asset = NewTimeline();
    for (const auto& p : c.Clips) asset->AddClip(0, p.Start, p.Duration, Clip(p.Key));
    // 28 frames of 0.125 s end at 3.5, before this clip starts, so "Last" is in none of the
    // expected lists.
    asset->AddClip(0, 4, 1, Clip("Last"));
    subtitles->keys.clear();
    director->Play();
    runtime.TickFrames(28, 0.125);
    EXPECT_EQ(subtitles->keys, c.Handed);
    director->Stop();
  }
}

TEST_F(LocalizedControlTrackTest, TheTrackValuesAreResetAfterEveryPass) {
  NewTimeline()->AddClip(0, 0, 2, Clip("L1"));
  director->Play();
  runtime.TickFrames(5, 0.125);
  // Five ticks give five resets although the key stays the same: the frames cover 0.625 s of a 2 s
  // clip.
  EXPECT_EQ(subtitles->clears, 5);
}

TEST_F(LocalizedControlTrackTest, TheLineIsClearedWhenTheGraphGoesWhileItIsShown) {
  NewTimeline()->AddClip(0, 0, 2, Clip("L1"));
  director->Play();
  runtime.TickFrames(4, 0.125);
  ASSERT_EQ(subtitles->keys, Keys{"L1"});
  director->Stop();
  EXPECT_EQ(subtitles->keys, (Keys{"L1", ""}));
  // Destroyed with its director: the same.
  director->Play();
  runtime.TickFrames(2, 0.125);
  Engine::GameObject::DestroyImmediate(directorObject);
  // Playing again shows L1 afresh because the stop had cleared it; destroying the director's
  // object then adds the second empty key.
  EXPECT_EQ(subtitles->keys, (Keys{"L1", "", "L1", ""}));
}

TEST_F(LocalizedControlTrackTest, WithoutAProperBindingNothingIsShownAndATeardownTellsNoOne) {
  auto asset = NewTimeline();
  asset->AddClip(0, 0, 2, Clip("L1"));
  director->Play();
  runtime.TickFrames(2, 0.125);
  ASSERT_EQ(subtitles->keys, Keys{"L1"});
  // Bound to something else from now on: the old manager hears neither a line nor the clear.
  director->SetBinding("Subtitles", Engine::GameObject::Create("Other"));
  runtime.TickFrames(2, 0.125);
  director->Stop();
  EXPECT_EQ(subtitles->keys, Keys{"L1"});

  // A manager destroyed while bound is not called at the teardown.
  auto doomedObject = Engine::GameObject::Create("Doomed");
  auto doomed = doomedObject->AddComponent<RecordingSubtitles>();
  director->SetBinding("Subtitles", doomed);
  director->Play();
  runtime.TickFrames(2, 0.125);
  ASSERT_EQ(doomed->keys, Keys{"L1"});
  Engine::GameObject::DestroyImmediate(doomedObject);
  director->Stop();
  // The test's own reference still reads the keys after the destruction; a call at the teardown
  // would have added an empty one.
  EXPECT_EQ(doomed->keys, Keys{"L1"});
}

TEST_F(LocalizedControlTrackTest, ClipDataIsAKeyTextAndAnythingElseRefusesTheFile) {
  auto asset = Engine::ParseTimeline(
      R"({"tracks": [{"name": "S", "kind": "LocalizedControl", "clips": [{"asset": {"Key": "Teyra_Line1"}}, {"asset": {}}]}]})",
      "t", registry);
  EXPECT_EQ(static_cast<const LocalizedControlAsset&>(*asset->Tracks()[0].Clips[0].Asset).Key, "Teyra_Line1");
  EXPECT_EQ(static_cast<const LocalizedControlAsset&>(*asset->Tracks()[0].Clips[1].Asset).Key, "");

  std::string error;
  EXPECT_EQ(Engine::LoadTimelineFile(std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "tracks" /
                                         "subtitle_key_number.json",
                                     &error, &registry),
            nullptr);
  EXPECT_NE(error.find("subtitle_key_number.json"), std::string::npos) << error;
  EXPECT_NE(error.find("clips[1].asset.Key"), std::string::npos) << error;
  // A valid Key does not excuse an unknown field beside it. ParseTimeline throws, where
  // LoadTimelineFile above returns null and fills error.
  EXPECT_THROW(Engine::ParseTimeline(
                   R"({"tracks": [{"name": "S", "kind": "LocalizedControl", "clips": [{"asset": {"Key": "a", "count": 1}}]}]})",
                   "t", registry),
               std::exception);
}

}  // namespace
