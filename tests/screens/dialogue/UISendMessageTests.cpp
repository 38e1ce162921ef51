// The shipped chat screen as the screen opener takes it from the "UI" pools: Skip only with a
// new game plus, what Send and Skip publish and in which order, the flowchart hiding Send, and
// the result screen and the map ending it.
#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "screens/dialogue/UISendMessage.h"
#include "story/state/GameplayRecords.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;
using namespace Halfday;

namespace {

class UISendMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _ui.LoadUI();
    auto holderObject = GameObject::Create("GameplayData");
    holderObject->SetActive(false);  // the record without its file
    _record = holderObject->AddComponent<GameplayData>();
    PersistentDataCenter::Holders holders;
    holders.Gameplay = _record;
    PersistentDataCenter::Instance()->SetHolders(std::move(holders));
    _subscriptions.Add(GamePlayEvents::OnUISendChatMessage().Subscribe([this](Unit) { _heard.push_back("send"); }));
    _subscriptions.Add(GamePlayEvents::OnSkipVideo().Subscribe(
        [this](float at) { _heard.push_back("skip " + std::to_string(static_cast<int>(at))); }));
    _subscriptions.Add(GamePlayEvents::OnPlayVideo().Subscribe([this](Unit) { _heard.push_back("play"); }));
  }
  void TearDown() override { _subscriptions.Clear(); }

  Ref<UISendMessage> Open(bool newGamePlus) {
    _record->Data->HasNewGamePlus = newGamePlus;
    auto object = _ui.Pools->Get("UISendMessage", RootName::UI);
    EXPECT_TRUE(object);
    if (!object) return nullptr;
    _ui.Runtime().Tick(0.02);
    return object->GetComponent<UISendMessage>();
  }
  bool Gone(const Ref<UISendMessage>& screen) {
    _ui.Runtime().Tick(0.02);
    return !Alive(screen) || !screen->Owner().ActiveInHierarchy();
  }

  TestSupport::LogCapture _log;
  TestSupport::ShippedUIPools _ui;
  Ref<GameplayData> _record;
  DisposableList _subscriptions;
  std::vector<std::string> _heard;
};

TEST_F(UISendMessageTest, SkipShowsOnlyWithANewGamePlus) {
  for (bool newGamePlus : {false, true}) {
    SCOPED_TRACE(newGamePlus ? "new game plus" : "first play-through");
    auto screen = Open(newGamePlus);
    ASSERT_TRUE(screen && screen->_skipMessageBtn && screen->_sendMessageBtn);
    EXPECT_EQ(screen->_skipMessageBtn->Owner().ActiveSelf(), newGamePlus);
    EXPECT_TRUE(screen->_sendMessageBtn->Owner().ActiveSelf());
    // The clip waits: nothing is published until a press.
    _ui.Runtime().Tick(5);
    EXPECT_TRUE(_heard.empty());
    screen->Dispose();
    _ui.Runtime().Tick(0.02);
  }
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(UISendMessageTest, SendAndSkipPublishInOrderOnceAndEndTheScreen) {
  struct Case {
    std::string name;
    std::function<Ref<Button>(UISendMessage&)> button;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"send", [](UISendMessage& s) { return s._sendMessageBtn; }, {"send"}},
      {"skip", [](UISendMessage& s) { return s._skipMessageBtn; }, {"send", "skip 0", "play"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    _heard.clear();
    auto screen = Open(true);
    ASSERT_TRUE(screen);
    auto button = c.button(*screen);
    // Two presses in the frame, as a double tap gives them: the clip hears one.
    button->onClick.Invoke();
    button->onClick.Invoke();
    EXPECT_EQ(_heard, c.heard);
    EXPECT_TRUE(Gone(screen));
  }
}

TEST_F(UISendMessageTest, TheFlowchartHidesSendUntilItCloses) {
  for (auto opens : {&GamePlayEvents::OnOpenGameTimeline, &GamePlayEvents::OnOpenGameStory}) {
    auto screen = Open(false);
    ASSERT_TRUE(screen);
    GameObject& send = screen->_sendMessageBtn->Owner();
    opens().OnNext({});
    EXPECT_FALSE(send.ActiveSelf());
    EXPECT_TRUE(screen->last_state);
    GamePlayEvents::OnCloseGameTimeline().OnNext({});
    EXPECT_TRUE(send.ActiveSelf());
    EXPECT_FALSE(screen->last_state);
    // A close without an open leaves Send as it is.
    send.SetActive(false);
    GamePlayEvents::OnCloseGameTimeline().OnNext({});
    EXPECT_FALSE(send.ActiveSelf());
    EXPECT_FALSE(Gone(screen));
    screen->Dispose();
    _ui.Runtime().Tick(0.02);
  }
}

TEST_F(UISendMessageTest, TheResultScreenOrTheMapEndsIt) {
  for (auto opens : {&GamePlayEvents::OnOpenGameResult, &GamePlayEvents::OnOpenDaySelector}) {
    auto screen = Open(false);
    ASSERT_TRUE(screen);
    opens().OnNext({});
    EXPECT_TRUE(Gone(screen));
    // Ended, the screen no longer hears the flowchart.
    GamePlayEvents::OnOpenGameTimeline().OnNext({});
  }
  EXPECT_TRUE(_heard.empty());
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

}  // namespace
