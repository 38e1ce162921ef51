/*
 * Checks the delivery rules of the event streams behind GamePlayEvents and SoundEvents. OnNext
 * calls the subscribed handlers before it returns; most tests let these handlers write to a
 * journal and compare its order. The streams are reached through static functions and outlive a
 * single test, so a subscription left behind would still be called in the next one. For that
 * reason subscriptions are kept in disposable lists, disposed by hand or bound to a component.
 * What handlers throw is caught by the stream and checked through the captured log.
 */
#include "core/events/GamePlayEvents.h"
#include "core/events/SoundEvents.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Engine;
using Halfday::GamePlayEvents;
using Halfday::SoundEvents;

namespace {

struct HubTest : ::testing::Test {
  TestSupport::LogCapture log;
  DisposableList subscriptions;  // ended after each test, as a subscriber's own list is
  std::vector<std::string> journal;
};

// The result screen subscribes last but is journalled third: the nested OnNext returns only after
// its own handlers have run, and then the outer delivery goes on to "survey".
TEST_F(HubTest, DeliversAtOnceInSubscriptionOrderWithNestedPublicationsInside) {
  subscriptions.Add(GamePlayEvents::OnEndOfDay().Subscribe([&] { journal.push_back("status"); }));
  subscriptions.Add(GamePlayEvents::OnEndOfDay().Subscribe([&] {
    journal.push_back("manager");
    GamePlayEvents::OnOpenGameResult().OnNext();  // delivered before the next subscriber runs
  }));
  subscriptions.Add(GamePlayEvents::OnEndOfDay().Subscribe([&] { journal.push_back("survey"); }));
  subscriptions.Add(GamePlayEvents::OnOpenGameResult().Subscribe([&] { journal.push_back("result screen"); }));

  GamePlayEvents::OnEndOfDay().OnNext();
  EXPECT_EQ(journal, (std::vector<std::string>{"status", "manager", "result screen", "survey"}));
}

// A stream keeps no last value: TH is not replayed to the new subscriber, which hears only ZHANT.
TEST_F(HubTest, ALateSubscriberHearsNothingPublishedBeforeIt) {
  GamePlayEvents::OnAudioLanguageChanged().OnNext(Halfday::LanguageEnum::TH);
  std::vector<Halfday::LanguageEnum> heard;
  subscriptions.Add(GamePlayEvents::OnAudioLanguageChanged().Subscribe([&](Halfday::LanguageEnum l) { heard.push_back(l); }));
  EXPECT_TRUE(heard.empty());
  GamePlayEvents::OnAudioLanguageChanged().OnNext(Halfday::LanguageEnum::ZHANT);
  EXPECT_EQ(heard, std::vector<Halfday::LanguageEnum>{Halfday::LanguageEnum::ZHANT});
}

TEST_F(HubTest, EmptiedListsStopDeliveryAndHandlersAreNeverDeduplicated) {
  DisposableList screen;
  // One handler is subscribed twice under two subscriptions, so a single value reaches it twice.
  auto handler = [&](int slot) { journal.push_back("slot " + std::to_string(slot)); };
  screen.Add(GamePlayEvents::OnSaveSlotChanged().Subscribe(handler));
  screen.Add(GamePlayEvents::OnSaveSlotChanged().Subscribe(handler));
  GamePlayEvents::OnSaveSlotChanged().OnNext(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"slot 2", "slot 2"}));

  // Clear ends both subscriptions but leaves the list usable. Slot 3 adds nothing to the two
  // entries; after one new subscription, slot 4 brings them to three.
  screen.Clear();
  GamePlayEvents::OnSaveSlotChanged().OnNext(3);
  EXPECT_EQ(journal.size(), 2u);

  screen.Add(GamePlayEvents::OnSaveSlotChanged().Subscribe(handler));  // enabled again
  GamePlayEvents::OnSaveSlotChanged().OnNext(4);
  EXPECT_EQ(journal.back(), "slot 4");
  EXPECT_EQ(journal.size(), 3u);
  screen.Clear();
}

// A handle that disposes itself (as a preload handle does in its completion handler) and a
// later subscriber: the later one is skipped; one added meanwhile waits for the next value.
TEST_F(HubTest, SubscribersChangedDuringADeliveryTakeEffectSafely) {
  // Both are declared before they are assigned because the first handler refers to them and
  // disposes them when it runs.
  Disposable self, later;
  self = GamePlayEvents::OnStopVideo().Subscribe([&] {
    journal.push_back("self");
    self.Dispose();
    later.Dispose();
    subscriptions.Add(GamePlayEvents::OnStopVideo().Subscribe([&] { journal.push_back("added"); }));
  });
  later = GamePlayEvents::OnStopVideo().Subscribe([&] { journal.push_back("later"); });

  GamePlayEvents::OnStopVideo().OnNext();
  EXPECT_EQ(journal, (std::vector<std::string>{"self"}));
  // "self" was disposed in the first delivery, so it neither runs again nor adds another
  // subscriber; only "added" hears this value.
  GamePlayEvents::OnStopVideo().OnNext();
  EXPECT_EQ(journal, (std::vector<std::string>{"self", "added"}));
}

