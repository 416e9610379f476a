/*
 * Checks terrain height sampling, the choice of a world's active terrain, and the creation of
 * physics components by name. The sampling tests share one small hill whose heights are easy to
 * work out by hand, then cut its data down to reach the edge cases. The other tests switch,
 * destroy or attach components in a live world and look at what it reports.
 */
#include <gtest/gtest.h>

#include "scene.h"

namespace recess::test {
namespace {

/// A 3×3 grid over 20×20 m from (100, 5, -50), heights in tenths of size.y = 10.
Terrain& Hill(World& w, std::string name = "terrain") {
  SceneObject& o = w.CreateObject(std::move(name));
  o.SetPosition({100, 5, -50});
  auto* t = o.AddComponent<Terrain>();
  t->resolution = 3;
  t->size = {20, 10, 20};
  // Rows run along x, so a sample's index is row·3 + column, and points lie 20/(3-1) = 10 m apart.
  // The last value is 0.9, not 0.8, so the far cell is not flat: its centre gives 6.25, where
  // splitting it into triangles would give 6 or 6.5.
  t->heights = {0.0f, 0.1f, 0.2f,   // z = -50
                0.3f, 0.4f, 0.5f,   // z = -40
                0.6f, 0.7f, 0.9f};  // z = -30
  return *t;
}

TEST(Terrain, SamplesBilinearlyBetweenGridPoints) {
  World w;
  Terrain& t = Hill(w);
  struct Case {
    const char* name;
    float x, z;
    float height;
  };
  // The quarter point lies 2.5 m into a 10 m cell both ways, so its weights are 0.75 and 0.25 and
  // the height is 5.0625. Points outside clamp to the nearest edge: x = 150 reads as 120.
  const Case cases[] = {
      {"corner", 100, -50, 0},
      {"grid point", 110, -40, 4},
      {"far corner", 120, -30, 9},
      {"midway along x", 105, -50, 0.5f},
      {"midway along z", 100, -45, 1.5f},
      {"cell centre: mean of four", 115, -35, (4 + 5 + 7 + 9) / 4.0f},
      {"quarter point", 112.5f, -37.5f, 0.75f * 0.75f * 4 + 0.25f * 0.75f * 5 + 0.75f * 0.25f * 7 + 0.25f * 0.25f * 9},
      {"beyond the x edge", 150, -40, 5},
      {"before the z edge", 110, -80, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(t.SampleHeight({c.x, 123, c.z}), c.height, 1e-4f) << "height above the terrain's y, any query y";
  }
}

TEST(Terrain, MissingSamplesAndTinyGrids) {
  World w;
  Terrain& t = Hill(w);
  // Indices 0 to 3 remain. The grid's middle is index 4 and now reads as 0, while (110, -50) is
  // index 1 and still gives 0.1·10 = 1.
  t.heights.resize(4);  // the last five samples are missing
  EXPECT_NEAR(t.SampleHeight({120, 0, -30}), 0, 1e-6f);
  EXPECT_NEAR(t.SampleHeight({110, 0, -40}), 0, 1e-6f);
  EXPECT_NEAR(t.SampleHeight({110, 0, -50}), 1, 1e-6f);
  t.resolution = 1;
  t.heights = {0.5f};
  EXPECT_NEAR(t.SampleHeight({0, 0, 0}), 5, 1e-6f) << "a single sample is flat everywhere";
  t.resolution = 0;
  EXPECT_EQ(t.SampleHeight({0, 0, 0}), 0);
}

TEST(Terrain, ActiveIsTheFirstLiveOne) {
  World w;
  EXPECT_EQ(Terrain::Active(w), nullptr);
  Terrain& first = Hill(w, "first");
  Terrain& second = Hill(w, "second");
  EXPECT_EQ(Terrain::Active(w), &first);
  first.gameObject().SetActive(false);
  EXPECT_EQ(Terrain::Active(w), &second);
  first.gameObject().SetActive(true);
  EXPECT_EQ(Terrain::Active(w), &second) << "back on, it queues behind";
  // Destruction takes effect at the end of a frame, so one has to run before the query.
  w.Destroy(&second.gameObject());
  w.Frame();
  EXPECT_EQ(Terrain::Active(w), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Terrain::Active(w), nullptr);
}

TEST(Registration, PhysicsComponentsLoadByName) {
  RegisterPhysicsComponents();
  RegisterPhysicsComponents();  // again: harmless
  World w;
  SceneObject& o = w.CreateObject("o");
  for (const char* name : {"SphereCollider", "BoxCollider", "CapsuleCollider", "CharacterCollider", "Rigidbody",
                           "Terrain", "NavAgent"}) {
    SCOPED_TRACE(name);
    const ComponentType* type = Components().Find(name);
    ASSERT_NE(type, nullptr);
    // Must be an assert, because the factory is called on the next line.
    ASSERT_TRUE(type->make);
    Component* c = o.Attach(type->make());
    EXPECT_EQ(c->Type().name, name);
  }
  EXPECT_NE(o.GetComponent<NavAgent>(), nullptr);
  EXPECT_FLOAT_EQ(o.GetComponent<NavAgent>()->height, 2);
  EXPECT_FLOAT_EQ(o.GetComponent<CharacterCollider>()->height, 2);
  EXPECT_EQ(o.GetComponent<BoxCollider>()->size, Vec3::One());
}

}  // namespace
}  // namespace recess::test
