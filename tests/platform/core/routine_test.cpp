/*
 * Drives routines and delayed calls frame by frame and checks on which frame each step runs. The
 * components append the world's frame count to a vector as their steps run; a test starts a
 * routine, advances the World by a known number of frames and compares the vector with exact frame
 * numbers. StartRoutine runs the first step at once, on the current frame, and later steps run
 * inside the world's frames. The expected numbers rest on 60 frames per second of unscaled time:
 * 0.5 s at scale 1 is 30 frames.
 */
#include <gtest/gtest.h>

#include "tests/support/param_name.h"
#include "probe.h"

namespace recess::test {
namespace {

// Records the frame at which each step of its routine ran.
class Timeline : public ComponentOf<Timeline> {
 public:
  static constexpr std::string_view kTypeName = "Timeline";
  // Routines on the same component share this vector, so marks from concurrent ones appear in the
  // order their steps ran.
  std::vector<uint64_t> marks;
  bool flag = false;

  uint64_t Now() { return world().time().frameCount(); }

  Routine WaitSeconds(double s) {
    marks.push_back(Now());
    co_await Wait(s);
    marks.push_back(Now());
  }
  Routine Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      marks.push_back(Now());
    }
  }
  Routine UntilFlag() {
    // The predicate reads the member through this each time it is checked, so a test ends the wait
    // by setting flag between two frames.
    co_await Until([this] { return flag; });
    marks.push_back(Now());
  }
  Routine Inner() {
    co_await Wait(0.5);
    marks.push_back(Now());
  }
  Routine Outer() {
    co_await Inner();
    marks.push_back(Now());
    co_await Inner();
    marks.push_back(Now());
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame();
      marks.push_back(Now());
    }
  }
  Routine StopsItself() {
    co_await NextFrame();
    StopAllRoutines();
    marks.push_back(Now());  // the current step still finishes
    co_await NextFrame();
    // No test here runs this routine for 999 frames, so the value would stand out if the second
    // wait ever resumed.
    marks.push_back(999);
  }
};

struct WaitCase {
  float timeScale;
  double seconds;
  int framesUntilResume;  // -1: never within the budget
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.seconds << " s at scale " << c.timeScale; }

