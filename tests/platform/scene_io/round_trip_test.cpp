// Load, dump, load into a fresh world, dump: the JSON must not change, and a file written in
// the dump's own form must dump back exactly as written.

#include <gmock/gmock.h>

#include "fixtures.h"

namespace recess::test {
namespace {

// This text is compared with the dump as parsed JSON, so the layout is free but the content is
// not: an entry the dump leaves out, or one it adds, breaks the comparison. Paths in the fields
// start from the template's root, so "Trail" is its child.
const char* kBullet = R"({
  "template": "Bullet",
  "root": {
    "name": "Bullet",
    "components": [{"type": "TestGun", "fields": {"ammo": 1, "owner": null, "muzzles": ["Trail", "."]}}],
    "children": [{"name": "Trail"}]
  }
})";

// The scene uses every reference form these tests cover: an object path, a component named by its
// object's path ("Player/Hand" for a gun), a template, an object inside a template, and null.
// Player comes first yet points at Yard Gate and its Post, so references can only be resolved once
// later objects exist. Values at their defaults must stay out of this text because the dump omits
// them; Muzzle, for instance, is a name and nothing else.
const char* kYard = R"({
  "scene": "Yard",
  "buildIndex": 2,
  "objects": [
    {
      "name": "Player",
      "tag": "Player",
      "position": [1.5, 0, -2],
      "rotation": [30, 45, 10],
      "scale": [2, 2, 2],
      "components": [
        {"type": "TestMover", "fields": {
          "loop": true, "laps": -3, "speed": 0.1, "label": "runner", "offset": [0.25, -1, 3],
          "tint": [1, 0.5, 0, 0.75], "mood": "Angry", "target": "Yard Gate/Post", "gun": "Player/Hand",
          "spawn": "template:Bullet", "steps": [3, 1, 2], "flags": [true, false],
          "route": [{"at": [1, 2, 3], "wait": 0.5, "marker": "Yard Gate"}, {"at": [0, 0, 0], "wait": 0, "marker": null}],
          "home": {"at": [9, 0, 9], "wait": 2, "marker": "template:Bullet/Trail"}}},
        {"type": "TestMarker", "enabled": false}
      ],
      "children": [
        {"name": "Hand",
         "components": [{"type": "TestGun", "fields": {"ammo": 12, "owner": "Player", "muzzles": ["Player/Hand/Muzzle", "Yard Gate"]}}],
         "children": [{"name": "Muzzle"}]}
      ]
    },
    {"name": "Yard Gate", "active": false, "children": [{"name": "Post", "tag": "Finish"}]}
  ]
})";

// After a failed load this is value-initialised: both dumps are null JSON and the count is 0, so
// later comparisons in the caller fail instead of reading missing roots.
struct Loaded {
  SceneJson templ, scene;
  size_t objects;
};

// The template has to be loaded first, because the scene names template:Bullet and
// template:Bullet/Trail. Failures are recorded with EXPECT, which does not leave the function, so
// the early return is what keeps front() from being called on an empty list.
Loaded LoadAndDump(World& w, const std::string& templText, const std::string& sceneText) {
  auto& loader = w.Get<SceneLoader>();
  auto t = loader.LoadTemplateText(templText, "Bullet.json");
  EXPECT_TRUE(t) << t.error;
  auto s = loader.LoadSceneText(sceneText, "Yard.json");
  EXPECT_TRUE(s) << s.error;
  if (!t || !s) return {};
  return {DumpTemplate(t.name, *t.roots.front()), DumpScene(s.name, s.buildIndex, s.roots), w.ObjectCount()};
}

TEST_F(SceneTest, FileInDumpFormDumpsBackAsWrittenAndSurvivesAFreshWorld) {
  Loaded first = LoadAndDump(w, kBullet, kYard);
  EXPECT_EQ(first.templ, SceneJson::parse(kBullet));
  EXPECT_EQ(first.scene, SceneJson::parse(kYard)) << first.scene.dump(2);

  // A second world holds none of the first one's objects or templates, so each reference has to be
  // resolved from the dumped text alone.
  World fresh;
  fresh.log().SetEcho(false);
  Loaded second = LoadAndDump(fresh, first.templ.dump(2), first.scene.dump(2));
  EXPECT_EQ(second.templ, first.templ);
  EXPECT_EQ(second.scene, first.scene) << second.scene.dump(2);
  // The count covers the whole world, so it also catches objects that a load created but that the
  // two dumps do not list.
  EXPECT_EQ(second.objects, first.objects);
}

