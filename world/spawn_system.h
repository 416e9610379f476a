#pragma once
// The enemy population of a level scene: before its first frame it places up to `maxEnemies`
// enemies on a ring around itself, standing on the ground, and gives each the level's patrol
// area. A spawned enemy ("_Pooled" in its name) that walks out of the `destroyer` sphere is
// removed and the population topped up; enemies placed by hand are never removed here. Kills
// are counted by the death handler, not here.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class Collider;
class SphereCollider;

class SpawnSystem : public ComponentOf<SpawnSystem> {
 public:
  static constexpr std::string_view kTypeName = "SpawnSystem";
  /// The marker appended to the name of every enemy this system creates.
  static constexpr std::string_view kPooled = "_Pooled";

  /// The level's system, set before its first frame; empty without one.
  static inline ClassWide<Ref<SpawnSystem>> ins{};

  /// Patrol area handed to every spawned enemy's AI controller.
  Ref<SceneObject> wayPoints;
  /// Enemy templates; each carries a NavAgent, a CharacterCollider and an AIController.
  std::vector<Ref<SceneObject>> enemyPrefab;
  float spawnHeightOffset = 0;
  float spawnRadiusMin = 20;
  float spawnRadiusMax = 30;
  float spawnDelay = 0.5f;  ///< seconds of pause at the end of a spawn run
  bool useTerrain = true;   ///< stand enemies on the active terrain, else at the own height
  int maxEnemies = 10;
  std::string SpawnerTag;
  /// The volume that bounds the population; the own sphere when not set.
  Ref<SphereCollider> destroyer;
  /// Kept for the scene; nothing reads it.
  Ref<SceneObject> plane;

  // Run-time state, visible for tests and the debug dump.
  const std::vector<float>& enemyHeight() const { return enemyHeight_; }
  int curWave() const { return curWave_; }
  bool isSpawning() const { return isSpawning_; }
  int ExtraEnemies() const { return ExtraEnemies_; }
  /// The enemies counted by the last search (tag `SpawnerTag`, active, not being removed).
  const std::vector<Ref<SceneObject>>& curEnemies() const { return curEnemies_; }
  Vec3 spawnPoint() const { return spawnPoint_; }

  /// Tops the population up: starts a spawn run when fewer than maxEnemies are left.
  void CheckEnemiesLeft();
  /// Removes every spawned enemy; enemies placed by hand stay.
  void DestroyAllEnemies();
  /// Rebuilds the height table from each template's character collider.
  void UpdateValues();
  /// Raises the wave counter and starts a spawn run. Nothing in the game calls it.
  void IncreaseWave();
  /// The point on the ring of `spawnRadius` at `angleInDegrees` for template `x`, half its
  /// height (plus the offset) above the ground; also stored as spawnPoint().
  Vec3 FindSpawnPoint(float spawnRadius, int angleInDegrees, int x);

  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<SpawnSystem>& t) {
    t.Op("CheckEnemiesLeft", &SpawnSystem::CheckEnemiesLeft)
        .Op("DestroyAllEnemies", &SpawnSystem::DestroyAllEnemies)
        .Op("UpdateValues", &SpawnSystem::UpdateValues)
        .Op("IncreaseWave", &SpawnSystem::IncreaseWave);
  }

 private:
  Routine SpawnEnemy();
  /// One placement of a spawn run.
  void PlaceOne();
  void FindEnemies();
  /// Lets the volume stop hearing a collider that is not an enemy.
  void IgnoreFurther(Collider& other);
  void Warn(int which, const std::string& line);

  std::vector<float> enemyHeight_;
  int curWave_ = 1;
  bool isSpawning_ = false;
  int ExtraEnemies_ = 0;  ///< nothing sets it
  std::vector<Ref<SceneObject>> curEnemies_;
  Vec3 spawnPoint_{};
  int length_ = 0;
  unsigned warned_ = 0;  ///< one bit per kind of authoring problem already logged
};

}  // namespace recess