class WaitUnderTimeScale : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitUnderTimeScale, ResumesAfterScaledTime) {
  const WaitCase& c = GetParam();
  World w;
  w.time().SetTimeScale(c.timeScale);
  auto* t = w.CreateObject("t").AddComponent<Timeline>();
  t->StartRoutine(t->WaitSeconds(c.seconds));
  ASSERT_EQ(t->marks.size(), 1u) << "runs synchronously to its first wait";
  // Five spare frames let a slightly late resume show up as a wrong distance instead of a missing
  // mark. The never case runs all 20000 frames, well past the longest finite wait of 6667.
  int budget = c.framesUntilResume < 0 ? 20000 : c.framesUntilResume + 5;
  for (int i = 0; i < budget && t->marks.size() < 2; ++i) w.Frame();
  if (c.framesUntilResume < 0) {
    EXPECT_EQ(t->marks.size(), 1u);
  } else {
    ASSERT_EQ(t->marks.size(), 2u);
    EXPECT_EQ(static_cast<int>(t->marks[1] - t->marks[0]), c.framesUntilResume);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, WaitUnderTimeScale,
                         testing::Values(WaitCase{1.0f, 0.5, 30}, WaitCase{1.0f, 1.5, 90}, WaitCase{1.0f, 0.0, 1},
                                         WaitCase{1.0f, 0.1, 6},
                                         // 1 s at 0.009 takes 111.1 s of frames: 6667 frames.
                                         WaitCase{0.009f, 1.0, 6667},
                                         // 0.1 s at 0.002 takes 50 s: 3000 frames.
                                         WaitCase{0.002f, 0.1, 3000}, WaitCase{0.0f, 0.001, -1}),
                         [](const auto& info) {
                           return test_names::NumberName(info.param.seconds) + "s_at_" +
                                  test_names::NumberName(info.param.timeScale);
                         });

TEST(Routine, NextFrameUntilAndNesting) {
  World w;
  auto* t = w.CreateObject("t").AddComponent<Timeline>();
  t->StartRoutine(t->Frames(3));
  w.RunFrames(4);
  // Started on frame 0, the three steps land on frames 1 to 3; the fourth frame shows that nothing
  // runs after the loop ends.
  EXPECT_EQ(t->marks, (std::vector<uint64_t>{1, 2, 3}));

  t->marks.clear();
  t->StartRoutine(t->UntilFlag());
  w.RunFrames(5);
  EXPECT_TRUE(t->marks.empty());
  t->flag = true;
  w.Frame();
  EXPECT_EQ(t->marks, (std::vector<uint64_t>{w.time().frameCount()}));

  t->marks.clear();
  // Ten frames have run by now (4 + 5 + 1), so the expected marks are 40, 40, 70 and 70.
  uint64_t start = w.time().frameCount();
  t->StartRoutine(t->Outer());
  w.RunFrames(70);
  // Inner ends after 30 frames and the outer step continues in the same pass.
  EXPECT_EQ(t->marks, (std::vector<uint64_t>{start + 30, start + 30, start + 60, start + 60}));
}

TEST(Routine, SeveralRunAtOnce) {
  World w;
  auto* t = w.CreateObject("t").AddComponent<Timeline>();
  t->StartRoutine(t->WaitSeconds(0.5));
  t->StartRoutine(t->WaitSeconds(0.25));
  w.RunFrames(40);
  // Both first steps mark frame 0. The 0.25 s wait then ends on frame 15, ahead of the 0.5 s wait
  // that was started before it.
  EXPECT_EQ(t->marks, (std::vector<uint64_t>{0, 0, 15, 30}));
}

TEST(Routine, StoppedByDeactivationAndDestructionNotByDisabling) {
  World w;
  auto& o = w.CreateObject("t");
  auto* t = o.AddComponent<Timeline>();

  t->StartRoutine(t->Forever());
  w.Frame();
  t->SetEnabled(false);
  w.Frame();
  EXPECT_EQ(t->marks.size(), 2u) << "a disabled component's routine goes on";
  t->SetEnabled(true);

  o.SetActive(false);
  w.RunFrames(3);
  o.SetActive(true);
  w.RunFrames(3);
  EXPECT_EQ(t->marks.size(), 2u) << "switching the object off ends its routines for good";

  auto* u = w.CreateObject("u").AddComponent<Timeline>();
  u->StartRoutine(u->Forever());
  w.Destroy(&u->gameObject());
  w.RunFrames(3);  // would touch freed memory if the routine survived
  // The count covers the whole world, so it also shows that the routine ended by SetActive(false)
  // is gone.
  EXPECT_EQ(w.scheduler().LiveCount(), 0u);
}

TEST(Routine, CannotStartOnInactiveObject) {
  World w;
  auto& o = w.CreateObject("t");
  auto* t = o.AddComponent<Timeline>();
  o.SetActive(false);
  t->StartRoutine(t->WaitSeconds(0.1));
  // WaitSeconds marks before its first wait, so an empty vector means not even the first step ran.
  // Calling the method only creates the routine; its body runs through StartRoutine.
  EXPECT_TRUE(t->marks.empty());
  EXPECT_EQ(w.scheduler().LiveCount(), 0u);
}

TEST(Routine, StoppingItselfFinishesTheCurrentStepOnly) {
  World w;
  auto* t = w.CreateObject("t").AddComponent<Timeline>();
  t->StartRoutine(t->StopsItself());
  w.RunFrames(5);
  EXPECT_EQ(t->marks, (std::vector<uint64_t>{1}));
  EXPECT_EQ(w.scheduler().LiveCount(), 0u);
}

class Chain : public ComponentOf<Chain> {
 public:
  static constexpr std::string_view kTypeName = "Chain";
  std::vector<uint64_t> starts;
  Routine Step(int left) {
    starts.push_back(world().time().frameCount());
    co_await Wait(0);
    // The new routine runs to its own first wait right here, so its mark carries this frame's
    // number. Wait(0) still costs one frame, which spaces the chain out: Step(3) marks frame 0,
    // Step(2) frame 1, down to Step(0) on frame 3.
    if (left > 0) StartRoutine(Step(left - 1));
  }
};

TEST(Routine, StartedDuringAPassRunsNextStepInALaterPass) {
  World w;
  auto* c = w.CreateObject("c").AddComponent<Chain>();
  c->StartRoutine(c->Step(3));
  w.RunFrames(10);
  EXPECT_EQ(c->starts, (std::vector<uint64_t>{0, 1, 2, 3})) << "one step per pass, never two";
}

TEST(Invoke, RunsOnceAfterDelayUnlessDestroyed) {
  World w;
  auto& o = w.CreateObject("a");
  auto* p = o.AddComponent<Timeline>();
  int calls = 0;
  p->Invoke(0.5, [&] { ++calls; });
  // One frame short of the 30 that 0.5 s takes, so an early call would be caught.
  w.RunFrames(29);
  EXPECT_EQ(calls, 0);
  w.Frame();
  EXPECT_EQ(calls, 1);
  w.RunFrames(60);
  EXPECT_EQ(calls, 1);

  o.SetActive(false);
  p->Invoke(0.1, [&] { ++calls; });
  w.RunFrames(10);
  EXPECT_EQ(calls, 2) << "delayed calls are not tied to the object being shown";

  p->Invoke(0.1, [&] { ++calls; });
  w.Destroy(&o);
  w.RunFrames(10);
  EXPECT_EQ(calls, 2);

  auto* q = w.CreateObject("b").AddComponent<Timeline>();
  q->Invoke(0.1, [&] { ++calls; });
  q->CancelInvoke();
  q->Invoke(0.2, [&] { calls += 10; });
  w.RunFrames(20);
  // 2 from before plus 10 from the surviving call. A cancel that dropped nothing would give 13,
  // and one that also blocked later calls would give 2.
  EXPECT_EQ(calls, 12) << "cancel drops only the calls queued before it";
}

}  // namespace
}  // namespace recess::test