// A content folder's scene is checked and recorded at boot; every switch to it builds from that
// record: the same objects, fields and references as its file, each switch with its own copies.
TEST_F(SceneTest, EachSwitchToALoadedSceneBuildsWhatItsFileDescribes) {
  TempFolder dir;
  dir.Write("prefabs/Bullet.json", kBullet);
  dir.Write("scenes/Yard.json", kYard);
  ContentReport report = loader.LoadContent(dir.path());
  ASSERT_TRUE(report) << testing::PrintToString(report.errors);
  // With the scene files gone, the switches below can only succeed from what LoadContent recorded.
  std::filesystem::remove_all(dir.path() / "scenes");
  const SceneJson expected = SceneJson::parse(kYard);
  std::vector<ObjectId> before;
  // The second round shows that building, waking and running the scene once did not alter the
  // record, and that the first round's two top-level objects are gone: a leftover would make the
  // root count exceed 2.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(w.LoadScene("Yard"));
    w.Frame();
    const std::vector<SceneObject*> roots = w.Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(DumpScene("Yard", 2, roots), expected) << DumpScene("Yard", 2, roots).dump(2);
    auto* mover = roots[0]->GetComponent<Mover>();
    ASSERT_NE(mover, nullptr);
    // Comparing pointers proves that the reference leads to this round's object; the dump alone
    // would show just a path, which is the same in both rounds.
    EXPECT_EQ(mover->target.get(), roots[1]->Find("Post")) << "a reference to another top-level object";
    EXPECT_EQ(mover->gun.get(), roots[0]->Find("Hand")->GetComponent<Gun>());
    EXPECT_EQ(mover->spawn.get(), loader.FindTemplate("Bullet"));
    EXPECT_FLOAT_EQ(mover->speedAtAwake, 0.1f) << "fields are in place before anything wakes";
    EXPECT_TRUE(mover->targetAtAwake);
    EXPECT_FALSE(roots[1]->activeSelf());
    std::vector<ObjectId> ids{roots[0]->id(), roots[1]->id()};
    // In the first round the earlier list is still empty, so this check has force from the second
    // round on.
    EXPECT_NE(ids, before) << "a switch builds new objects";
    before = ids;
  }
}

TEST_F(SceneTest, RuntimeChangesShowInTheDumpAndLoadBack) {
  auto t = loader.LoadTemplateText(kBullet, "Bullet.json");
  auto s = loader.LoadSceneText(kYard, "Yard.json");
  ASSERT_TRUE(t && s) << t.error << s.error;
  SceneObject& player = *s.roots[0];
  auto* mover = player.GetComponent<Mover>();
  mover->speed = 7.25f;
  mover->mood = Mood::Asleep;
  // The mover now refers to the object it sits on, which must come out as the plain path "Player".
  mover->target = Ref<SceneObject>(&player);
  // An emptied list has to be written as an empty array. Its key stays in the dump, so the loaded
  // copy gets no entries back.
  mover->route.clear();
  player.SetLocalEulerAngles({0, -90, 0});
  // The new object is appended after Hand, which is why the dump is read at child index 1 below.
  w.CreateObject("Loose", &player);

  SceneJson dumped = DumpScene("Yard", 2, s.roots);
  const SceneJson& fields = dumped["objects"][0]["components"][0]["fields"];
  // 7.25 has an exact binary form, so float and double agree and no tolerance is needed.
  EXPECT_EQ(fields["speed"], 7.25);
  EXPECT_EQ(fields["mood"], "Asleep");
  EXPECT_EQ(fields["target"], "Player");
  EXPECT_EQ(fields["route"], SceneJson::array());
  EXPECT_EQ(dumped["objects"][0]["rotation"], SceneJson::parse("[0, 270, 0]")) << "angles come back in [0, 360)";
  EXPECT_EQ(dumped["objects"][0]["children"][1]["name"], "Loose");

  World fresh;
  fresh.log().SetEcho(false);
  // The changed scene still refers to the Bullet template through spawn and home, so the fresh
  // world needs that template before the scene.
  ASSERT_TRUE(fresh.Get<SceneLoader>().LoadTemplateText(kBullet, "Bullet.json"));
  auto again = fresh.Get<SceneLoader>().LoadSceneText(dumped.dump(), "dumped.json");
  ASSERT_TRUE(again) << again.error;
  EXPECT_EQ(DumpScene("Yard", 2, again.roots), dumped);
}

TEST_F(SceneTest, DumpOfASubtreeIsRelativeToItAndMarksReferencesOutsideIt) {
  auto t = loader.LoadTemplateText(kBullet, "Bullet.json");
  auto s = loader.LoadSceneText(kYard, "Yard.json");
  ASSERT_TRUE(t && s) << t.error << s.error;
  // Hand lies inside Player, so its own child, Player/Hand/Muzzle in the scene, becomes just
  // Muzzle. Player and Yard Gate are not below Hand and cannot be given as relative paths.
  SceneObject& hand = *s.roots[0]->Find("Hand");
  SceneJson j = DumpObject(hand);
  const SceneJson& gun = j["components"][0]["fields"];
  EXPECT_EQ(gun["muzzles"][0], "Muzzle");
  EXPECT_EQ(gun["muzzles"][1], SceneJson::parse(R"({"outside": "Yard Gate"})"));
  EXPECT_EQ(gun["owner"], SceneJson::parse(R"({"outside": "Player"})"));

  // The debug dump is readable, but a reference it cannot express is refused on load.
  SceneJson asTemplate = {{"template", "Hand"}, {"root", j}};
  auto back = loader.LoadTemplateText(asTemplate.dump(), "hand.json");
  EXPECT_FALSE(back);
  // The message starts with the JSON path of the refused value, so the test pins both where the
  // loader stopped and why.
  EXPECT_THAT(back.error, testing::HasSubstr("/root/components/0/fields/owner: expected an object path"));
}

