// The enemy spawner through the frame loop: placement on the ring and on the ground, the
// population test, strays, clean-ups and the clean-up slot of the level controller.

#include <gtest/gtest.h>

#include <cmath>

#include "level/enemy_system_slot.h"
#include "platform/packages/ai.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/physics/physics.h"
#include "world/spawn_system.h"

namespace recess {
namespace {

// Distance on the ground plane. The ring is measured in x and z, while y follows from the ground
// and the enemy's height, so it must not enter the ring checks.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A bare world without the play fixture. The pointers to the spawner's parts stay null until Add
// has run, and `terrain` stays null unless AddTerrain is called.
struct Yard {
  World w;
  SceneObject* spawner = nullptr;
  SpawnSystem* spawn = nullptr;
  SphereCollider* sphere = nullptr;
  SceneObject* patrol = nullptr;
  Terrain* terrain = nullptr;

  Yard() { w.log().SetEcho(false); }

  /// An enemy template: agent height `agentHeight`, capsule height `bodyHeight`.
  SceneObject& Template(const std::string& name, float agentHeight, float bodyHeight, bool ai = true) {
    SceneObject& t = w.CreateTemplate(name);
    t.SetTag("Enemy");
    t.AddComponent<CharacterController>();
    t.AddComponent<MeleeInput>();
    // The agent and the capsule get separate heights because the spawner reads the agent's at
    // set-up and the capsule's in UpdateValues. Different values show which one was used.
    t.AddComponent<NavAgent>()->height = agentHeight;
    auto* body = t.AddComponent<CharacterCollider>();
    body->height = bodyHeight;
    if (ai) t.AddComponent<AIController>();
    return t;
  }

  /// A sloped terrain under the yard, lifted to y = 2: its samples are above that.
  void AddTerrain() {
    SceneObject& o = w.CreateObject("Terrain");
    // With a size of 100 by 100 the terrain covers -50 to 50 on both axes, which holds the whole
    // spawn ring.
    o.SetPosition({-50, 2, -50});
    terrain = o.AddComponent<Terrain>();
    terrain->resolution = 2;
    terrain->size = {100, 10, 100};
    // Four different samples make a slope, so an enemy's height depends on where it stands and a
    // constant ground height would fail the checks.
    terrain->heights = {0.0f, 0.2f, 0.4f, 0.6f};
  }

  /// The spawner at `at`; `configure` fills its fields before it wakes, as a scene would.
  SpawnSystem& Add(Vec3 at, const std::function<void(SpawnSystem&)>& configure = {}) {
    w.BeginBatch();
    patrol = &w.CreateObject("Patrol");
    spawner = &w.CreateObject("Spawner");
    spawner->SetPosition(at);
    sphere = spawner->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    // Wider than the default ring of 20 to 30, so freshly placed enemies start inside the sphere
    // and do not count as strays.
    sphere->radius = 40;
    spawn = spawner->AddComponent<SpawnSystem>();
    spawn->SpawnerTag = "Enemy";
    spawn->wayPoints = patrol;
    if (configure) configure(*spawn);
    w.EndBatch();
    return *spawn;
  }

  // Spawned enemies are told from hand-placed ones by the "_Pooled" in their names, although both
  // carry the same tag. The tests also rely on the list keeping the order of placement.
  std::vector<SceneObject*> Pooled() {
    std::vector<SceneObject*> out;
    for (SceneObject* o : w.FindAllWithTag("Enemy"))
      if (o->name().find("_Pooled") != std::string::npos) out.push_back(o);
    return out;
  }

