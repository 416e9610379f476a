// `--frame-stats` on frames run by hand: the main thread's own CPU time per frame, and what
// happened in the frame that cost the most of it.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "app/frame_stats.h"
#include "platform/core/world.h"

namespace recess {
namespace {

// Burns about `ms` of this thread's CPU time.
void Burn(double ms) {
  timespec t0{}, t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  volatile double x = 0;
  do {
    for (int i = 0; i < 1000; ++i) x = x + 1.0;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  } while (double(t.tv_sec - t0.tv_sec) * 1e3 + double(t.tv_nsec - t0.tv_nsec) * 1e-6 < ms);
}

// The main thread's time is what it spends itself: a frame that sleeps costs the wall clock,
// not CPU, and the frame that burned the most CPU is named with what happened in it.
TEST(FrameStats, TheMainThreadsCpuPerFrameAndWhatTheCostliestFrameDid) {
  // A busy machine may take the core away during a frame, which sets that frame apart; a few
  // tries find a run that kept it.
  for (int attempt = 0; attempt < 20; ++attempt) {
    World w;
    w.log().SetEcho(false);
    FrameStats stats(w);
    auto frame = [&](auto&& work) {
      stats.BeginFrame();
      work();
      w.Frame();
      stats.EndFrame();
    };
    frame([] {});
    frame([&] {
      Burn(1);
      w.Emit({EventKind::StoreWrite, "currency.json", 0});
    });
    frame([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
    const FrameStats::Summary s = stats.Summarise();
    EXPECT_EQ(s.frames, 3u);
    EXPECT_GE(s.logicMax, 19.0) << "the wall clock sees the sleep";
    EXPECT_EQ(s.slowestFrame, 3u);
    if (s.switchedFrames > 0) continue;
    EXPECT_GE(s.cpuMax, 0.9);
    EXPECT_LT(s.cpuMax, 15.0) << "the sleep is no CPU";
    EXPECT_EQ(s.cpuSlowestFrame, 2u);
    EXPECT_EQ(s.cpuSlowestWhat, "save of currency.json");
    return;
  }
  GTEST_SKIP() << "the core was taken away in every try";
}

}  // namespace
}  // namespace recess
