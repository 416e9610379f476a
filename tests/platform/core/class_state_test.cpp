// Class-wide slots, the asserts that catch misuse of the core, the name and tag indexes, and
// the scheduler's bookkeeping for destroyed owners.

#include <gtest/gtest.h>

#include "probe.h"

namespace recess::test {
namespace {

struct Slots {
  static inline ClassWide<Ref<Probe>> ins{};
  static inline ClassWide<int> count{7};
};

TEST(ClassWideSlot, PtrReadsTheInstanceOrNull) {
  World w;
  EXPECT_EQ(Slots::ins.ptr(), nullptr) << "an empty slot";
  auto& o = w.CreateObject("probe");
  auto* p = o.AddComponent<Probe>();
  Slots::ins = Ref<Probe>(p);
  EXPECT_EQ(Slots::ins.ptr(), p);
  EXPECT_EQ(Slots::ins->label, "p");
  w.Destroy(&o);
  w.Frame();
  EXPECT_EQ(Slots::ins.ptr(), nullptr) << "a slot whose object is gone";
}

TEST(ClassWideSlot, ResetWhenAWorldEndsAsWellAsWhenOneStarts) {
  {
    World w;
    Slots::count = 3;
    Slots::ins = Ref<Probe>(w.CreateObject("probe").AddComponent<Probe>());
  }
  // Without the reset at the end, reading the slot would look into the freed world.
  EXPECT_EQ(Slots::ins.ptr(), nullptr);
  EXPECT_EQ(Slots::count.get(), 7);
}

#if RECESS_ASSERTS_ON
using ClassWideSlotDeathTest = ::testing::Test;

TEST(ClassWideSlotDeathTest, ReachingThroughAnEmptySlotStopsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World w;
  EXPECT_DEATH((void)Slots::ins->label, "empty class-wide slot");
}

TEST(MisuseDeathTest, UnbalancedBatchAndParentCycleStopWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        World w;
        w.EndBatch();
      },
      "EndBatch without BeginBatch");
  EXPECT_DEATH(
      {
        World w;
        w.AbortBatch();
      },
      "AbortBatch without BeginBatch");
  EXPECT_DEATH(
      {
        World w;
        auto& a = w.CreateObject("a");
        auto& b = w.CreateObject("b", &a);
        a.SetParent(&b);
      },
      "would make a cycle");
  EXPECT_DEATH(
      {
        World w;
        auto& a = w.CreateObject("a");
        a.SetParent(&a);
      },
      "its own parent");
  EXPECT_DEATH(
      {
        World w;
        World other;
        auto& a = w.CreateObject("a");
        a.SetParent(&other.CreateObject("b"));
      },
      "belongs to another world");
  EXPECT_DEATH(
      {
        World w;
        World other;
        w.CreateObject("a", &other.CreateObject("b"));
      },
      "parent of another world");
  EXPECT_DEATH(
      {
        World w;
        Probe loose;
        loose.Invoke(1, [] {});
      },
      "once it is on an object");
  EXPECT_DEATH(
      {
        World w;
        w.scheduler().Invoke(1, ObjectId{}, nullptr, [] {});
      },
      "a delayed call without an owner");
  struct Ping {};
  EXPECT_DEATH(
      {
        World w;
        World other;
        auto* p = w.CreateObject("a").AddComponent<Probe>();
        (void)other.Subscribe<Ping>(*p, [](const Ping&) {});
      },
      "another world's events");
  EXPECT_DEATH(
      {
        World w;
        Probe loose;
        (void)w.Subscribe<Ping>(loose, [](const Ping&) {});
      },
      "before it was added to an object");
}
#else
TEST(Misuse, ReleaseBuildsKeepTheQuietFallback) {
  World w;
  w.EndBatch();
  auto& a = w.CreateObject("a");
  auto& b = w.CreateObject("b", &a);
  a.SetParent(&b);
  EXPECT_EQ(b.parent(), &a);
  EXPECT_EQ(a.parent(), nullptr);
  // Another world's object is never taken as a parent.
  World other;
  auto& c = other.CreateObject("c");
  c.SetParent(&a);
  EXPECT_EQ(c.parent(), nullptr);
  EXPECT_EQ(w.CreateObject("d", &c).parent(), nullptr);
  struct Ping {};
  Probe loose;
  loose.Invoke(0, [] { ADD_FAILURE() << "a call of nobody's ran"; });
  EXPECT_EQ(loose.StartRoutine(Routine{}), RoutineId{});
  w.Frame();
  EXPECT_FALSE(w.Subscribe<Ping>(loose, [](const Ping&) {})) << "a component on no object owns nothing";
  EXPECT_FALSE(other.Subscribe<Ping>(*b.AddComponent<Probe>(), [](const Ping&) {}));
}
#endif

TEST(Batch, AnAbortInsideAnOuterBatchClosesBothAndTheOuterEndIsExpected) {
  Journal j;  // outlives the world, whose end still reaches the probes
  World w;
  w.BeginBatch();
  w.BeginBatch();
  w.CreateObject("dropped").AddComponent<Probe>()->journal = &j;
  w.AbortBatch();
  w.EndBatch();  // the outer batch's own end: no assert, nothing left to wake
  EXPECT_FALSE(j.Has("p:awake"));
  w.BeginBatch();
  w.CreateObject("kept").AddComponent<Probe>()->journal = &j;
  EXPECT_FALSE(j.Has("p:awake"));
  w.EndBatch();
  EXPECT_TRUE(j.Has("p:awake")) << "a batch after the abort wakes its objects at its end";
}

// Each object keeps one place in the name index and another in the tag index; removing from
// one must move the other object's place of that index only.
TEST(Find, NameAndTagPlacesAreKeptApart) {
  World w;
  auto& a = w.CreateObject("n");
  auto& b = w.CreateObject("n");
  auto& c = w.CreateObject("k");
  auto& d = w.CreateObject("n");
  a.SetTag("T");
  b.SetTag("U");
  c.SetTag("T");
  d.SetTag("T");
  b.SetName("z");  // d takes b's place among the "n"s, while its place among the "T"s stays
  d.SetTag("V");
  EXPECT_EQ(w.FindAllWithTag("T"), (std::vector<SceneObject*>{&a, &c}));
  d.SetName("q");
  EXPECT_EQ(w.Find("n"), &a);
  EXPECT_EQ(w.Find("q"), &d);
  EXPECT_EQ(w.FindWithTag("V"), &d);
  EXPECT_EQ(w.FindWithTag("U"), &b);
  w.Destroy(&a);
  w.Frame();
  EXPECT_EQ(w.Find("n"), nullptr);
  EXPECT_EQ(w.FindAllWithTag("T"), (std::vector<SceneObject*>{&c}));
}

TEST(Invoke, DestroyedOwnersLeaveNoCancellationBehind) {
  World w;
  int calls = 0;
  for (int i = 0; i < 50; ++i) {
    auto& o = w.CreateObject("o");
    auto* p = o.AddComponent<Probe>();
    p->Invoke(0.1, [&] { ++calls; });
    if (i % 2) p->CancelInvoke();
    w.Destroy(&o);
  }
  auto* live = w.CreateObject("live").AddComponent<Probe>();
  live->Invoke(0.1, [&] { calls += 100; });
  live->CancelInvoke();
  w.Frame();
  EXPECT_EQ(w.scheduler().cancelledTagCount(), 1u) << "only the live owner's cancellation is kept";
  w.RunFrames(20);
  EXPECT_EQ(calls, 0) << "calls of destroyed owners and cancelled calls never run";
}

}  // namespace
}  // namespace recess::test
