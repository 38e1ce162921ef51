/*
 * Drives the reachability watcher on the virtual clock, with the network state set by an override.
 * The fixture installs a Subject as the progress-completed stream, starts on the local network and
 * notes the game time of each not-reachable signal. A test then sets the override, adds the
 * watcher to the menu object and uses Run to tick frames and count the signals they brought. The
 * stream and the override are set through static calls and would outlast the test, so the
 * destructor resets both.
 */
#include "core/network/InternetReachable.h"

#include "core/events/GamePlayEvents.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"
#include "engine/reactive/Subject.h"

#include <gtest/gtest.h>

namespace {

using Engine::NetworkReachability;
namespace Network = Engine::Network;

constexpr double kFrame = 0.01;

class InternetReachableTest : public ::testing::Test {
 protected:
  InternetReachableTest() {
    Halfday::InternetReachable::SetProgressCompletedStream(progressCompleted.AsObservable());
    _signals = Halfday::GamePlayEvents::OnInternetNotReachable().Subscribe(
        [this](Engine::Unit) { signalTimes.push_back(runtime.Time().Time); });
    Network::SetReachabilityOverride(NetworkReachability::LocalNetwork);
  }
  // This body runs before the members are destroyed, so the watcher's static stream is cleared
  // while progressCompleted still exists.
  ~InternetReachableTest() override {
    _signals.Dispose();
    Halfday::InternetReachable::SetProgressCompletedStream(std::nullopt);
    Network::SetReachabilityOverride(std::nullopt);
  }
  // Runs frames for that much game time; gives the number of signals meanwhile.
  int Run(double seconds) {
    auto before = signalTimes.size();
    // Adding 0.5 rounds to the nearest frame: a quotient that comes out just under 59 would
    // otherwise be cut to 58.
    runtime.TickFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame);
    return static_cast<int>(signalTimes.size() - before);
  }

  Engine::Runtime runtime;
  Engine::Subject<Engine::Unit> progressCompleted{"OnProgressCompleted"};
  std::vector<double> signalTimes;
  Engine::Ref<Engine::GameObject> menu = Engine::GameObject::Create("MainMenu");

 private:
  Engine::Disposable _signals;
};

TEST_F(InternetReachableTest, LostNetworkSignalsEveryTenthOfASecondFromTheFirstTick) {
  Network::SetReachabilityOverride(NetworkReachability::None);
  double enabledAt = runtime.Time().Time;
  menu->AddComponent<Halfday::InternetReachable>();
  int lost = Run(1.0);
  // One second holds ten intervals of 0.1 s, but rounding can push the last tick just past the
  // window, so nine is accepted too.
  EXPECT_GE(lost, 9);
  EXPECT_LE(lost, 10);
  ASSERT_FALSE(signalTimes.empty());
  EXPECT_GE(signalTimes.front() - enabledAt, 0.1 - 1e-9) << "the first signal comes with the first tick";
  EXPECT_LT(signalTimes.front() - enabledAt, 0.1 + 2 * kFrame);

  Network::SetReachabilityOverride(NetworkReachability::LocalNetwork);
  EXPECT_EQ(Run(1.0), 0);
  Network::SetReachabilityOverride(NetworkReachability::MobileData);
  EXPECT_EQ(Run(1.0), 0) << "mobile data is a connection";
}

TEST_F(InternetReachableTest, PacksCompleteWhileOfflineRemovesTheComponentAndStopsAtOnce) {
  Network::SetReachabilityOverride(NetworkReachability::None);
  menu->AddComponent<Halfday::InternetReachable>();
  // Stops one frame short of 0.6 s, so that the next frame is the one due a signal. The completion
  // raised in between has to silence that very tick.
  EXPECT_GT(Run(0.59), 0);
  progressCompleted.OnNext();
  // This frame is due a tick; the removal itself waits for the end of the frame.
  EXPECT_EQ(Run(kFrame), 0);
  EXPECT_EQ(menu->GetComponent<Halfday::InternetReachable>(), nullptr);
  EXPECT_TRUE(Engine::Alive(menu)) << "only the component goes";
  EXPECT_EQ(Run(1.0), 0);
}

TEST_F(InternetReachableTest, ReEnablingSubscribesAfreshWithoutDoubledTicks) {
  Network::SetReachabilityOverride(NetworkReachability::None);
  auto watcher = menu->AddComponent<Halfday::InternetReachable>();
  // Stops between two ticks, so the watcher is disabled with an interval partly run.
  Run(0.35);
  watcher->SetEnabled(false);
  EXPECT_EQ(Run(1.0), 0) << "a disabled watcher is silent";
  watcher->SetEnabled(true);
  // Had the first subscription survived, about twenty signals would arrive in this second.
  int lost = Run(1.0);
  EXPECT_GE(lost, 9);
  EXPECT_LE(lost, 10);

  // The download stream is subscribed once too: one completion removes it, no error.
  progressCompleted.OnNext();
  runtime.Tick(kFrame);
  EXPECT_EQ(menu->GetComponent<Halfday::InternetReachable>(), nullptr);
}

TEST_F(InternetReachableTest, WithoutTheDownloadStreamItStillWatches) {
  // Undoes the fixture's setup before the component is added, so the watcher finds no stream to
  // subscribe to. The completion below then reaches nobody and the component stays.
  Halfday::InternetReachable::SetProgressCompletedStream(std::nullopt);
  Network::SetReachabilityOverride(NetworkReachability::None);
  menu->AddComponent<Halfday::InternetReachable>();
  EXPECT_GE(Run(0.5), 4);
  progressCompleted.OnNext();
  runtime.Tick(kFrame);
  EXPECT_NE(menu->GetComponent<Halfday::InternetReachable>(), nullptr);
}

}  // namespace