TEST_F(HubTest, AThrowingHandlerIsLoggedWithItsStreamAndDeliveryGoesOn) {
  struct Case {
    std::string stream;
    // Wraps a handler without arguments for a stream of any payload (none, a float, a struct), so
    // that the same checks run on each kind.
    std::function<Disposable(std::function<void()>)> subscribe;
    std::function<void()> publish;
  };
  const std::vector<Case> cases = {
      {"GamePlayEvents.OnGameStart",
       [](auto h) { return GamePlayEvents::OnGameStart().Subscribe(h); },
       [] { GamePlayEvents::GameStart(); }},
      {"GamePlayEvents.OnSkipVideo",
       [](auto h) { return GamePlayEvents::OnSkipVideo().Subscribe([h](float) { h(); }); },
       [] { GamePlayEvents::OnSkipVideo().OnNext(1.5f); }},
      {"GamePlayEvents.OnLoadGameSlot",
       [](auto h) { return GamePlayEvents::OnLoadGameSlot().Subscribe([h](const Halfday::SaveSlotMappingData&) { h(); }); },
       [] { GamePlayEvents::OnLoadGameSlot().OnNext({"Teyra_Day1_Checkpoint", 3}); }},
      {"SoundEvents.OnMusicStop",
       [](auto h) { return SoundEvents::OnMusicStop().Subscribe(h); },
       [] { SoundEvents::OnMusicStop().OnNext(); }},
  };
  for (const auto& c : cases) {
    // The capture is shared by all cases, so it is emptied for the error count below to belong to
    // this stream alone.
    log.Clear();
    int after = 0;
    DisposableList list;
    list.Add(c.subscribe([] { throw std::runtime_error("screen is gone"); }));
    // An int is no std::exception, so a stream that caught only that type would let it escape from
    // publish. Two throwing handlers give two errors, and the third handler must still run once.
    list.Add(c.subscribe([] { throw 7; }));
    list.Add(c.subscribe([&] { ++after; }));
    EXPECT_NO_THROW(c.publish()) << c.stream;
    EXPECT_EQ(after, 1) << c.stream;
    EXPECT_EQ(log.Count(LogLevel::Error), 2) << c.stream;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.stream)) << c.stream;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "screen is gone")) << c.stream;
  }
}

TEST_F(HubTest, PublishingWithoutSubscribersDoesNothing) {
  EXPECT_NO_THROW(GamePlayEvents::OnTextLanguageChanged().OnNext(Halfday::LanguageEnum::EN));
  EXPECT_NO_THROW(GamePlayEvents::OnGameLoadStarted().OnNext());
  EXPECT_NO_THROW(SoundEvents::OnStopLocalizedAudio().OnNext(0));
  // Not even an information line may be written when nobody listens.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(HubTest, SelectActorLogsThenPublishesEvenAnEmptyName) {
  std::vector<std::string> names;
  subscriptions.Add(GamePlayEvents::OnSelectActor().Subscribe([&](const std::string& name) {
    // Checked inside the handler, because after SelectActor returns the order of logging and
    // publishing could no longer be told.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "SelectActor GameplayEvent " + name));  // logged first
    names.push_back(name);
  }));
  GamePlayEvents::SelectActor("Teyra");
  GamePlayEvents::SelectActor("");
  EXPECT_EQ(names, (std::vector<std::string>{"Teyra", ""}));
  // For the empty name the check in the handler is already met by the line for "Teyra", so the
  // count and the exact text of the second line are compared here.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].text, "SelectActor GameplayEvent ");
}

// An empty component, needed only as an owner whose lifetime a subscription can follow.
class Listener : public Component {};

// A subscription bound to a component ends at its destruction, not at its disable.
TEST_F(HubTest, ALifetimeBoundSubscriptionOutlivesDisableAndEndsAtDestruction) {
  Runtime runtime;
  auto listener = GameObject::Create("Listener")->AddComponent<Listener>();
  int heard = 0;
  // Deliberately not added to the fixture's list: only the listener's destruction may end this
  // subscription.
  GamePlayEvents::OnTapScreen().Subscribe([&] { ++heard; }).AddTo(listener);

  listener->SetEnabled(false);
  GamePlayEvents::OnTapScreen().OnNext();
  EXPECT_EQ(heard, 1);

  GameObject::Destroy(listener->OwnerRef());
  // The tick lets the destruction take effect before the next value is published.
  runtime.Tick();
  GamePlayEvents::OnTapScreen().OnNext();
  EXPECT_EQ(heard, 1);
  // An unchanged count shows only that the handler was not called; this shows that the
  // subscription itself has left the stream.
  EXPECT_FALSE(GamePlayEvents::OnTapScreen().HasObservers());
}

}  // namespace