// Every type the registry knows at this point, with its default field values: the dump of
// what was loaded loads back to the same dump. Objects are dumped before they wake, so the
// check is about the file format and not about what a type's Awake changes.
TEST_F(SceneTest, EveryRegisteredTypeRoundTrips) {
  // Only types with a make function are taken, and their order here fixes the order of the
  // objects: object i carries types[i].
  std::vector<const ComponentType*> types;
  for (const ComponentType* t : Components().All())
    if (t->make) types.push_back(t);
  // Without a lower bound, an empty registry would let the loops below pass without checking
  // anything.
  ASSERT_GE(types.size(), 3u);

  SceneJson scene = {{"scene", "All"}, {"objects", SceneJson::array()}};
  for (size_t i = 0; i < types.size(); ++i)
    scene["objects"].push_back({{"name", "o" + std::to_string(i)}, {"components", {{{"type", types[i]->name}}}}});

  // The open batch holds back waking while the objects are loaded and dumped, and aborting it
  // discards them. The dump must be taken in between, since the roots may not be used after the
  // abort.
  auto dumpOnce = [&](World& world, const std::string& text) {
    world.BeginBatch();
    auto r = world.Get<SceneLoader>().LoadSceneText(text, "all.json");
    EXPECT_TRUE(r) << r.error;
    for (size_t i = 0; i < r.roots.size(); ++i) {
      EXPECT_EQ(r.roots[i]->components().size(), 1u);
      EXPECT_EQ(r.roots[i]->components()[0]->Type().name, types[i]->name);
    }
    // The text gives no build index, so -1 is passed for both dumps.
    SceneJson dumped = DumpScene("All", -1, r.roots);
    world.AbortBatch();
    return dumped;
  };
  // The hand-built text has no fields, so it is not compared itself. The first dump spells out
  // what was loaded and becomes the input and the yardstick for the second.
  SceneJson first = dumpOnce(w, scene.dump());
  ASSERT_EQ(first["objects"].size(), types.size());
  World fresh;
  fresh.log().SetEcho(false);
  SceneJson second = dumpOnce(fresh, first.dump());
  EXPECT_EQ(second, first);
  // Aborting the batch must leave nothing behind in the world.
  EXPECT_EQ(w.ObjectCount(), 0u);
}

}  // namespace
}  // namespace recess::test

namespace recess::test {
namespace {

// A dumped rotation is the same turn; away from straight up or down, the same angles too.
TEST_F(SceneTest, RotationsDumpAsTheSameTurn) {
  // The cases close in on the awkward places: pitches just short of the poles (89.5 and -89.9),
  // straight down the axis at 90 where yaw and roll turn about the same line, a yaw that could
  // round up to 360, and a half turn.
  const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 0, 0}, {89.5f, 10, 20}, {-89.9f, 170, -60},
                        {90, 30, 0}, {90, 30, 40}, {0, 359.9999f, 0}, {180, 0, 0}};
  for (Vec3 c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    SceneObject& o = w.CreateObject("o");
    o.SetLocalEulerAngles(c);
    SceneJson j = DumpObject(o);
    Vec3 e;
    // An unrotated object has no rotation entry in its dump, so the angles then stay at the
    // vector's default.
    if (j.contains("rotation")) e = {j["rotation"][0].get<float>(), j["rotation"][1].get<float>(), j["rotation"][2].get<float>()};
    for (float a : {e.x, e.y, e.z}) {
      EXPECT_GE(a, 0);
      // The upper bound is exclusive: 359.9999 may come back as itself or as 0, but not as 360.
      EXPECT_LT(a, 360);
    }
    Quat back = Quat::Euler(e);
    // Two directions at right angles determine a turn completely. Comparing them also avoids
    // comparing quaternions, where q and -q stand for the same turn.
    EXPECT_LT(Distance(back * Vec3::Forward(), o.localRotation() * Vec3::Forward()), 1e-4f);
    EXPECT_LT(Distance(back * Vec3::Up(), o.localRotation() * Vec3::Up()), 1e-4f);
    // Angles are compared only where they are unique. The limit lets 89.5 and -89.9 through and
    // leaves out 90, and also 180, 0, 0, which is the same turn as 0, 180, 180.
    if (std::fabs(c.x) < 89.95f) {
      // The remainder ignores whole turns: -45 comes back as 315, the difference is 360, and the
      // remainder is 0.
      EXPECT_NEAR(std::remainder(e.x - c.x, 360.0f), 0, 0.01);
      EXPECT_NEAR(std::remainder(e.y - c.y, 360.0f), 0, 0.01);
      EXPECT_NEAR(std::remainder(e.z - c.z, 360.0f), 0, 0.01);
    }
    w.Destroy(&o);
    w.Frame();
  }
}

}  // namespace
}  // namespace recess::test
