/*
 * Runs the two loader fragments against a real runtime and content system and checks when they
 * signal and when they let go. A fragment reads its loader data, adds it to the shared loader and
 * listens for completion events; the fixture writes those events into one ordered list. Callers
 * drop their reference right after Start, so a weak pointer shows whether a fragment has ended its
 * own subscription. Loading an unrelated key afterwards proves whether anything still listens.
 */
#include "content/fragments/ConversationLoaderFragment.h"
#include "content/fragments/LoaderDataResource.h"
#include "content/fragments/UILoaderFragment.h"
#include "content/loader/AssetLoaderHandle.h"
#include "core/events/GamePlayEvents.h"
#include "devices/settings/GameSettings.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Engine;
using namespace Engine::Content;
using Halfday::AssetLoaderHandle;
using Halfday::ConversationLoaderFragment;
using Halfday::DeviceMode;
using Halfday::UILoaderFragment;

namespace {

// Both subscriptions write into events, so a test compares one list for the names and the order
// alike. The content system and the resources are made after the runtime and need its ticks to
// finish their work.
struct FragmentTest : ::testing::Test {
  TestSupport::LogCapture log;
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("halfday-fragments-" + std::to_string(::getpid()));
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<ContentSystem> content;
  std::unique_ptr<BuiltinResources> resources;
  Ref<AssetLoaderHandle> loader;
  Ref<Halfday::GameSettings> settings;
  std::vector<std::string> events;
  DisposableList subscriptions;

  void SetUp() override {
    RuntimeOptions options;
    options.Application.AssetsDir = std::filesystem::path(HALFDAY_TEST_FIXTURES_DIR) / "startup" / "assets";
    options.Application.DataDir = data;
    runtime = std::make_unique<Runtime>(options);
    content = std::make_unique<ContentSystem>();
    resources = std::make_unique<BuiltinResources>();
    auto init = content->Initialize();
    Run(init);
    loader = AssetLoaderHandle::Instance();
    settings = Halfday::GameSettings::Instance();
    Halfday::GamePlayEvents::OnLoadActorPlayableComplete()
        .Subscribe([this](Unit) {
          // The suffix tells whether the loader already counted DayOne as loaded at the moment of
          // the signal, which separates a fresh load from a repeated one.
          events.push_back(std::string("playable") + (loader->IsLoaded("DayOne") ? " after DayOne" : ""));
        })
        .AddTo(subscriptions);
    AssetLoaderHandle::OnAssetLoderCompleted.Subscribe([this](const std::string& k) { events.push_back("completed " + k); })
        .AddTo(subscriptions);
  }
  void TearDown() override {
    // The handlers use this fixture and the loader, so they go before either does.
    subscriptions.Clear();
    loader.reset();
    settings.reset();
    runtime->Shutdown();
    resources.reset();
    content.reset();
    std::filesystem::remove_all(data);
    runtime.reset();
  }
  template <typename T>
  void Run(const T& pending) {
    // At most 50 frames, so a load that hangs fails instead of blocking. The ASSERT leaves only
    // this helper, and the caller goes on.
    for (int i = 0; i < 50 && !pending.IsDone(); ++i) runtime->Tick();
    ASSERT_TRUE(pending.IsDone());
  }
  // Starts a fragment, drops the caller's reference as callers do, and runs it to its end.
  template <typename F>
  void StartAndDrop(std::shared_ptr<F> fragment) {
    // Start comes before the reset: from then on only the running start and the fragment's own
    // subscription can keep it alive.
    auto start = fragment->Start();
    fragment.reset();
    Run(start);
    // Rethrows what the start failed with, so a failed load does not pass unseen.
    start.Result();
  }
  // Completes a key that neither fragment is named for, as a probe for listeners left behind.
  void LoadOther() {
    auto other = Halfday::ReadLoaderData("OtherLoader");
    Run(other);
    loader->AddPreloadData(*other.Result());
    auto t = loader->Load();
    Run(t);
  }
};

TEST_F(FragmentTest, ConversationLoaderNameFollowsTheDeviceMode) {
  // Mobile2D alone gets the 2D data; the other listed modes share the VR one.
  for (auto mode : {DeviceMode::VR, DeviceMode::AR, DeviceMode::MobileVR, DeviceMode::Cardboard, DeviceMode::Mobile2D,
                    DeviceMode::PC, DeviceMode::IOS})
    EXPECT_EQ(ConversationLoaderFragment::LoaderDataNameFor("DayOne", mode),
              mode == DeviceMode::Mobile2D ? "DayOne2DLoader" : "DayOneVRLoader");

  settings->DeviceSetting.DeviceMode = DeviceMode::PC;
  StartAndDrop(std::make_shared<ConversationLoaderFragment>([] { return "DayOne"; }));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "CurrentConversation DayOneVRLoader"));
  EXPECT_TRUE(loader->IsLoaded("DayOneVR"));
}

