// What a loaded file becomes in the world: values, references, activity, wake order, and
// templates copied with their internal references pointing at the copies.

#include <gmock/gmock.h>

#include "fixtures.h"

namespace recess::test {
namespace {

// Loads two templates and a scene from text and checks the objects they become. Loads::SetUp
// brings in Shot, then Enemy, which refers to Shot, then Arena, which refers to both; the tests
// reach the scene's objects through arena.roots, in file order. Wake counts build on that setup:
// Hero's mover wakes with the scene, and each copy of Enemy adds one. Inside a template, paths
// start below its root, so Enemy writes "Barrel/Muzzle" and uses "." for the root itself.
const char* kEnemy = R"({
  "template": "Enemy",
  "root": {
    "name": "Enemy",
    "components": [
      {"type": "TestMover", "fields": {"target": "Barrel/Muzzle", "gun": "Barrel", "spawn": "template:Shot"}}
    ],
    "children": [
      {"name": "Barrel", "components": [{"type": "TestGun", "fields": {"owner": ".", "muzzles": ["Barrel/Muzzle", "."]}}],
       "children": [{"name": "Muzzle"}]}
    ]
  }
})";

const char* kShot = R"({"template": "Shot", "root": {"name": "Shot", "children": [{"name": "Spark"}]}})";

// Hero comes first but refers to Twins and Hidden/Deep further down, so references can be resolved
// only once all objects exist. Scene paths start at a top-level object, and "template:" leads out
// of the scene.
const char* kArena = R"({
  "scene": "Arena",
  "objects": [
    {"name": "Hero", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [1, 2, 1], "tag": "Player",
     "components": [
       {"type": "TestMover", "fields": {
         "speed": 4, "mood": "Asleep", "tint": {"r": 0.5, "g": 0.25, "b": 1}, "target": "Hidden/Deep",
         "gun": "Twins", "spawn": "template:Enemy", "steps": [5, 6], "flags": [false, true, true],
         "route": [{"marker": "Twins"}, {"at": [1, 1, 1], "marker": "template:Shot/Spark"}],
         "home": {"wait": 1.5, "marker": "Hero"}}},
       {"type": "TestGun", "enabled": false, "fields": {"owner": "Hero", "muzzles": [null, "Twins"]}}
     ]},
    {"name": "Twins", "components": [{"type": "TestGun", "fields": {"ammo": 1}}, {"type": "TestGun", "fields": {"ammo": 2}}]},
    {"name": "Hidden", "active": false, "children": [{"name": "Deep"}]}
  ]
})";

struct Loads : SceneTest {
  SceneLoadResult arena;
  void SetUp() override {
    SceneTest::SetUp();
    // Shot goes first because Enemy names it; a template that is not loaded yet would be an
    // unknown one.
    ASSERT_TRUE(loader.LoadTemplateText(kShot, "Shot.json"));
    ASSERT_TRUE(loader.LoadTemplateText(kEnemy, "Enemy.json"));
    arena = loader.LoadSceneText(kArena, "Arena.json");
    ASSERT_TRUE(arena) << arena.error;
  }
};

