#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Runtime.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "story/tracks/DialogControlTarget.h"
#include "story/tracks/DialogControlTrack.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Halfday;
using Engine::DirectorUpdateMode;
using Engine::PlayState;
using Events = std::vector<std::string>;

// Writes each call the track makes; EndDialogue may run a test's hook (the real one stops the
// director from inside the pass).
class RecordingDialog : public Engine::Component, public DialogControlTarget {
  HALFDAY_COMPONENT(RecordingDialog, "Tests.RecordingDialog")
 public:
  Events calls;
  std::function<void()> onEnd;

  void OpenDialogue() override { calls.push_back("open"); }
  void CloseDialogue() override { calls.push_back("close"); }
  void EndDialogue() override {
    calls.push_back("end");
    if (onEnd) onEnd();
  }
  void SendMessage() override { calls.push_back("send"); }
  void GameEnd(const std::string& reference) override { calls.push_back("gameend[" + reference + "]"); }
  void GameOver(const std::string& reference) override { calls.push_back("gameover[" + reference + "]"); }
};

std::filesystem::path Fixture(const std::string& name) {
  return std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "story" / "tracks" / name;
}

std::shared_ptr<DialogControlAsset> Clip(DialogueType type, std::string reference = "") {
  auto asset = std::make_shared<DialogControlAsset>();
  asset->Data = {type, std::move(reference)};
  return asset;
}

class DialogControlTrackTest : public ::testing::Test {
 protected:
  Engine::Runtime runtime;
  Engine::TrackTypeRegistry registry;
  Engine::Ref<Engine::GameObject> directorObject = Engine::GameObject::Create("Director");
  Engine::Ref<Engine::TimelineDirector> director = directorObject->AddComponent<Engine::TimelineDirector>();
  Engine::Ref<Engine::GameObject> dialogObject = Engine::GameObject::Create("GameDialog");
  Engine::Ref<RecordingDialog> dialog = dialogObject->AddComponent<RecordingDialog>();

  DialogControlTrackTest() { registry.Register(DialogControlTrackType()); }

  // One "Dialog" track bound to the recording dialog.
  std::shared_ptr<Engine::TimelineAsset> NewTimeline() {
    auto asset = std::make_shared<Engine::TimelineAsset>("t", &registry);
    asset->AddTrack(std::string(DialogControlAsset::Kind), "Dialog");
    director->SetAsset(asset);
    director->SetBinding("Dialog", dialog);
    return asset;
  }

  std::shared_ptr<Engine::TimelineAsset> Load(const std::string& name) {
    std::string error;
    auto asset = Engine::LoadTimelineFile(Fixture(name), &error, &registry);
    EXPECT_TRUE(asset) << error;
    return asset;
  }
};

// Each kind entering full weight, then leaving it at the clip's end: what the dialog hears.
TEST_F(DialogControlTrackTest, EachDialogueTypeActsOnEntryAndOnlyOpenersCloseOnExit) {
  struct Case {
    DialogueType Type;
    std::string Reference;
    Events OnEntry;
    Events OnExit;
  };
  const std::vector<Case> cases{
      {DialogueType::Continue, "", {"open"}, {"close"}},
      {DialogueType::End, "", {"end"}, {}},
      {DialogueType::ContinueAndEnd, "", {"open", "end"}, {"close"}},
      {DialogueType::SendMessage, "", {"send"}, {"close"}},
      {DialogueType::GameEnd, "stxt_End_A", {"gameend[stxt_End_A]"}, {}},
      {DialogueType::GameEnd, "", {"gameend[]"}, {}},
      {DialogueType::GameOver, "stxt_Demo_GameOver", {"gameover[stxt_Demo_GameOver]"}, {}},
      {DialogueType::GameOver, "", {"gameover[]"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Type) << " '" << c.Reference << "'");
    auto asset = NewTimeline();
    asset->AddClip(0, 1, 1, Clip(c.Type, c.Reference));
    asset->AddClip(0, 3, 1, Clip(DialogueType::GameEnd, "later"));  // keeps the timeline going
    dialog->calls.clear();
    director->Play();
    runtime.TickFrames(12, 0.125);  // to 1.5: inside the clip for four frames
    EXPECT_EQ(dialog->calls, c.OnEntry);
    dialog->calls.clear();
    runtime.TickFrames(6, 0.125);  // to 2.25: past its end
    EXPECT_EQ(dialog->calls, c.OnExit);
    director->Stop();
  }
}

