// Handles, batches, the scheduler's owners and the event hub used against their rules: builds
// with checks stop with a message that names the rule; the others refuse quietly, and never
// act on something the caller did not name.

#include <gtest/gtest.h>

#include <functional>

#include "probe.h"

namespace recess::test {
namespace {

struct Ping {
  int n = 0;
};

/// Sleeps for a second of game time, then notes that it woke.
class Sleeper : public ComponentOf<Sleeper> {
 public:
  static constexpr std::string_view kTypeName = "Sleeper";
  bool woke = false;
  Routine Nap() {
    co_await Wait(1);
    woke = true;
  }
};

/// Cleans up carelessly: starts a routine, or delays a call, from its own OnDestroy.
class LateStarter : public ComponentOf<LateStarter> {
 public:
  static constexpr std::string_view kTypeName = "LateStarter";
  bool delayCall = false;
  bool* ran = nullptr;  ///< outlives the component, which goes with its object
  void OnDestroy() override {
    if (delayCall) Invoke(0, [r = ran] { *r = true; });
    else StartRoutine(Goodbye());
  }
  Routine Goodbye() {
    *ran = true;
    co_return;
  }
};

/// An object of each of two worlds in the same slot with the same generation: the first
/// object either world makes.
struct TwoWorlds {
  World mine, theirs;
  SceneObject& kept = mine.CreateObject("kept");
  SceneObject& foreign = theirs.CreateObject("foreign");
};

TEST(CoreMisuse, EndingNoSubscriptionIsNoMisuse) {
  // What Subscribe gives for an owner already gone names none: ending it is fine in any world.
  World w;
  int heard = 0;
  (void)w.Subscribe<Ping>([&](const Ping&) { ++heard; });
  EXPECT_FALSE(w.Unsubscribe(Subscription{}));
  w.Emit(Ping{});
  EXPECT_EQ(heard, 1);
}

TEST(CoreMisuse, AComponentStopsItsOwnRoutineAndAFinishedOneQuietly) {
  World w;
  auto* a = w.CreateObject("a").AddComponent<Sleeper>();
  const RoutineId id = a->StartRoutine(a->Nap());
  a->StopRoutine(id);
  w.RunSeconds(1.1);
  EXPECT_FALSE(a->woke) << "stopped by the component that started it";
  const RoutineId done = a->StartRoutine(a->Nap());
  w.RunSeconds(1.1);
  ASSERT_TRUE(a->woke);
  auto* b = w.CreateObject("b").AddComponent<Sleeper>();
  b->StopRoutine(done);  // over already: nobody's, so nothing to refuse
  b->StartRoutine(b->Nap());
  a->StopRoutine(done);
  w.RunSeconds(1.1);
  EXPECT_TRUE(b->woke) << "a finished routine's id stops nothing that came after it";
}

#if RECESS_ASSERTS_ON
struct Misuse {
  const char* what;
  std::function<void()> act;
  const char* message;
};

const Misuse kMisuses[] = {
    {"an empty handle reached through",
     [] {
       Ref<SceneObject> r;
       (void)r->name();
     },
     "reached through an empty handle"},
    {"a handle whose object is gone reached through",
     [] {
       World w;
       Ref<SceneObject> r(&w.CreateObject("a"));
       w.Destroy(r.get());
       w.Frame();
       (void)(*r).name();
     },
     "one whose object is gone"},
    {"another world's object destroyed",
     [] {
       TwoWorlds t;
       t.mine.Destroy(&t.foreign);
     },
     "Destroy: the object belongs to another world"},
    {"a frame run with a batch open",
     [] {
       World w;
       w.BeginBatch();
       w.Frame();
     },
     "a frame run inside a batch"},
    {"a routine started as its object is destroyed",
     [] {
       World w;
       auto& o = w.CreateObject("a");
       bool ran = false;
       o.AddComponent<LateStarter>()->ran = &ran;
       w.Destroy(&o);
       w.Frame();
     },
     "StartRoutine: the component's object is destroyed"},
    {"a call delayed as its object is destroyed",
     [] {
       World w;
       auto& o = w.CreateObject("a");
       bool ran = false;
       auto* late = o.AddComponent<LateStarter>();
       late->delayCall = true;
       late->ran = &ran;
       w.Destroy(&o);
       w.Frame();
     },
     "Invoke: the component's object is destroyed"},
    {"another component's routine stopped",
     [] {
       World w;
       auto* a = w.CreateObject("a").AddComponent<Sleeper>();
       auto* b = w.CreateObject("b").AddComponent<Sleeper>();
       b->StopRoutine(a->StartRoutine(a->Nap()));
     },
     "StopRoutine: the routine was started by another component"},
    {"another world's subscription ended",
     [] {
       World a, b;
       const Subscription theirs = a.Subscribe<Ping>([](const Ping&) {});
       (void)b.Subscribe<Ping>([](const Ping&) {});
       b.Unsubscribe(theirs);
     },
     "Unsubscribe: the subscription was made by another world"},
};

TEST(CoreMisuseDeathTest, EachMisuseStopsWithItsMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Misuse& m : kMisuses) EXPECT_DEATH(m.act(), m.message) << m.what;
}
#else
TEST(CoreMisuse, AnotherWorldsSubscriptionEndsNothingHere) {
  World a, b;
  int heardInB = 0;
  const Subscription theirs = a.Subscribe<Ping>([](const Ping&) {});
  const Subscription ours = b.Subscribe<Ping>([&](const Ping&) { ++heardInB; });
  ASSERT_NE(theirs, ours) << "the two name different subscriptions even where their numbers agree";
  EXPECT_FALSE(b.Unsubscribe(theirs));
  b.Emit(Ping{});
  EXPECT_EQ(heardInB, 1) << "b's own subscription, which shares its number with a's, still hears";
  EXPECT_EQ(b.subscriptionCount(), 1u);
  EXPECT_TRUE(a.Unsubscribe(theirs)) << "its own world still ends it";
}

TEST(CoreMisuse, AnotherWorldsObjectIsNeverDestroyedHereNorTakenForOneOfOurs) {
  TwoWorlds t;
  ASSERT_EQ(t.kept.id(), t.foreign.id()) << "the fixture needs two objects with one id";
  t.mine.Destroy(&t.foreign);
  t.mine.Destroy(&t.foreign, 0.5);
  t.mine.RunFrames(60);
  t.theirs.RunFrames(60);
  EXPECT_EQ(t.mine.Find("kept"), &t.kept);
  EXPECT_EQ(t.theirs.Find("foreign"), &t.foreign);
}

TEST(CoreMisuse, AnotherComponentsRoutineRunsOn) {
  World w;
  auto* a = w.CreateObject("a").AddComponent<Sleeper>();
  auto* b = w.CreateObject("b").AddComponent<Sleeper>();
  const RoutineId id = a->StartRoutine(a->Nap());
  b->StopRoutine(id);
  w.RunSeconds(1.1);
  EXPECT_TRUE(a->woke);
}

TEST(CoreMisuse, WhatADestroyedObjectStartsNeverRuns) {
  for (const bool delayCall : {false, true}) {
    World w;
    bool ran = false;
    auto& o = w.CreateObject("a");
    auto* late = o.AddComponent<LateStarter>();
    late->delayCall = delayCall;
    late->ran = &ran;
    w.Destroy(&o);
    w.RunFrames(3);
    EXPECT_FALSE(ran) << (delayCall ? "a delayed call" : "a routine");
  }
}
#endif

}  // namespace
}  // namespace recess::test