  SceneObject& HandPlaced(const std::string& name, Vec3 at) {
    SceneObject& o = w.CreateObject(name);
    o.SetTag("Enemy");
    o.SetPosition(at);
    o.AddComponent<CharacterCollider>();
    return o;
  }
};

TEST(SpawnSetUp, PlacesTenOnTheRingStandingOnTheGround) {
  Yard y;
  y.AddTerrain();
  // Both capsules are 1.0 high while the agents are 2.0 and 1.2, so the heights expected below can
  // come from the agents alone.
  SceneObject& tall = y.Template("tall", 2.0f, 1.0f);
  SceneObject& small = y.Template("small", 1.2f, 1.0f);
  y.Add({5, 3, -4}, [&](SpawnSystem& s) {
    s.enemyPrefab = {&tall, &small};
    s.spawnHeightOffset = 0.25f;
  });
  y.w.Frame();  // the set-up runs before the spawner's first frame

  std::vector<SceneObject*> placed = y.Pooled();
  ASSERT_EQ(placed.size(), 10u);
  EXPECT_EQ(y.spawn->enemyHeight(), (std::vector<float>{2.0f, 1.2f})) << "from the navigation agents";
  EXPECT_EQ(SpawnSystem::ins.ptr(), y.spawn);

  // The same generator, drawn in the order template, radius, angle, gives every spot.
  Random r(1);
  // Each round must take the same three draws as the spawner. One draw more, fewer or in another
  // order would shift every later spot and fail the remaining rounds.
  for (size_t i = 0; i < placed.size(); ++i) {
    SCOPED_TRACE(i);
    SceneObject& e = *placed[i];
    const int t = r.Range(0, 2);
    const float radius = r.Range(20.0f, 30.0f);
    const int angle = r.Range(0, 359);
    const float a = static_cast<float>(angle) * 3.14159265f / 180.0f;
    EXPECT_EQ(e.name(), std::string(t == 0 ? "tall" : "small") + "_Pooled");
    EXPECT_NEAR(e.position().x, 5 + std::cos(a) * radius, 1e-4);
    EXPECT_NEAR(e.position().z, -4 + std::sin(a) * radius, 1e-4);
    // The terrain's own y of 2 is added to the sample. Half the enemy's height and the offset of
    // 0.25 follow, so a tall one stands 1.25 above the ground and a small one 0.85.
    const float ground = 2 + y.terrain->SampleHeight(e.position());
    EXPECT_NEAR(e.position().y, ground + (t == 0 ? 2.0f : 1.2f) * 0.5f + 0.25f, 1e-4);
    EXPECT_TRUE(e.activeInHierarchy());
    EXPECT_EQ(e.GetComponent<AIController>()->waypointArea.get(), y.patrol);
  }
  EXPECT_EQ(y.spawn->spawnPoint(), placed.back()->position());
}

TEST(SpawnSetUp, AFullSceneStillGetsExactlyOne) {
  Yard y;
  SceneObject& t = y.Template("bully", 2, 2);
  // Twelve guards already exceed the ten that an empty scene gets by default, yet the set-up still
  // places one.
  for (int i = 0; i < 12; ++i) y.HandPlaced("Guard" + std::to_string(i), {0, 0, static_cast<float>(i)});
  y.Add({}, [&](SpawnSystem& s) { s.enemyPrefab = {&t}; });
  y.w.Frame();
  EXPECT_EQ(y.Pooled().size(), 1u);
}

TEST(SpawnSetUp, BrokenSettingsPlaceSafely) {
  struct Case {
    const char* name;
    std::function<void(Yard&, SpawnSystem&)> configure;
    size_t placed;
    float height;  ///< of every placed enemy (no terrain: the spawner stands at y = 1)
    const char* logged;
  };
  // Without terrain an enemy stands at the spawner's y plus half its height: 1 + 2/2 = 2. A
  // template without an agent counts as height 0 and stays at y = 1.
  const Case cases[] = {
      {"no templates", [](Yard&, SpawnSystem&) {}, 0, 0, "no enemy templates"},
      {"a missing template", [](Yard&, SpawnSystem& s) { s.enemyPrefab = {Ref<SceneObject>()}; }, 0, 0,
       "enemy template 0 is missing"},
      {"no navigation agent", [](Yard& y, SpawnSystem& s) {
         SceneObject& t = y.w.CreateTemplate("blob");
         t.SetTag("Enemy");
         s.enemyPrefab = {&t};
       },
       10, 1, "has no NavAgent"},
      {"no AI controller", [](Yard& y, SpawnSystem& s) { s.enemyPrefab = {&y.Template("dummy", 2, 2, false)}; }, 10,
       2, "has no AIController"},
      {"no terrain", [](Yard& y, SpawnSystem& s) { s.enemyPrefab = {&y.Template("bully", 2, 2)}; }, 10, 2,
       "no active terrain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Yard y;
    // The case receives the yard as well, so it can create its templates in the same world before
    // the spawner wakes.
    y.Add({0, 1, 0}, [&](SpawnSystem& s) { c.configure(y, s); });
    y.w.RunFrames(3);
    std::vector<SceneObject*> placed = y.Pooled();
    EXPECT_EQ(placed.size(), c.placed);
    for (SceneObject* e : placed) EXPECT_FLOAT_EQ(e->position().y, c.height);
    y.spawn->IncreaseWave();  // a second run (one more on a full ring): nothing logged again
    y.w.RunFrames(3);
    EXPECT_EQ(y.spawn->curWave(), 2);
    // The ring is full after the first run, so the second adds the minimum of one, giving 11. With
    // no usable template it stays at 0.
    EXPECT_EQ(y.Pooled().size(), c.placed ? c.placed + 1 : 0);
    EXPECT_EQ(y.w.log().Count(c.logged), 1u);
  }
}

TEST(SpawnSetUp, ARingGivenTheWrongWayRoundIsSwapped) {
  Yard y;
  SceneObject& t = y.Template("bully", 2, 2);
  y.Add({}, [&](SpawnSystem& s) {
    s.enemyPrefab = {&t};
    s.spawnRadiusMin = 9;
    s.spawnRadiusMax = 6;
  });
  y.w.Frame();
  ASSERT_EQ(y.Pooled().size(), 10u);
  for (SceneObject* e : y.Pooled()) {
    // The limits are given as 9 and 6, so distances between 6 and 9 show that they were exchanged.
    // The small margin absorbs float rounding.
    EXPECT_GE(Flat(e->position(), {}), 6 - 1e-4f);
    EXPECT_LE(Flat(e->position(), {}), 9 + 1e-4f);
  }
}

TEST(SpawnHeights, UpdateValuesReadsTheCharacterColliders) {
  Yard y;
  SceneObject& a = y.Template("a", 2.0f, 1.8f);
  SceneObject& b = y.Template("b", 1.0f, 0.6f);
  y.Add({}, [&](SpawnSystem& s) { s.enemyPrefab = {&a, &b}; });
  y.w.Frame();
  EXPECT_EQ(y.spawn->enemyHeight(), (std::vector<float>{2.0f, 1.0f}));
  y.spawn->UpdateValues();
  // The same two templates now give 1.8 and 0.6, the capsule heights. UpdateValues replaces the
  // earlier values and does not append to them.
  EXPECT_EQ(y.spawn->enemyHeight(), (std::vector<float>{1.8f, 0.6f}));
  EXPECT_EQ(y.spawn->enemyPrefab.size(), 2u) << "the templates stay";
}

// --- the volume ---------------------------------------------------------------------------

struct Population : Yard {
  SceneObject* guard = nullptr;

  // The guard is created before the spawner, so the set-up already counts it. A maximum of 4
  // leaves three to spawn, and a maximum of 2 leaves one.
  explicit Population(int max) {
    SceneObject& t = Template("bully", 2, 2);
    guard = &HandPlaced("Guard", {0, 0, 5});
    Add({}, [&](SpawnSystem& s) {
      s.enemyPrefab = {&t};
      s.maxEnemies = max;
    });
    w.RunFrames(3);  // placed, then inside the sphere
  }
};

TEST(SpawnVolume, AStraySpawnedEnemyIsReplacedInTheSameStep) {
  Population p(4);
  std::vector<SceneObject*> before = p.Pooled();
  ASSERT_EQ(before.size(), 3u) << "the hand-placed guard counts toward the four";
  // The id is taken while the enemy exists, because the pointer in `before` must not be followed
  // after the removal.
  ObjectId stray = before[1]->id();
  // About 141 units from the centre, far outside the sphere's radius of 40, so the next physics
  // step reports an exit.
  before[1]->SetPosition({100, 0, 100});
  p.w.Frame();  // the exit, its removal and the top-up, all in this frame's step
  EXPECT_FALSE(p.w.IsAlive(stray));
  std::vector<SceneObject*> after = p.Pooled();
  ASSERT_EQ(after.size(), 3u) << "the removed stray is not counted by its own top-up";
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_LE(Flat(after[2]->position(), {}), 30.001f) << "the replacement stands on the ring";
  p.w.RunFrames(60);
  EXPECT_EQ(p.Pooled().size(), 3u);
}

TEST(SpawnVolume, AHandPlacedEnemyWalkingOutStaysAndIsNotReplaced) {
  Population p(4);
  p.guard->SetPosition({100, 0, 100});
  p.w.RunFrames(60);
  EXPECT_TRUE(p.guard->activeInHierarchy());
  EXPECT_EQ(p.Pooled().size(), 3u);
}

TEST(SpawnVolume, DeathsAndClearsTopNothingUp) {
  struct Case {
    const char* name;
    std::function<void(Population&)> act;
    size_t pooledAfter;
  };
  // None of these cases is a walk out of the sphere. The enemies disappear in other ways, and the
  // number left must stay as it is, with no replacement.
  const Case cases[] = {
      {"a spawned enemy destroyed (a death's removal)", [](Population& p) { p.w.Destroy(p.Pooled()[0]); }, 2},
      {"a spawned enemy switched off", [](Population& p) { p.Pooled()[0]->SetActive(false); }, 2},
      {"DestroyAllEnemies", [](Population& p) { p.spawn->DestroyAllEnemies(); }, 0},
      {"the level controller's clean-up slot", [](Population&) { EnemySystemSlot::destroyAllEnemies.get()(); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Population p(4);
    ASSERT_TRUE(EnemySystemSlot::destroyAllEnemies.get()) << "filled before the first frame";
    c.act(p);
    // Two seconds of frames give a delayed top-up time to show itself; a check right after the
    // removal could miss it.
    p.w.RunFrames(120);
    EXPECT_EQ(p.Pooled().size(), c.pooledAfter);
    EXPECT_TRUE(p.w.IsAlive(p.guard->id())) << "hand-placed enemies are never removed here";
  }
}

TEST(SpawnVolume, TheTopUpRefillsAfterRemovals) {
  Population p(4);
  p.spawn->DestroyAllEnemies();
  // One frame completes the removals, so that the top-up below counts the guard alone and has
  // three places to fill.
  p.w.Frame();
  ASSERT_EQ(p.Pooled().size(), 0u);
  p.spawn->CheckEnemiesLeft();  // as a race win asks
  EXPECT_EQ(p.Pooled().size(), 3u) << "placed at once, up to the target with the guard";
}

// However often the top-up is asked (strays, race wins), the population never goes past
// maxEnemies: a full one places nobody, a short one is filled to the target exactly.
TEST(SpawnVolume, TheTopUpNeverGoesPastMaxEnemies) {
  struct Case {
    const char* what;
    int removed;   // spawned enemies taken away first
    int topUps;    // then CheckEnemiesLeft this many times
  };
  const Case cases[] = {{"full", 0, 1}, {"full, asked three times", 0, 3}, {"one short", 1, 2}, {"all gone", 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Population p(4);  // the guard and three spawned
    for (int i = 0; i < c.removed; ++i) p.w.Destroy(p.Pooled()[static_cast<size_t>(i)]);
    p.w.Frame();
    for (int i = 0; i < c.topUps; ++i) {
      p.spawn->CheckEnemiesLeft();
      p.w.RunSeconds(1);  // past the run's final wait
      EXPECT_EQ(p.Pooled().size(), 3u) << "after top-up " << i + 1;
    }
  }
}

// Counts what the player's object hears from the spawner's sphere.
class Hears : public ComponentOf<Hears> {
 public:
  static constexpr std::string_view kTypeName = "Hears";
  // Enter, stay and exit share one counter, so zero means that the player's object heard nothing
  // of the sphere at all.
  int events = 0;
  void OnTriggerEnter(Collider&) override { ++events; }
  void OnTriggerStay(Collider&) override { ++events; }
  void OnTriggerExit(Collider&) override { ++events; }
};

TEST(SpawnVolume, OthersAreIgnoredAfterTheirFirstContact) {
  Population p(2);
  SceneObject& player = p.w.CreateObject("Player");
  player.SetTag("Player");
  auto* body = player.AddComponent<CharacterCollider>();
  auto* heard = player.AddComponent<Hears>();
  p.w.RunFrames(5);
  // The sphere is older, so the spawner hears the enter first and ends the pair at once.
  EXPECT_EQ(heard->events, 0) << "not even the enter";
  EXPECT_TRUE(PhysicsWorld::Of(p.w).GetIgnoreCollision(*p.sphere, *body));
  // Moving out would normally end the contact with an exit. The pair is already ignored, so no
  // exit reaches the player and the spawner tops nothing up.
  player.SetPosition({100, 0, 0});
  p.w.RunFrames(5);
  EXPECT_EQ(heard->events, 0) << "not even an exit";
  EXPECT_EQ(p.Pooled().size(), 1u);
}

TEST(SpawnSystemSlot, EmptiedWhenTheSpawnerGoes) {
  Population p(2);
  ASSERT_TRUE(EnemySystemSlot::destroyAllEnemies.get());
  p.w.Destroy(p.spawner);
  p.w.Frame();
  // The slot is shared beyond this world. If it stayed filled, a later clean-up would call into a
  // spawner that is gone; the same holds for the `ins` pointer.
  EXPECT_FALSE(EnemySystemSlot::destroyAllEnemies.get());
  EXPECT_FALSE(SpawnSystem::ins.get());
}

}  // namespace
}  // namespace recess
