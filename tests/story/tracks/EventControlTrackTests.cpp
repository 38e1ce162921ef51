/*
 * Plays event clips through a director and checks what reaches the object bound to their track. A
 * timeline with one "Events" track is bound to a recording component, the runtime is ticked in
 * fixed frames, and the recorded events are compared with what the clips were given. The rest
 * check how clip data is read from JSON, written back and refused, with errors that name the exact
 * field. Tests on the fixture use its own type registry, and the last one covers the global
 * registry.
 */
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/tracks/DialogControlTrack.h"
#include "story/tracks/EventControlTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Halfday;

// Stands in for the receiver of game events. It is a component so that it can be bound to a track,
// and it keeps every event in arrival order, so a repeated hand-over shows up as an extra entry.
class RecordingSignal : public Engine::Component, public EventControlTarget {
  HALFDAY_COMPONENT(RecordingSignal, "Tests.RecordingSignal")
 public:
  std::vector<GameEventData> events;
  void UpdateGameEventData(GameEventData data) override { events.push_back(std::move(data)); }
};

std::filesystem::path Fixture(const std::string& name) {
  // HALFDAY_TEST_FIXTURES must be set, as its value goes straight into the path.
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "tracks" / name;
}

// An event whose only active part is the inventory change, with HP left at 0. The amount doubles
// as a label that tells the clips apart in the recorded list.
GameEventData Money(int amount, std::string name = "") {
  GameEventData data;
  data.EventName = std::move(name);
  data.PlayerInventory = {true, 0, amount};
  return data;
}

std::shared_ptr<EventControlAsset> Clip(GameEventData data) {
  auto asset = std::make_shared<EventControlAsset>();
  asset->Data = std::move(data);
  return asset;
}

// Keeps the money and drops the rest, so two events that differ only in name come out as the same
// number twice.
std::vector<int> Amounts(const std::vector<GameEventData>& events) {
  std::vector<int> out;
  for (const auto& e : events) out.push_back(e.PlayerInventory.Money);
  return out;
}

class EventControlTrackTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the runtime exists before the objects created below
  // it.
  Engine::Runtime runtime;
  Engine::TrackTypeRegistry registry;
  Engine::Ref<Engine::GameObject> directorObject = Engine::GameObject::Create("Director");
  Engine::Ref<Engine::TimelineDirector> director = directorObject->AddComponent<Engine::TimelineDirector>();
  Engine::Ref<Engine::GameObject> signalObject = Engine::GameObject::Create("GameSignal");
  Engine::Ref<RecordingSignal> signal = signalObject->AddComponent<RecordingSignal>();

  // The track type must be registered before NewTimeline adds a track of that kind, as the asset
  // looks kinds up in this registry.
  EventControlTrackTest() { registry.Register(EventControlTrackType()); }

  // Replaces the director's asset and binds the recorder again by track name, so a loop can call
  // it once per case even after a case has changed the binding.
  std::shared_ptr<Engine::TimelineAsset> NewTimeline() {
    auto asset = std::make_shared<Engine::TimelineAsset>("t", &registry);
    asset->AddTrack(std::string(EventControlAsset::Kind), "Events");
    director->SetAsset(asset);
    director->SetBinding("Events", signal);
    return asset;
  }
};

