// World objects: a spawn run placing 1,000 enemies in a small and in a huge scene (the tag
// search after every placement must not grow with the scene), and one frame of the yard
// with 200 live enemies chasing and hitting the player (AI, melee, health and the death
// handler, physics steps with the spawner's sphere).

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/packages/ai.h"
#include "platform/packages/melee.h"
#include "platform/packages/minimap.h"
#include "platform/physics/physics.h"
#include "world/death_handler.h"
#include "world/spawn_system.h"

namespace recess {
namespace {

SceneObject& EnemyTemplate(World& w, float sight) {
  SceneObject& t = w.CreateTemplate("bully");
  t.SetTag("Enemy");
  auto* body = t.AddComponent<DeathHandler>();
  body->maxHealth = 30;
  body->currentHealth = 30;
  t.AddComponent<MeleeInput>();
  auto* melee = t.AddComponent<MeleeManager>();
  melee->damage = 1;
  melee->attackCooldown = 1.5f;
  auto* ai = t.AddComponent<AIController>();
  ai->sightRange = sight;
  t.AddComponent<NavAgent>()->height = 1.8f;
  auto* capsule = t.AddComponent<CharacterCollider>();
  capsule->center = {0, 0.9f, 0};
  t.AddComponent<MapMarker>();
  return t;
}

SpawnSystem& Spawner(World& w, SceneObject& templ, int max) {
  w.BeginBatch();
  SceneObject& o = w.CreateObject("Spawner");
  auto* sphere = o.AddComponent<SphereCollider>();
  sphere->isTrigger = true;
  sphere->radius = 60;
  auto* s = o.AddComponent<SpawnSystem>();
  s->enemyPrefab = {&templ};
  s->SpawnerTag = "Enemy";
  s->useTerrain = false;
  s->maxEnemies = max;
  w.EndBatch();
  return *s;
}

// One spawn run of 1,000 placements among `others` objects with tags of their own.
void BM_SpawnRun(benchmark::State& state) {
  World w;
  w.log().SetEcho(false);
  const int others = static_cast<int>(state.range(0));
  static const char* kTags[] = {"Untagged", "Prop", "Player", "RaceWayPoint", "homework"};
  for (int i = 0; i < others; ++i) w.CreateObject("prop").SetTag(kTags[i % 5]);
  SceneObject& templ = EnemyTemplate(w, 10);
  SpawnSystem& spawn = Spawner(w, templ, 1000);
  w.Frame();  // the set-up run
  for (auto _ : state) {
    state.PauseTiming();
    spawn.DestroyAllEnemies();
    w.Frame();  // the clean-up flush
    state.ResumeTiming();
    spawn.IncreaseWave();  // places 1,000 within the call
  }
  state.counters["placed"] = static_cast<double>(spawn.curEnemies().size());
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SpawnRun)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// The player of the yard benches: fought by everyone, never falling.
void YardPlayer(World& w) {
  SceneObject& player = w.CreateObject("Student");
  player.SetTag("Player");
  auto* health = player.AddComponent<DeathHandler>();
  health->maxHealth = 1'000'000'000;
  health->currentHealth = 1e9f;
  player.AddComponent<MeleeInput>();
  player.AddComponent<MeleeManager>();
  player.AddComponent<CharacterCollider>()->center = {0, 0.9f, 0};
}

// One frame of the yard: 200 enemies around a player who never falls.
void BM_YardFrame(benchmark::State& state) {
  World w;
  w.log().SetEcho(false);
  YardPlayer(w);
  SceneObject& templ = EnemyTemplate(w, 40);
  SpawnSystem& spawn = Spawner(w, templ, 200);
  w.RunFrames(600);  // ten seconds: the crowd has closed in and is fighting
  for (auto _ : state) w.Frame();
  state.counters["enemies"] = static_cast<double>(spawn.curEnemies().size());
  state.counters["attacks"] = 0;
  for (SceneObject* e : w.FindAllWithTag("Enemy"))
    if (auto* m = e->GetComponent<MeleeManager>()) state.counters["attacks"] += m->attackCount();
}
BENCHMARK(BM_YardFrame)->Unit(benchmark::kMicrosecond);

// The yard at a constant density: the spawn ring and the spawner's sphere grow with the crowd
// (the area with its number), so a frame's cost should grow with the crowd and no faster.
void BM_YardCrowd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const float grow = std::sqrt(static_cast<float>(n) / 200.0f);
  World w;
  w.log().SetEcho(false);
  YardPlayer(w);
  SceneObject& templ = EnemyTemplate(w, 40 * grow);
  SpawnSystem& spawn = Spawner(w, templ, n);
  spawn.spawnRadiusMin *= grow;
  spawn.spawnRadiusMax *= grow;
  spawn.GetComponent<SphereCollider>()->radius *= grow;
  w.RunFrames(600);
  for (auto _ : state) w.Frame();
  state.counters["enemies"] = static_cast<double>(spawn.curEnemies().size());
  state.counters["overlaps"] = static_cast<double>(PhysicsWorld::Of(w).overlapCount());
}
BENCHMARK(BM_YardCrowd)->Arg(200)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace recess

BENCHMARK_MAIN();
