// Overlapping-pair detection for many moving spheres: our sort-and-sweep beside Bullet's
// dynamic-tree broad phase (btDbvtBroadphase) at its default and at its faster deferred
// setting, all followed by the same exact sphere test, all fed the same precomputed positions
// step by step, and all finding the same pairs at every step.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/random.h"
#include "platform/core/world.h"
#include "platform/physics/broadphase.h"
#include "platform/physics/physics.h"

#ifdef RECESS_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace recess {
namespace {

constexpr int kSteps = 64;          // recorded steps, played forward then backward
constexpr float kDt = 0.02f;
constexpr float kDensity = 0.125f;  // spheres per cubic unit; about one neighbour each

/// Seeded spheres bouncing inside a cube; positions recorded for every step.
struct Scene {
  std::vector<float> radii;
  std::vector<std::vector<Vec3>> steps;

  explicit Scene(size_t n) {
    // The seed depends only on n, so a given size replays the same scene in each run.
    Random rng(12345 + n);
    // The volume grows with n to hold the density: 1000 spheres need 8000 cubic units, a side of
    // 20.
    float side = std::cbrt(float(n) / kDensity);
    std::vector<Vec3> pos(n), vel(n);
    radii.resize(n);
    for (size_t i = 0; i < n; ++i) {
      radii[i] = rng.Range(0.4f, 0.8f);
      pos[i] = {rng.Range(0.f, side), rng.Range(0.f, side), rng.Range(0.f, side)};
      vel[i] = {rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f), rng.Range(-2.f, 2.f)};
    }
    for (int s = 0; s < kSteps; ++s) {
      // Recorded before the move, so step 0 holds the starting positions.
      steps.push_back(pos);
      for (size_t i = 0; i < n; ++i) {
        Vec3& p = pos[i];
        Vec3& v = vel[i];
        p += v * kDt;
        float* pc[3] = {&p.x, &p.y, &p.z};
        float* vc[3] = {&v.x, &v.y, &v.z};
        // A velocity flips only while the centre is outside and still heading out. Without the
        // second test, a sphere not yet back inside would flip again on the next step and stick at
        // the wall. Centres are not clamped, so they can overshoot slightly, by at most 2 * 0.02 =
        // 0.04 units.
        for (int k = 0; k < 3; ++k)
          if ((*pc[k] < 0 && *vc[k] < 0) || (*pc[k] > side && *vc[k] > 0)) *vc[k] = -*vc[k];
      }
    }
  }
  /// Ping-pong through the recording so motion stays continuous.
  const std::vector<Vec3>& At(int64_t iteration) const {
    // The period is 126, so neither end is played twice in a row: 63 gives step 63, 64 gives 62,
    // 125 gives 1 and 126 gives 0 again.
    int64_t k = iteration % (2 * kSteps - 2);
    return steps[size_t(k < kSteps ? k : 2 * kSteps - 2 - k)];
  }
};

struct Ours {
  SweepAndPrune sap;
  std::vector<IndexPair> pairs;
  void Step(const Scene& s, const std::vector<Vec3>& pos) { sap.FindSpherePairs(pos, s.radii, pairs); }
};

#ifdef RECESS_HAVE_BULLET
struct Theirs {
  // Declared before the dispatcher, which is built from its address; members are constructed in
  // this order and destroyed in reverse.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  std::vector<btBroadphaseProxy*> proxies;
  std::vector<IndexPair> pairs;

  /// `deferred`: the tree is rebuilt lazily and pairs are found in one pass per step
  /// (btDbvtBroadphase::m_deferedcollide), Bullet's faster setting for many moving proxies.
  Theirs(const Scene& s, bool deferred) {
    broadphase.m_deferedcollide = deferred;
    const auto& pos = s.steps[0];
    for (size_t i = 0; i < pos.size(); ++i) {
      btVector3 lo, hi;
      Bounds(pos[i], s.radii[i], lo, hi);
      proxies.push_back(broadphase.createProxy(lo, hi, SPHERE_SHAPE_PROXYTYPE, reinterpret_cast<void*>(i + 1), 1, -1,
                                               &dispatcher));
    }
  }
  ~Theirs() {
    for (auto* p : proxies) broadphase.destroyProxy(p, &dispatcher);
  }
  static void Bounds(Vec3 c, float r, btVector3& lo, btVector3& hi) {
    lo = btVector3(c.x - r, c.y - r, c.z - r);
    hi = btVector3(c.x + r, c.y + r, c.z + r);
  }
  void Step(const Scene& s, const std::vector<Vec3>& pos) {
    for (size_t i = 0; i < pos.size(); ++i) {
      btVector3 lo, hi;
      Bounds(pos[i], s.radii[i], lo, hi);
      broadphase.setAabb(proxies[i], lo, hi, &dispatcher);
    }
    broadphase.calculateOverlappingPairs(&dispatcher);
    pairs.clear();
    btBroadphasePairArray& arr = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int k = 0; k < arr.size(); ++k) {
      auto a = uint32_t(reinterpret_cast<size_t>(arr[k].m_pProxy0->m_clientObject) - 1);
      auto b = uint32_t(reinterpret_cast<size_t>(arr[k].m_pProxy1->m_clientObject) - 1);
      if (!SpheresOverlap(pos[a], s.radii[a], pos[b], s.radii[b])) continue;
      pairs.push_back(a < b ? IndexPair{a, b} : IndexPair{b, a});
    }
  }
};
#endif