TEST_F(FragmentTest, ConversationSignalFiresOnceAlsoWhenTheConversationIsAlreadyLoaded) {
  auto first = std::make_shared<ConversationLoaderFragment>([] { return "DayOne"; });
  std::weak_ptr<ConversationLoaderFragment> weak = first;
  StartAndDrop(std::move(first));
  // "playable" comes without the suffix: the signal is raised during the completion event, before
  // the loader reports DayOne as loaded.
  EXPECT_EQ(events, (std::vector<std::string>{"completed DayOne", "playable"}));
  EXPECT_TRUE(weak.expired());  // disposed itself: nothing holds it any more
  EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>("DayOneClip"));

  events.clear();
  // Taken after the first load, so an equal count later means the clip was not loaded a second
  // time.
  int loadsBefore = content->LoadCount("Talk/DayOneClip");
  StartAndDrop(std::make_shared<ConversationLoaderFragment>([] { return "DayOne"; }));
  EXPECT_EQ(events, (std::vector<std::string>{"completed DayOne", "playable after DayOne"}));
  EXPECT_EQ(content->LoadCount("Talk/DayOneClip"), loadsBefore);

  events.clear();
  LoadOther();
  // Neither of the two fragments reacts to a later key, so no second "playable" follows.
  EXPECT_EQ(events, (std::vector<std::string>{"completed Other"}));
}

TEST_F(FragmentTest, ALoaderDataWaitingAheadFiresTheConversationSignalFirst) {
  auto other = Halfday::ReadLoaderData("OtherLoader");
  Run(other);
  // Queued before the fragment adds its own data, so Other completes first. The fragment answers
  // the first completion it hears, whatever its key, and so signals ahead of DayOne.
  loader->AddPreloadData(*other.Result());
  StartAndDrop(std::make_shared<ConversationLoaderFragment>([] { return "DayOne"; }));
  EXPECT_EQ(events, (std::vector<std::string>{"completed Other", "playable", "completed DayOne"}));
}

TEST_F(FragmentTest, UIFragmentStopsListeningWhenTheUIKeyCompletes) {
  auto fragment = std::make_shared<UILoaderFragment>();
  std::weak_ptr<UILoaderFragment> weak = fragment;
  StartAndDrop(std::move(fragment));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "UILoaderFragment start"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "UILoaderFragment loadAssetCompleted UI"));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(AssetLoaderHandle::Get<TemplateAsset>("HudPanel"));
  // Emptied so that a match below can come only from the load of Other.
  log.Clear();
  LoadOther();
  EXPECT_FALSE(log.Contains(LogLevel::Info, "UILoaderFragment loadAssetCompleted"));
}

TEST_F(FragmentTest, AMissingLoaderDataFailsTheStartAndEndsTheSubscription) {
  for (std::string conversation : {"Nobody", "NotLoader"}) {
    SCOPED_TRACE(conversation);
    events.clear();
    auto fragment = std::make_shared<ConversationLoaderFragment>([conversation] { return conversation; });
    std::weak_ptr<ConversationLoaderFragment> weak = fragment;
    auto start = fragment->Start();
    fragment.reset();
    Run(start);
    EXPECT_THROW(start.Result(), Halfday::MissingLoaderData);
    // The fixture leaves the device mode at its default, which selects the 2D name.
    EXPECT_TRUE(log.Contains(LogLevel::Error, conversation + "2DLoader"));
    EXPECT_TRUE(weak.expired());
    LoadOther();
    EXPECT_EQ(events, (std::vector<std::string>{"completed Other"}));  // no signal for clips never loaded
    // Drops what this round loaded, so the second name starts from the same state and Other
    // completes again.
    loader->ReleaseAll();
  }
}

TEST_F(FragmentTest, UIFragmentWhoseLoaderDataHasAnotherKeyWarnsAndKeepsListening) {
  auto folder = data / "resources";
  std::filesystem::create_directories(folder / "LoaderData");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. Its key is Hud, so the completion the fragment waits for, UI, does not come.
  std::ofstream(folder / "LoaderData" / "UILoader.json") << R"({"Key": "Hud", "LabelToPoolDatas": [{"Key": "UI"}]})";
  resources = std::make_unique<BuiltinResources>(folder);
  auto fragment = std::make_shared<UILoaderFragment>();
  std::weak_ptr<UILoaderFragment> weak = fragment;
  StartAndDrop(std::move(fragment));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "has the key 'Hud', not 'UI'"));
  EXPECT_FALSE(weak.expired());
  // The folder above holds only the UI data, so the built-in resources must be back before Other
  // can be read.
  resources = std::make_unique<BuiltinResources>();
  LoadOther();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "UILoaderFragment loadAssetCompleted Other"));
  // Still subscribed at this point, so the test ends it by hand; otherwise it would go on
  // listening in the tests that follow.
  weak.lock()->Dispose();
}

}  // namespace