// Clips on one track, played through at 0.125-s frames: the amounts handed over, in order.
TEST_F(EventControlTrackTest, AClipActsOnceWhenNewDataReachesFullWeight) {
  struct Placed {
    double Start;
    double Duration;
    GameEventData Data;
  };
  struct Case {
    std::string Name;
    std::vector<Placed> Clips;
    std::vector<int> Handed;
  };
  // A clip's data is handed over when it differs from what is already held at full weight. Equal
  // clips at 0 to 1 and 1 to 2 therefore act once, while the same pair with a gap from 1 to 1.5
  // acts twice. The name counts as part of the data.
  const std::vector<Case> cases{
      {"held over many frames", {{0, 2, Money(50)}}, {50}},
      {"adjacent, different data", {{0, 1, Money(50)}, {1, 1, Money(-30)}}, {50, -30}},
      {"adjacent, equal data", {{0, 1, Money(50)}, {1, 1, Money(50)}}, {50}},
      {"adjacent, equal but for the name", {{0, 1, Money(50, "a")}, {1, 1, Money(50, "b")}}, {50, 50}},
      {"equal data after a gap", {{0, 1, Money(50)}, {1.5, 1, Money(50)}}, {50, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto asset = NewTimeline();
    for (const auto& p : c.Clips) asset->AddClip(0, p.Start, p.Duration, Clip(p.Data));
    asset->AddClip(0, 4, 1, Clip(Money(1000)));  // keeps the timeline going past the others
    signal->events.clear();
    director->Play();
    // 28 frames of 0.125 s end at 3.5 s, short of the filler clip at 4 s, so its 1000 never
    // appears among the amounts.
    runtime.TickFrames(28, 0.125);  // to 3.5
    EXPECT_EQ(Amounts(signal->events), c.Handed);
    director->Stop();
  }
}

TEST_F(EventControlTrackTest, TheWholeEventIsHandedOverAsAuthored) {
  GameEventData data;
  data.EventName = "Teyra_Event4";
  data.PlayerInventory = {true, -10, 50};
  data.RelationshipData = {true, CharacterEnum::Daska, 5};
  data.DialogueVariables = {true, "Teyra_Event4_S2"};
  NewTimeline()->AddClip(0, 0, 1, Clip(data));
  director->Play();
  // Two frames inside the clip, yet one event is expected, since holding full weight doesn't hand
  // the data over again.
  runtime.TickFrames(2, 0.125);
  ASSERT_EQ(signal->events.size(), 1u);
  EXPECT_EQ(signal->events[0], data);
}

// An unbound track must not remember the clip as done. If it did, the binding made halfway through
// would find nothing new to hand over.
TEST_F(EventControlTrackTest, WithoutAProperBindingNothingIsHandedOver) {
  for (const std::string binding : {"none", "wrong object"}) {
    SCOPED_TRACE(binding);
    auto asset = NewTimeline();
    asset->AddClip(0, 0, 2, Clip(Money(50)));
    auto other = Engine::GameObject::Create("Other");
    if (binding == "none") director->ClearBinding("Events");
    else director->SetBinding("Events", other);
    signal->events.clear();
    director->Play();
    runtime.TickFrames(4, 0.125);
    EXPECT_TRUE(signal->events.empty());
    // Bound while the clip still holds full weight: it acts then, once.
    director->SetBinding("Events", signal);
    // Eight frames in all reach 1.0 s, still inside the two-second clip, so the hand-over comes
    // from the late binding and not from a second entry.
    runtime.TickFrames(4, 0.125);
    EXPECT_EQ(Amounts(signal->events), std::vector<int>{50});
    director->Stop();
  }
}

TEST_F(EventControlTrackTest, ClipDataReadsEveryPartAndRefusesWhatItCannotUse) {
  // Wraps one clip's JSON in a minimal timeline. It is always the first clip of the track, which
  // is why the refusals below expect paths starting with clips[0].asset.
  auto parse = [&](const std::string& clipAsset) {
    return Engine::ParseTimeline(
        R"({"tracks": [{"name": "Events", "kind": "EventControl", "clips": [{"asset": )" + clipAsset + "}]}]}", "t",
        registry);
  };
  auto asset = parse(R"({"EventName": "E", "PlayerInventory": {"Invoke": true, "HP": -10, "Money": 50},
      "RelationshipData": {"Invoke": true, "Character": "Orvel", "RelationshipAmount": -2},
      "DialogueVariables": {"Invoke": true, "ClipName": "C"}})");
  const auto& clip = static_cast<const EventControlAsset&>(*asset->Tracks()[0].Clips[0].Asset);
  GameEventData expected{"E", {true, -10, 50}, {true, CharacterEnum::Orvel, -2}, {true, "C"}};
  EXPECT_EQ(clip.Data, expected);
  // Writing the clip out and reading it back must give equal data, so a field handled on one side
  // only would fail here.
  EXPECT_EQ(EventControlAsset::Read(Engine::Json::Cursor(clip.ToJson()))->Data, expected);
  // A character may be given by number as well as by name. The parsed timeline is a temporary that
  // lives until the end of this statement, long enough for the comparison.
  EXPECT_EQ(static_cast<const EventControlAsset&>(*parse(R"({"RelationshipData": {"Character": 3}})")->Tracks()[0].Clips[0].Asset)
                .Data.RelationshipData.Character,
            CharacterEnum::Daska);
  // Every part is optional: an empty object reads as a default event.
  EXPECT_EQ(static_cast<const EventControlAsset&>(*parse("{}")->Tracks()[0].Clips[0].Asset).Data, GameEventData{});

  struct Refused {
    std::string Asset;
    std::string Named;
  };
  // Covers unknown names, numbers out of range, wrong types and unknown keys, at the top level and
  // inside a part. 2147483648 is one more than a 32-bit int can hold.
  const std::vector<Refused> refused{
      {R"({"RelationshipData": {"Character": "teyra"}})", "RelationshipData.Character"},
      {R"({"RelationshipData": {"Character": 7}})", "RelationshipData.Character"},
      {R"({"PlayerInventory": {"Money": 2147483648}})", "PlayerInventory.Money"},
      {R"({"PlayerInventory": {"HP": 1.5}})", "PlayerInventory.HP"},
      {R"({"PlayerInventory": {"Invoke": "yes"}})", "PlayerInventory.Invoke"},
      {R"({"PlayerInventory": {"Gold": 5}})", "PlayerInventory.Gold"},
      {R"({"DialogueVariables": {"ClipName": 3}})", "DialogueVariables.ClipName"},
      {R"({"Event": "x"})", "Event"},
      {R"({"PlayerInventory": 5})", "PlayerInventory"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Asset);
    try {
      parse(c.Asset);
      // Reached only when parse doesn't throw, so data that is wrongly accepted fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("clips[0].asset." + c.Named), std::string::npos) << e.what();
    }
  }
}

// Loading from a file reports through a null result and the error text, where parsing throws. The
// message has to carry the file name, the path to the second clip's field and the rejected value
// in quotes.
TEST_F(EventControlTrackTest, ATimelineFileWithAnUnknownCharacterIsRefusedNamingTheFile) {
  std::string error;
  EXPECT_EQ(Engine::LoadTimelineFile(Fixture("unknown_character.json"), &error, &registry), nullptr);
  EXPECT_NE(error.find("unknown_character.json"), std::string::npos) << error;
  EXPECT_NE(error.find("clips[1].asset.RelationshipData.Character"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Nobody\""), std::string::npos) << error;
}

// Uses no fixture, because it checks the shared registry that RegisterStoryTrackTypes fills and
// not a test's own.
TEST(StoryTrackRegistration, TheGlobalRegistryReadsEventAndSubtitleTracks) {
  RegisterStoryTrackTypes();
  for (const char* kind : {"DialogControl", "EventControl", "LocalizedControl"})
    EXPECT_NE(Engine::TrackTypeRegistry::Global().Find(kind), nullptr) << kind;
}

}  // namespace
