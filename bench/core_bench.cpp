// Engine-core costs: a frame of many per-frame components beside a plain loop doing the same
// work, tag search against world size, and timed routines waiting on timers.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/core/world.h"

namespace recess {
namespace {

// The same small fixed work for both sides: integrate a position.
struct Body {
  Vec3 p{0, 0, 0}, v{1, 0.5f, 0.25f};
  void Step(float dt) {
    v = v * 0.999f + Vec3{0, -9.81f, 0} * dt;
    p += v * dt;
  }
};

class Mover : public ComponentOf<Mover> {
 public:
  static constexpr std::string_view kTypeName = "Mover";
  Body body;
  void Update() override { body.Step(1.0f / 60.0f); }
};

void BM_FrameWithPerFrameComponents(benchmark::State& state) {
  World w;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) w.CreateObject("o").AddComponent<Mover>();
  w.Frame();
  for (auto _ : state) w.Frame();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithPerFrameComponents)->Arg(10000);

void BM_PlainLoopSameWork(benchmark::State& state) {
  std::vector<Body> bodies(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    for (auto& b : bodies) b.Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(bodies.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainLoopSameWork)->Arg(10000);

void BM_TagSearch(benchmark::State& state) {
  World w;
  const int total = static_cast<int>(state.range(0));
  for (int i = 0; i < total; ++i) {
    auto& o = w.CreateObject("o");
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
  for (int i = 0; i < n; ++i) s->StartRoutine(s->Sleep(1e9));
  for (auto _ : state) w.Frame();
}
BENCHMARK(BM_FrameWithWaitingRoutines)->Arg(0)->Arg(10000);

class Ticker : public ComponentOf<Ticker> {
 public:
  static constexpr std::string_view kTypeName = "Ticker";
  Routine Tick() {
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
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResumeDueRoutine);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