TEST_F(DialogControlTrackTest, AContinueClipOpensOnceClosesOnceAndActsAgainAfterASeekBack) {
  director->SetAsset(Load("scene.json"));
  director->SetBinding("Dialog", dialog);
  director->Play();
  runtime.TickFrames(10, 0.125);  // 1.25: at full weight for six frames
  EXPECT_EQ(dialog->calls, Events{"open"});
  runtime.TickFrames(4, 0.125);  // 1.75: past it
  EXPECT_EQ(dialog->calls, (Events{"open", "close"}));

  director->Pause();
  director->SetTime(1.0);
  director->Evaluate();
  director->Evaluate();
  EXPECT_EQ(dialog->calls, (Events{"open", "close", "open"}));

  // The 0.1-s End clip at 2.05 is crossed whole by the 0.25-s frame from 2.0 and still acts, once.
  director->Resume();
  runtime.TickFrames(4, 0.25);
  EXPECT_EQ(dialog->calls, (Events{"open", "close", "open", "close"}));
  runtime.TickFrames(2, 0.25);
  EXPECT_EQ(dialog->calls, (Events{"open", "close", "open", "close", "end"}));
  runtime.TickFrames(12, 0.25);  // through the game-over clip to the end, held there
  EXPECT_EQ(dialog->calls, (Events{"open", "close", "open", "close", "end", "gameover[stxt_Demo_GameOver]"}));
}

// The next clip holds full weight when the first one is left, so the track is never wholly
// inactive: the first clip's id must still be forgotten for a seek back to act again.
TEST_F(DialogControlTrackTest, AClipLeftWhileItsNeighbourHoldsFullWeightActsAgainOnReturn) {
  auto asset = NewTimeline();
  asset->AddClip(0, 0, 1, Clip(DialogueType::Continue));
  asset->AddClip(0, 1, 2, Clip(DialogueType::GameOver, "next"));
  director->SetUpdateMode(DirectorUpdateMode::Manual);
  for (double t : {0.5, 1.5, 0.5}) {
    director->SetTime(t);
    director->Evaluate();
  }
  EXPECT_EQ(dialog->calls, (Events{"open", "close", "gameover[next]", "open"}));
}

TEST_F(DialogControlTrackTest, ClipsReachingFullWeightInOneFrameActInInputOrder) {
  auto asset = NewTimeline();
  // Clips on one track blend where they overlap, so these meet within one 0.25-s frame: the
  // first two are crossed whole by the frame from 1.0 to 1.25, the third is entered by it.
  asset->AddClip(0, 1.0625, 0.0625, Clip(DialogueType::GameOver, "first"));
  asset->AddClip(0, 1.125, 0.0625, Clip(DialogueType::ContinueAndEnd));
  asset->AddClip(0, 1.1875, 1, Clip(DialogueType::SendMessage));
  director->Play();
  runtime.TickFrames(4, 0.25);
  EXPECT_TRUE(dialog->calls.empty());
  runtime.TickFrames(1, 0.25);
  EXPECT_EQ(dialog->calls, (Events{"gameover[first]", "open", "end", "send"}));
}

TEST_F(DialogControlTrackTest, AnEndClipThatStopsTheDirectorDoesSoAtTheEndOfThePass) {
  auto asset = NewTimeline();
  asset->AddClip(0, 1.0625, 0.0625, Clip(DialogueType::End));
  asset->AddClip(0, 1.125, 0.0625, Clip(DialogueType::GameEnd, "same frame"));
  asset->AddClip(0, 2, 1, Clip(DialogueType::Continue));
  bool inPass = false;
  dialog->onEnd = [&] {
    inPass = director->InPass();
    director->Stop();
  };
  director->Play();
  runtime.TickFrames(5, 0.25);  // both short clips are crossed by the frame from 1.0 to 1.25
  EXPECT_TRUE(inPass);
  EXPECT_EQ(director->State(), PlayState::Stopped);
  EXPECT_FALSE(director->HasGraph());
  // The stop waits for the pass: the rest of this track's inputs still act, nothing after.
  EXPECT_EQ(dialog->calls, (Events{"end", "gameend[same frame]"}));
}