// The two searches may list pairs in different orders, so sets are compared sorted. Taking the
// vector by value leaves the caller's order alone.
std::vector<IndexPair> Sorted(std::vector<IndexPair> v) {
  std::sort(v.begin(), v.end());
  return v;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Sorted pair sets, compared outside the timed part of every step.
void SamePairs(const std::vector<IndexPair>& ours, const std::vector<IndexPair>& theirs, const char* who, int64_t step) {
  if (Sorted(ours) == Sorted(theirs)) return;
  std::fprintf(stderr, "pair sets differ at step %lld: ours %zu, %s %zu\n", static_cast<long long>(step), ours.size(),
               who, theirs.size());
  std::abort();
}

void BM_SpherePairs(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  Scene scene(n);
  Ours ours;
#ifdef RECESS_HAVE_BULLET
  Theirs plain(scene, false), deferred(scene, true);
#else
  state.SetLabel("no Bullet beside it: built without libbullet-dev (scripts/bench installs it)");
#endif
  double oursTime = 0, plainTime = 0, deferredTime = 0;
  size_t pairCount = 0;
  int64_t it = 0;
  auto timed = [](auto&& step) {
    auto t0 = std::chrono::steady_clock::now();
    step();
    return Seconds(std::chrono::steady_clock::now() - t0);
  };
  for (auto _ : state) {
    const auto& pos = scene.At(it);
    oursTime += timed([&] { ours.Step(scene, pos); });
    benchmark::DoNotOptimize(ours.pairs.data());
    pairCount += ours.pairs.size();
#ifdef RECESS_HAVE_BULLET
    plainTime += timed([&] { plain.Step(scene, pos); });
    deferredTime += timed([&] { deferred.Step(scene, pos); });
    state.PauseTiming();
    SamePairs(ours.pairs, plain.pairs, "Bullet", it);
    SamePairs(ours.pairs, deferred.pairs, "Bullet deferred", it);
    state.ResumeTiming();
#endif
    ++it;
  }
  double iters = double(state.iterations());
  state.counters["ours_us"] = 1e6 * oursTime / iters;
  state.counters["pairs"] = double(pairCount) / iters;
#ifdef RECESS_HAVE_BULLET
  state.counters["bullet_us"] = 1e6 * plainTime / iters;
  state.counters["bullet_deferred_us"] = 1e6 * deferredTime / iters;
  // Beside Bullet's faster setting.
  const double best = std::min(plainTime, deferredTime);
  state.counters["bullet_best_us"] = 1e6 * best / iters;
  state.counters["ratio"] = best > 0 ? oursTime / best : 0;
#endif
}
BENCHMARK(BM_SpherePairs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The whole step through the frame loop: bodies integrated, shapes rebuilt, pairs found and
// trigger events delivered, for n slowly drifting trigger spheres at the density above.
void BM_WorldStep(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  World world;
  Random rng(99);
  float side = std::cbrt(float(n) / kDensity);
  for (size_t i = 0; i < n; ++i) {
    SceneObject& o = world.CreateObject("s");
    o.SetPosition({rng.Range(0.f, side), rng.Range(0.f, side), rng.Range(0.f, side)});
    auto* c = o.AddComponent<SphereCollider>();
    c->radius = rng.Range(0.4f, 0.8f);
    c->isTrigger = true;
    auto* rb = o.AddComponent<Rigidbody>();
    rb->useGravity = false;
    // No walls hold these spheres, so low speeds keep the density near its starting value: one
    // second moves a sphere at most 0.05 units along an axis.
    rb->velocity = {rng.Range(-0.05f, 0.05f), rng.Range(-0.05f, 0.05f), rng.Range(-0.05f, 0.05f)};
  }
  PhysicsWorld& physics = PhysicsWorld::Of(world);
  // Runs untimed so that setup is done and the overlap count comes from a world already running.
  world.RunFrames(10);
  state.counters["overlaps"] = double(physics.overlapCount());
  uint64_t steps0 = physics.stepCount();
  for (auto _ : state) world.Frame();
  // Physics steps are counted apart from frames: 500 steps in 1000 frames would give 0.5. Use it
  // to read the frame time as a cost per step.
  state.counters["steps_per_frame"] = double(physics.stepCount() - steps0) / double(state.iterations());
}
BENCHMARK(BM_WorldStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
