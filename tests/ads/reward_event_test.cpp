// The class-wide reward event under concurrent subscribing, unsubscribing and raising.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ads/ads_sequence.h"
#include "platform/core/world.h"

namespace recess {
namespace {

// These tests drive the static reward event on AdsSequence from two sides: four threads add and
// remove handlers while a fifth raises it, and then a single thread changes the handler list from
// inside a running handler. Constructing a World clears the event, which keeps subscribers of an
// earlier test out of the counts. The handlers only bump counters or record their order, so totals
// taken after the threads have joined tell whether a raise missed or lost a subscriber.
TEST(RewardEvent, ConcurrentSubscribersAreNeverLost) {
  World w;  // resets the class-wide event
  auto& event = AdsSequence::onRewardedVideoAdCompletedEvent;
  std::atomic<int> steady{0};
  const int t1 = event.Subscribe([&] { steady.fetch_add(1); });
  const int t2 = event.Subscribe([&] { steady.fetch_add(1); });

  constexpr int kThreads = 4, kPairs = 1000;
  std::atomic<bool> go{false}, done{false};
  std::atomic<int> churnCalls{0}, raises{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kPairs; ++i) {
        int token = event.Subscribe([&] { churnCalls.fetch_add(1); });
        event.Unsubscribe(token);
      }
    });
  std::thread raiser([&] {
    while (!go) std::this_thread::yield();
    while (!done) {
      event.Raise();
      raises.fetch_add(1);
    }
  });
  go = true;
  for (auto& t : threads) t.join();
  // The raiser stops after the churn threads have joined. If it was scheduled late, raises may
  // even be 0, and the checks below still hold.
  done = true;
  raiser.join();

  EXPECT_EQ(steady.load(), 2 * raises.load()) << "every raise reached both steady subscribers";
  EXPECT_EQ(event.count(), 2u) << "every churn subscription was removed, and no steady one";
  event.Raise();
  EXPECT_EQ(steady.load(), 2 * raises.load() + 2);
  event.Unsubscribe(t1);
  event.Unsubscribe(t2);
  EXPECT_EQ(event.count(), 0u);
  event.Raise();  // no subscribers: nothing happens
  event.Unsubscribe(t1);  // twice: nothing happens
}

TEST(RewardEvent, RaisedInSubscriptionOrderOverASnapshot) {
  World w;
  auto& event = AdsSequence::onRewardedVideoAdCompletedEvent;
  std::vector<int> calls;
  int late = 0;
  int second = 0;
  event.Subscribe([&] {
    calls.push_back(1);
    // Captured by reference because the token is assigned further down, once this handler already
    // exists.
    event.Unsubscribe(second);  // removing a later handler while raising
    event.Subscribe([&] { ++late; });
  });
  second = event.Subscribe([&] { calls.push_back(2); });
  AdsSequence::onRewardedVideoAdCompleted();
  EXPECT_EQ(calls, (std::vector<int>{1, 2})) << "this raise saw its snapshot";
  EXPECT_EQ(late, 0);
  World fresh;
  EXPECT_EQ(event.count(), 0u) << "a new world starts without subscribers";
}

}  // namespace
}  // namespace recess
