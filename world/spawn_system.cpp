/*
 * Keeps a level's enemy count up to a limit by placing template copies on a ring around the
 * spawner and replacing those that leave its sphere. Start builds the height table and starts the
 * first spawn run; each placement picks a template, computes a point and recounts by tag. Later
 * runs begin from CheckEnemiesLeft, which a stray's exit triggers, or from IncreaseWave. The
 * "_Pooled" name marker separates spawned enemies, which may be removed here, from others sharing
 * the tag.
 */
#include "world/spawn_system.h"

#include <cmath>
#include <utility>

#include "level/enemy_system_slot.h"
#include "platform/packages/ai.h"
#include "platform/physics/physics.h"

namespace recess {

namespace {

// Authoring problems, each logged once per system.
enum Warning { kNoTemplates, kNullTemplate, kNoAgent, kNoCharacterCollider, kNoAI, kNoTerrain, kNoDestroyer };

constexpr std::string_view kEnemyTag = "Enemy";  // the enter and stay test's fixed text

bool HasPooledMarker(const SceneObject& o) { return o.name().find(SpawnSystem::kPooled) != std::string::npos; }

}  // namespace

void SpawnSystem::VisitFields(FieldVisitor& v) {
  Field(v, "wayPoints", wayPoints);
  Field(v, "enemyPrefab", enemyPrefab);
  Field(v, "spawnHeightOffset", spawnHeightOffset);
  Field(v, "spawnRadiusMin", spawnRadiusMin);
  Field(v, "spawnRadiusMax", spawnRadiusMax);
  Field(v, "spawnDelay", spawnDelay);
  Field(v, "useTerrain", useTerrain);
  Field(v, "maxEnemies", maxEnemies);
  Field(v, "SpawnerTag", SpawnerTag);
  Field(v, "destroyer", destroyer);
  Field(v, "plane", plane);
}

// Each warning kind owns one bit of warned_: kind 2 tests and sets 1 << 2 = 4. A second template
// with the same problem is therefore not logged.
void SpawnSystem::Warn(int which, const std::string& line) {
  const unsigned bit = 1u << which;
  if (warned_ & bit) return;
  warned_ |= bit;
  world().log().Write("SpawnSystem on \"" + gameObject().name() + "\": " + line);
}

// --- set-up ------------------------------------------------------------------------------

void SpawnSystem::Start() {
  ins = Ref<SpawnSystem>(this);
  Ref<SpawnSystem> self(this);
  // The callback captures a handle rather than `this`, so a call made after this system is gone
  // does nothing.
  EnemySystemSlot::destroyAllEnemies = std::function<void()>([self] {
    if (SpawnSystem* s = self.get()) s->DestroyAllEnemies();
  });

  if (!enemyPrefab.empty()) {
    enemyHeight_.assign(enemyPrefab.size(), 0.0f);
    length_ = 0;
    for (size_t i = 0; i < enemyPrefab.size(); ++i) {
      const SceneObject* t = enemyPrefab[i].get();
      const NavAgent* agent = t ? t->GetComponent<NavAgent>() : nullptr;
      if (!t) Warn(kNullTemplate, "enemy template " + std::to_string(i) + " is missing");
      else if (!agent) Warn(kNoAgent, "enemy template \"" + t->name() + "\" has no NavAgent; it stands at height 0");
      // length_ keeps step with i, so heights line up with template indices. A missing template
      // still takes its slot, with height 0; skipping it would shift all later entries.
      enemyHeight_[static_cast<size_t>(length_)] = agent ? agent->height : 0.0f;
      // The bound keeps length_ on the last valid slot: with three templates it goes 0, 1, 2 and
      // stays at 2.
      if (length_ + 1 < static_cast<int>(enemyPrefab.size())) ++length_;
    }
  }
  if (!destroyer) destroyer = Ref<SphereCollider>(GetComponent<SphereCollider>());
  StartRoutine(SpawnEnemy());
}

void SpawnSystem::OnDestroy() {
  // By id: a handle already reads empty while its object is being destroyed.
  if (ins.get().id() != RefId()) return;
  // Reached only when this system is still the registered one; a system that has since taken over
  // keeps its handle and callback.
  ins = Ref<SpawnSystem>();
  EnemySystemSlot::destroyAllEnemies = std::function<void()>();
}

// Same table layout as in Start, but the heights come from the character collider instead of the
// NavAgent. Enemies already placed are not moved.
void SpawnSystem::UpdateValues() {
  length_ = 0;
  enemyHeight_.assign(enemyPrefab.size(), 0.0f);
  for (size_t i = 0; i < enemyPrefab.size(); ++i) {
    const SceneObject* t = enemyPrefab[i].get();
    const CharacterCollider* body = t ? t->GetComponent<CharacterCollider>() : nullptr;
    if (t && !body)
      Warn(kNoCharacterCollider, "enemy template \"" + t->name() + "\" has no CharacterCollider; height 0");
    enemyHeight_[static_cast<size_t>(length_)] = body ? body->height : 0.0f;
    if (length_ + 1 < static_cast<int>(enemyPrefab.size())) ++length_;
  }
}

// --- spawn runs --------------------------------------------------------------------------

void SpawnSystem::FindEnemies() {
  // Tagged enemies placed by hand count too, so they use up part of maxEnemies.
  curEnemies_.clear();
  // An enemy removed earlier in this frame is still found until the end-of-frame flush; it
  // no longer belongs to the population.
  for (SceneObject* o : world().FindAllWithTag(SpawnerTag))
    if (!o->destroyPending()) curEnemies_.emplace_back(o);
}

Routine SpawnSystem::SpawnEnemy() {
  isSpawning_ = true;
  if (maxEnemies >= 1) {
    for (int placed = 0; placed < maxEnemies;) {
      PlaceOne();
      ++placed;
      // PlaceOne has just recounted, so this sees the new enemy. With maxEnemies 10 and three
      // tagged enemies already present, the run stops after seven placements; the loop bound ends
      // it when placements fail.
      if (static_cast<int>(curEnemies_.size()) >= maxEnemies + ExtraEnemies_) break;
    }
  }
  isSpawning_ = false;
  co_await Wait(spawnDelay);
}

void SpawnSystem::PlaceOne() {
  if (enemyPrefab.empty()) {
    Warn(kNoTemplates, "no enemy templates; nothing is spawned");
    FindEnemies();
    return;
  }
  World& w = world();
  // r indexes enemyPrefab directly, so the integer Range has to exclude its upper bound.
  const int r = w.random().Range(0, static_cast<int>(enemyPrefab.size()));
  float lo = spawnRadiusMin, hi = spawnRadiusMax;
  if (lo > hi) std::swap(lo, hi);  // an authored ring given the wrong way round
  const float radius = w.random().Range(lo, hi);
  const int angle = w.random().Range(0, 359);
  spawnPoint_ = FindSpawnPoint(radius, angle, r);

  const SceneObject* templ = enemyPrefab[static_cast<size_t>(r)].get();
  if (!templ) {
    Warn(kNullTemplate, "enemy template " + std::to_string(r) + " is missing");
    // Recount even though nothing was placed, because the spawn loop reads curEnemies_ next.
    FindEnemies();
    return;
  }
  SceneObject& enemy = w.Instantiate(*templ, spawnPoint_, Quat{});
  // The marker must be on the name before the enemy can leave the sphere or be cleaned up, as both
  // removals test for it.
  enemy.SetName(enemy.name() + std::string(kPooled));
  enemy.SetActive(true);
  if (auto* ai = enemy.GetComponent<AIController>()) ai->waypointArea = wayPoints;
  else Warn(kNoAI, "enemy template \"" + templ->name() + "\" has no AIController; it gets no patrol area");
  FindEnemies();
}

Vec3 SpawnSystem::FindSpawnPoint(float spawnRadius, int angleInDegrees, int x) {
  constexpr float kPi = 3.14159265358979f;
  const float a = static_cast<float>(angleInDegrees) * kPi / 180.0f;
  const Vec3 p = gameObject().position();
  // Angle 0 lies along +x and 90 along +z: radius 20 at 90 degrees gives an offset of about (0,
  // 20). The y of 0 is a placeholder until the ground height is known.
  Vec3 point{p.x + std::cos(a) * spawnRadius, 0, p.z + std::sin(a) * spawnRadius};
  float h = p.y;
  if (useTerrain) {
    if (const Terrain* t = Terrain::Active(world())) {
      h = t->SampleHeight(point) + t->gameObject().position().y;  // samples are above the terrain's own y
    } else {
      Warn(kNoTerrain, "useTerrain is set but there is no active terrain; enemies stand at the spawner's height");
    }
  }
  // An index outside the table counts as height 0, so a call before Start has filled it still
  // gives a point.
  const bool known = x >= 0 && static_cast<size_t>(x) < enemyHeight_.size();
  // Half the height lifts the enemy's centre: ground 5, height 2 and offset 0 give y = 6.
  point.y = h + (known ? enemyHeight_[static_cast<size_t>(x)] : 0.0f) * 0.5f + spawnHeightOffset;
  spawnPoint_ = point;
  return point;
}

void SpawnSystem::CheckEnemiesLeft() {
  // Keeps a second run from starting while one is still placing enemies.
  if (isSpawning_) return;
  FindEnemies();
  if (static_cast<int>(curEnemies_.size()) < maxEnemies + ExtraEnemies_) StartRoutine(SpawnEnemy());
}

void SpawnSystem::IncreaseWave() {
  ++curWave_;
  StartRoutine(SpawnEnemy());
}

void SpawnSystem::DestroyAllEnemies() {
  FindEnemies();
  // Works from the list FindEnemies has just built; the marker test spares tagged enemies that
  // were not spawned here.
  for (const Ref<SceneObject>& e : curEnemies_)
    if (SceneObject* o = e.get(); o && HasPooledMarker(*o)) world().Destroy(o);
}

// --- the volume --------------------------------------------------------------------------

void SpawnSystem::IgnoreFurther(Collider& other) {
  // A trigger entry can arrive in the physics step before Start has looked for the sphere.
  SphereCollider* volume = destroyer ? destroyer.get() : GetComponent<SphereCollider>();
  if (!volume) {
    Warn(kNoDestroyer, "no destroyer sphere; strays are not removed");
    return;
  }
  // Switches off this one pair only, so the collider still meets everything else.
  IgnoreCollision(*volume, other);
}

void SpawnSystem::OnTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != kEnemyTag) IgnoreFurther(other);
}

// Repeats the enter test for colliders that are already inside the volume.
void SpawnSystem::OnTriggerStay(Collider& other) {
  if (other.gameObject().tag() != kEnemyTag) IgnoreFurther(other);
}

void SpawnSystem::OnTriggerExit(Collider& other) {
  // Deaths, clean-ups and switched-off objects also end overlaps; only a walk out counts.
  if (other.exitCause() != TriggerExitCause::MovedOut) return;
  SceneObject& o = other.gameObject();
  if (o.tag() != SpawnerTag) {
    IgnoreFurther(other);
    return;
  }
  // Enemies without the marker may wander out freely, and without templates a removed one could
  // not be replaced.
  if (enemyPrefab.empty() || !HasPooledMarker(o)) return;
  // Destroy comes first: the recount skips objects pending destruction, so a full population of 10
  // reads as 9 and a new run starts.
  world().Destroy(&o);
  CheckEnemiesLeft();
}

}  // namespace recess