TEST_F(Loads, ValuesTransformsAndActivity) {
  ASSERT_EQ(arena.roots.size(), 3u);
  EXPECT_EQ(arena.name, "Arena");
  // The file gives no build position, which is reported as -1.
  EXPECT_EQ(arena.buildIndex, -1);
  SceneObject& hero = *arena.roots[0];
  EXPECT_EQ(hero.localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(hero.localScale(), (Vec3{1, 2, 1}));
  // 90 degrees about y turns forward into right. The tolerance allows for rounding in the
  // rotation.
  EXPECT_LT(Distance(hero.localRotation() * Vec3::Forward(), Vec3::Right()), 1e-5f);
  EXPECT_EQ(w.FindWithTag("Player"), &hero);

  auto* mover = hero.GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_EQ(mover->speed, 4.0f);
  EXPECT_EQ(mover->mood, Mood::Asleep);
  EXPECT_EQ(mover->tint, (Color{0.5f, 0.25f, 1, 1})) << "alpha defaults to 1";
  EXPECT_EQ(mover->laps, 1) << "fields left out keep their defaults";
  EXPECT_EQ(mover->label, "mover");
  EXPECT_EQ(mover->steps, (std::vector<int>{5, 6}));
  EXPECT_EQ(mover->flags, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(mover->home.wait, 1.5f);
  ASSERT_EQ(mover->route.size(), 2u);
  EXPECT_EQ(mover->route[1].at, (Vec3{1, 1, 1}));

  // "enabled" in the file switches off this one component; the mover on the same object stays
  // active.
  EXPECT_FALSE(hero.GetComponent<Gun>()->enabled());
  EXPECT_TRUE(mover->isActiveAndEnabled());
  EXPECT_FALSE(arena.roots[2]->activeSelf());
  // Deep is not switched off itself; it is inactive through its parent Hidden.
  EXPECT_FALSE(arena.roots[2]->Find("Deep")->activeInHierarchy());
  // The world's Find does not return the inactive Deep, although Find on its own root just did.
  EXPECT_EQ(w.Find("Deep"), nullptr);
  EXPECT_EQ(w.Find("Twins"), arena.roots[1]);
}

TEST_F(Loads, ReferencesResolveToTheNamedObjectsAndComponents) {
  SceneObject& hero = *arena.roots[0];
  SceneObject& twins = *arena.roots[1];
  auto* mover = hero.GetComponent<Mover>();
  EXPECT_EQ(mover->target.get(), arena.roots[2]->Find("Deep")) << "an inactive object is still a target";
  // Twins has two guns, with ammo 1 and 2, so the ammo check below confirms which one was taken.
  EXPECT_EQ(mover->gun.get(), twins.GetComponents<Gun>()[0]) << "the first component of the type";
  EXPECT_EQ(mover->gun->ammo, 1);
  EXPECT_EQ(mover->spawn.get(), loader.FindTemplate("Enemy"));
  EXPECT_EQ(mover->route[0].marker.get(), &twins);
  EXPECT_EQ(mover->route[1].marker.get(), loader.FindTemplate("Shot")->Find("Spark"));
  EXPECT_EQ(mover->home.marker.get(), &hero);

  auto* gun = hero.GetComponent<Gun>();
  // The file gives the object path "Hero"; the field's type, Ref<Mover>, decides which component
  // of Hero is meant.
  EXPECT_EQ(gun->owner.get(), mover);
  ASSERT_EQ(gun->muzzles.size(), 2u);
  // A null in the list gives an empty reference but keeps its slot, so "Twins" stays at index 1.
  EXPECT_FALSE(gun->muzzles[0]);
  EXPECT_EQ(gun->muzzles[1].get(), &twins);
}

TEST_F(Loads, EverythingIsInPlaceBeforeTheFirstAwake) {
  auto* mover = arena.roots[0]->GetComponent<Mover>();
  EXPECT_EQ(Mover::awakes, 1) << "the template's mover never wakes";
  // 4 is the value in the file; waking before the fields were set would have recorded the default
  // 2.5.
  EXPECT_EQ(mover->speedAtAwake, 4.0f);
  EXPECT_TRUE(mover->targetAtAwake);
}

TEST_F(Loads, TemplateCopiesPointAtThemselvesAndTheTemplateStaysInert) {
  SceneObject* enemy = loader.FindTemplate("Enemy");
  ASSERT_NE(enemy, nullptr);
  EXPECT_TRUE(enemy->IsTemplate());
  EXPECT_FALSE(enemy->activeInHierarchy());
  EXPECT_EQ(w.Find("Enemy"), nullptr) << "templates are not findable";
  EXPECT_EQ(w.Find("Barrel"), nullptr);
  auto* tmplMover = enemy->GetComponent<Mover>();
  EXPECT_EQ(tmplMover->gun.get(), enemy->Find("Barrel")->GetComponent<Gun>());
  EXPECT_EQ(enemy->Find("Barrel")->GetComponent<Gun>()->owner.get(), tmplMover) << "\".\" is the template root";

  auto* hero = arena.roots[0]->GetComponent<Mover>();
  // Copies through Hero's own reference, as game code would, rather than looking the template up
  // by name.
  SceneObject& a = w.Instantiate(*hero->spawn);
  SceneObject& b = w.Instantiate(*hero->spawn, {5, 0, 0}, Quat::Identity());
  for (SceneObject* copy : {&a, &b}) {
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_TRUE(copy->activeInHierarchy());
    auto* m = copy->GetComponent<Mover>();
    auto* g = copy->Find("Barrel")->GetComponent<Gun>();
    EXPECT_EQ(m->target.get(), copy->Find("Barrel/Muzzle"));
    EXPECT_EQ(m->gun.get(), g);
    EXPECT_EQ(g->owner.get(), m);
    // This entry was "." in the file, so in a copy it must be that copy's root and not the
    // template's.
    EXPECT_EQ(g->muzzles[1].get(), copy);
    EXPECT_EQ(m->spawn.get(), loader.FindTemplate("Shot")) << "a reference out of the copied tree is kept";
  }
  // Guards against two copies sharing one gun, which would let a change to one enemy show in the
  // other.
  EXPECT_NE(a.GetComponent<Mover>()->gun.get(), b.GetComponent<Mover>()->gun.get());
  // One wake from Hero at load plus one for each of the two copies.
  EXPECT_EQ(Mover::awakes, 3);
}

TEST_F(Loads, TemplatesOutliveASceneSwitch) {
  // The builder succeeds without creating anything, so whatever is still there after the switch
  // was there before it.
  w.RegisterScene("Empty", [](World&) { return true; });
  w.LoadScene("Empty");
  w.Frame();
  EXPECT_EQ(w.Find("Hero"), nullptr);
  ASSERT_NE(loader.FindTemplate("Enemy"), nullptr);
  // Copying after the switch shows that the template's inner references are still good, not just
  // its root.
  SceneObject& copy = w.Instantiate(*loader.FindTemplate("Enemy"));
  EXPECT_EQ(copy.GetComponent<Mover>()->target.get(), copy.Find("Barrel/Muzzle"));
}

TEST_F(SceneTest, ATemplateMayReferToItself) {
  auto r = loader.LoadTemplateText(
      R"({"template": "Splitter", "root": {"name": "S", "components": [{"type": "TestMover", "fields": {"spawn": "template:Splitter"}}]}})",
      "Splitter.json");
  ASSERT_TRUE(r) << r.error;
  // The template's own name has to resolve while it is still being loaded, or this reference would
  // count as unknown.
  EXPECT_EQ(r.roots[0]->GetComponent<Mover>()->spawn.get(), r.roots[0]);
  // The root is called "S", so the name returned must come from the "template" key and not from
  // the object.
  EXPECT_EQ(loader.TemplateName(*r.roots[0]), "Splitter");
}

}  // namespace
}  // namespace recess::test
