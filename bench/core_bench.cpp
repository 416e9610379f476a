// Engine-core costs: a frame of many per-frame components beside a plain loop doing the same
// work, tag search against world size, and timed routines waiting on timers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/world.h"

namespace recess {
namespace {

// The same small fixed work for both sides: integrate a position.
struct Body {
  Vec3 p{0, 0, 0}, v{1, 0.5f, 0.25f};
  // Velocity is updated first and the position uses the new value. At dt 1/60 the first step takes
  // v.y from 0.5 to 0.4995 - 0.1635 = 0.336, so p.y rises by 0.0056.
  void Step(float dt) {
    v = v * 0.999f + Vec3{0, -9.81f, 0} * dt;
    p += v * dt;
  }
};

class Mover : public ComponentOf<Mover> {
 public:
  static constexpr std::string_view kTypeName = "Mover";
  Body body;
  // A constant step instead of the world's frame time keeps the arithmetic identical to the plain
  // loop's.
  void Update() override { body.Step(1.0f / 60.0f); }
};

void BM_FrameWithPerFrameComponents(benchmark::State& state) {
  World w;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) w.CreateObject("o").AddComponent<Mover>();
  // One untimed frame keeps first-frame work out of the measurement.
  w.Frame();
  for (auto _ : state) w.Frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithPerFrameComponents)->Arg(10000);

// The baseline: the same bodies side by side in one vector, with no world around them.
void BM_PlainLoopSameWork(benchmark::State& state) {
  std::vector<Body> bodies(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (auto& b : bodies) b.Step(1.0f / 60.0f);
    // Nothing reads the bodies afterwards, so these two calls keep the compiler from dropping the
    // writes.
    benchmark::DoNotOptimize(bodies.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainLoopSameWork)->Arg(10000);

// Both sides in one run, reported as counters, so the ratio is read off one line. Each side is
// timed warm and apart: a batch of frames, then a batch of plain loops, so neither pays for the
// other having just pushed its data out of the cache; the figure of a side is the median of
// its batches.
void BM_FrameCostRatio(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World w;
  for (int i = 0; i < n; ++i) w.CreateObject("o").AddComponent<Mover>();
  w.Frame();
  std::vector<Body> bodies(static_cast<size_t>(n));
  using Clock = std::chrono::steady_clock;
  constexpr int kBatch = 8;
  auto batch = [](auto&& once) {
    once();  // warms the side up after the other one ran
    auto t0 = Clock::now();
    for (int i = 0; i < kBatch; ++i) once();
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kBatch;
  };
  std::vector<double> frames, loops;
  for (auto _ : state) {
    frames.push_back(batch([&] { w.Frame(); }));
    loops.push_back(batch([&] {
      for (auto& b : bodies) b.Step(1.0f / 60.0f);
      benchmark::DoNotOptimize(bodies.data());
      benchmark::ClobberMemory();
    }));
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const double frameNs = median(frames), loopNs = median(loops);
  state.counters["world_frame_us"] = frameNs / 1000;
  state.counters["plain_loop_us"] = loopNs / 1000;
  state.counters["ratio"] = loopNs > 0 ? frameNs / loopNs : 0;
}
BENCHMARK(BM_FrameCostRatio)->Arg(10000)->Arg(100000);

void BM_TagSearch(benchmark::State& state) {
  World w;
  const int total = static_cast<int>(state.range(0));
  for (int i = 0; i < total; ++i) {
    auto& o = w.CreateObject("o");
    // Tags 100 objects at either size: every 10th of 1000, every 1000th of 100000. Equal result
    // counts leave world size as the difference. A total below 100 would make the divisor zero.
    if (i % (total / 100) == 0) o.SetTag("Enemy");
  }
  for (auto _ : state) {
    auto found = w.FindAllWithTag("Enemy");
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_TagSearch)->Arg(1000)->Arg(100000);

class Sleeper : public ComponentOf<Sleeper> {
 public:
  static constexpr std::string_view kTypeName = "Sleeper";
  Routine Sleep(double s) { co_await Wait(s); }
};

void BM_FrameWithWaitingRoutines(benchmark::State& state) {
  World w;
  auto* s = w.CreateObject("s").AddComponent<Sleeper>();
  const int n = static_cast<int>(state.range(0));
  // The wait is far longer than the run, so no timer comes due. The run with 0 routines gives the
  // bare frame cost to subtract.
  for (int i = 0; i < n; ++i) s->StartRoutine(s->Sleep(1e9));
  for (auto _ : state) w.Frame();
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(0)->Arg(10000);

class Ticker : public ComponentOf<Ticker> {
 public:
  static constexpr std::string_view kTypeName = "Ticker";
  Routine Tick() {
    // Never finishes, so the number of routines resumed stays the same in every frame.
    for (;;) co_await NextFrame();
  }
};

// Cost of resuming due routines: each frame resumes every one of them once.
void BM_ResumeDueRoutine(benchmark::State& state) {
  World w;
  auto* t = w.CreateObject("t").AddComponent<Ticker>();
  const int n = 10000;
  for (int i = 0; i < n; ++i) t->StartRoutine(t->Tick());
  World empty;
  for (auto _ : state) w.Frame();
  // Items are single resumes, so the reported rate is per routine, not per frame.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResumeDueRoutine);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