// With no binding, or a binding to something that is not a dialog, the track keeps no ids: a
// proper binding made while the clip is still at full weight makes it act at once.
TEST_F(DialogControlTrackTest, WithoutAProperBindingNothingActsAndNoIdIsKept) {
  const std::vector<std::string> bindings{"none", "wrong object", "destroyed dialog"};
  for (const auto& binding : bindings) {
    SCOPED_TRACE(binding);
    auto asset = NewTimeline();
    asset->AddClip(0, 0, 2, Clip(DialogueType::Continue));
    auto other = Engine::GameObject::Create("Other");
    auto doomedObject = Engine::GameObject::Create("Doomed");
    auto doomed = doomedObject->AddComponent<RecordingDialog>();
    if (binding == "none") director->ClearBinding("Dialog");
    if (binding == "wrong object") director->SetBinding("Dialog", other);
    if (binding == "destroyed dialog") {
      director->SetBinding("Dialog", doomed);
      Engine::GameObject::DestroyImmediate(doomedObject);
    }
    dialog->calls.clear();
    director->Play();
    runtime.TickFrames(4, 0.125);
    EXPECT_TRUE(dialog->calls.empty());
    EXPECT_TRUE(doomed->calls.empty());
    director->SetBinding("Dialog", dialog);
    runtime.TickFrames(2, 0.125);
    EXPECT_EQ(dialog->calls, Events{"open"});
    director->Stop();
  }
}

TEST_F(DialogControlTrackTest, ClipDataReadsNamesAndNumbersAndRefusesUnknownTypes) {
  struct Case {
    std::string Asset;
    DialogueType Type;
    std::string Reference;
  };
  const std::vector<Case> read{
      {R"({})", DialogueType::Continue, ""},
      {R"({"DialogueType": "ContinueAndEnd"})", DialogueType::ContinueAndEnd, ""},
      {R"({"DialogueType": 3})", DialogueType::SendMessage, ""},
      {R"({"DialogueType": "GameOver", "StringReference": "stxt_Demo_GameOver"})", DialogueType::GameOver,
       "stxt_Demo_GameOver"},
      {R"({"DialogueType": 4, "StringReference": ""})", DialogueType::GameEnd, ""},
  };
  for (const auto& c : read) {
    SCOPED_TRACE(c.Asset);
    auto asset = Engine::ParseTimeline(R"({"tracks": [{"name": "Dialog", "kind": "DialogControl", "clips": [{"asset": )" +
                                           c.Asset + "}]}]}",
                                       "t", registry);
    const auto& clip = static_cast<const DialogControlAsset&>(*asset->Tracks()[0].Clips[0].Asset);
    EXPECT_EQ(clip.Data.DialogueType, c.Type);
    EXPECT_EQ(clip.Data.StringReference, c.Reference);
    // Written back, it reads the same.
    auto again = DialogControlAsset::Read(Engine::Json::Cursor(clip.ToJson()));
    EXPECT_EQ(again->Data.DialogueType, c.Type);
    EXPECT_EQ(again->Data.StringReference, c.Reference);
  }

  struct Refused {
    std::string Asset;
    std::string Named;
  };
  const std::vector<Refused> refused{
      {R"({"DialogueType": "Finish"})", "\"Finish\""},
      {R"({"DialogueType": "continue"})", "\"continue\""},
      {R"({"DialogueType": 6})", "6"},
      {R"({"DialogueType": -1})", "-1"},
      {R"({"DialogueType": 1.5})", "1.5"},
      {R"({"DialogueType": true})", "true"},
      {R"({"StringReference": 7})", "StringReference"},
      {R"({"Type": "End"})", "Type"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Asset);
    try {
      Engine::ParseTimeline(R"({"tracks": [{"name": "Dialog", "kind": "DialogControl", "clips": [{"asset": )" + c.Asset +
                                "}]}]}",
                            "t", registry);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.Named), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("clips[0].asset"), std::string::npos) << e.what();
    }
  }
}

TEST_F(DialogControlTrackTest, ATimelineFileWithAnUnknownTypeIsRefusedNamingTheFileAndTheType) {
  std::string error;
  EXPECT_EQ(Engine::LoadTimelineFile(Fixture("unknown_type.json"), &error, &registry), nullptr);
  EXPECT_NE(error.find("unknown_type.json"), std::string::npos) << error;
  EXPECT_NE(error.find("clips[1].asset.DialogueType"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Finish\""), std::string::npos) << error;
}

TEST(StoryTrackRegistration, TheGlobalRegistryReadsDialogControlTracks) {
  RegisterStoryTrackTypes();
  ASSERT_NE(Engine::TrackTypeRegistry::Global().Find("DialogControl"), nullptr);
  auto asset = Engine::ParseTimeline(
      R"({"tracks": [{"name": "Dialog", "kind": "DialogControl", "clips": [{"asset": {"DialogueType": "End"}}]}]})", "t",
      Engine::TrackTypeRegistry::Global());
  EXPECT_EQ(static_cast<const DialogControlAsset&>(*asset->Tracks()[0].Clips[0].Asset).Data.DialogueType,
            DialogueType::End);
}

}  // namespace
