// The places and things the window draws from models: the mapping read from the wardrobe file,
// which shapes a model stands for, and that every object the bundled scenes map has a mesh the
// size of the shapes it replaces. No display: the window's own mapping and loader are asked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/window/draw_static.h"
#include "app/window/gfx_math.h"
#include "app/window/static_look.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "tests/support/temp_dir.h"

namespace recess::window {
namespace {

const std::string kModels = std::string(RECESS_CONTENT_DIR) + "/models";

// --- the mapping file ------------------------------------------------------------------------

TEST(StaticMap, ABrokenOneSaysWhereAndWhat) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"places": []})", "\"scenery\""},
      {R"({"scenery": [3], "places": []})", "\"scenery\": file names"},
      {R"({"scenery": ["a.glb"], "places": {}})", "\"places\": a list"},
      {R"({"scenery": ["a.glb"], "places": [7]})", "places[0]: an object"},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a"}, {"mesh": "b"}]})", "places[1]: matches nothing"},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A"}]})", "places[0]: \"mesh\""},
      {R"({"scenery": ["a.glb"], "places": [{"name": 4, "mesh": "a"}]})", "places[0]: name, nameHas"},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "motion": "fly"}]})", "places[0]: \"motion\""},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "glow": [1, 2]}]})", "places[0]: \"glow\""},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "fit": 1}]})", "places[0]: \"fit\""},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "nmae": "B"}]})", "places[0]: \"nmae\" is not a key"},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "with": "b"}]})", "places[0]: \"with\": a list"},
      {R"({"scenery": ["a.glb"], "places": [{"name": "A", "mesh": "a", "with": [""]}]})", "places[0]: \"with\": mesh names"},
  };
  recess::testing::TempDir dir;
  const std::string path = (dir.path() / "wears.map").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path) << c.text;
    std::string error;
    EXPECT_FALSE(StaticMap::Load(path, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(StaticMap::Load((dir.path() / "none.map").string(), error));
  EXPECT_NE(error.find("none.map: cannot be read"), std::string::npos) << error;
  // A wardrobe without places maps nothing, and that is no error.
  std::ofstream(path) << R"({"model": "people.glb", "rules": []})";
  auto empty = StaticMap::Load(path, error);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->rules.empty());
}

TEST(StaticMap, EachMotionIsReadByItsWord) {
  recess::testing::TempDir dir;
  const std::string path = (dir.path() / "wears.map").string();
  std::ofstream(path) << R"({"scenery": ["a.glb"], "places": [
      {"name": "A", "mesh": "a"}, {"name": "B", "mesh": "a", "motion": "still"}, {"name": "C", "mesh": "a", "motion": "bob"},
      {"name": "D", "mesh": "a", "motion": "spin"}, {"name": "E", "mesh": "a", "motion": "face"}]})";
  std::string error;
  auto map = StaticMap::Load(path, error);
  ASSERT_TRUE(map) << error;
  ASSERT_EQ(map->rules.size(), 5u);
  const StaticRule::Motion expected[] = {StaticRule::Still, StaticRule::Still, StaticRule::Bob, StaticRule::Spin,
                                         StaticRule::Face};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(map->rules[i].motion, expected[i]) << map->rules[i].name;
}

TEST(StaticMap, AMeshNoSceneryFileHasSaysWhichRule) {
  recess::testing::TempDir dir;
  std::filesystem::copy_file(kModels + "/places.glb", dir.path() / "places.glb");
  const std::string path = (dir.path() / "wears.map").string();
  std::ofstream(path) << R"({"scenery": ["places.glb"], "places": [{"name": "ClassRoom", "mesh": "classroom"},
                                                                    {"name": "Hall", "mesh": "hall"}]})";
  std::string error;
  auto map = StaticMap::Load(path, error);
  ASSERT_TRUE(map) << error;
  EXPECT_FALSE(StaticModels::Load(dir.path().string(), *map, error));
  EXPECT_NE(error.find("places[1]: mesh \"hall\""), std::string::npos) << error;
  std::ofstream(path) << R"({"scenery": ["places.glb"], "places": [{"name": "ClassRoom", "mesh": "classroom",
                                                                     "with": ["classroom", "annex"]}]})";
  map = StaticMap::Load(path, error);
  ASSERT_TRUE(map) << error;
  EXPECT_FALSE(StaticModels::Load(dir.path().string(), *map, error));
  EXPECT_NE(error.find("places[0]: mesh \"annex\""), std::string::npos) << error;
  std::ofstream(dir.path() / "places.glb") << "not a model";
  EXPECT_FALSE(StaticModels::Load(dir.path().string(), *map, error));
  EXPECT_NE(error.find("places.glb: "), std::string::npos) << error;
}

// A place in pieces draws each of them, its own mesh first; a rule that draws nothing draws none.
TEST(StaticModels, APlaceInPiecesDrawsEveryPiece) {
  StaticModels models;
  for (const char* n : {"grass", "trees_north", "trees_west", "hedges"}) models.meshes.push_back(StaticMesh{n});
  StaticRule ground;
  ground.mesh = "grass";
  ground.with = {"trees_west", "trees_north", "hedges"};
  EXPECT_EQ(models.Pieces(ground), (std::vector<int>{0, 2, 1, 3}));
  StaticRule one;
  one.mesh = "hedges";
  EXPECT_EQ(models.Pieces(one), (std::vector<int>{3}));
  StaticRule none;
  none.with = {"grass"};
  EXPECT_TRUE(models.Pieces(none).empty()) << "a part its parent's mesh shows";
}

// Rules match by exact name, part of a name in any case, tag and an ancestor's name; the first
// that holds wins, and every key given must hold.
TEST(StaticMap, TheFirstRuleWhoseEveryKeyHoldsIsTaken) {
  recess::testing::TempDir dir;
  const std::string path = (dir.path() / "wears.map").string();
  std::ofstream(path) << R"({"scenery": ["x.glb"], "places": [
      {"name": "Floor", "under": "Corridor", "mesh": "corridor_floor"},
      {"nameHas": "sheet", "tag": "homework", "mesh": "sheet"},
      {"tag": "homework", "mesh": "book"},
      {"name": "Floor", "mesh": "floor"}]})";
  std::string error;
  auto map = StaticMap::Load(path, error);
  ASSERT_TRUE(map) << error;
  struct Case {
    const char* name;
    const char* tag;
    std::vector<std::string> ancestors;
    int rule;
  };
  const Case cases[] = {
      {"Floor", "", {"Corridor", "School"}, 0},
      {"Floor", "", {"ClassRoom", "School"}, 3},
      {"Floor", "", {}, 3},
      {"FloorTile", "", {"Corridor"}, -1},
      {"HomeworkSheet2", "homework", {}, 1},
      {"Sheet1", "homework", {}, 1},
      {"Sheet1", "", {}, -1},
      {"Book1", "homework", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map->Match(c.name, c.tag, c.ancestors), c.rule);
  }
}

// --- which shapes a model stands for --------------------------------------------------------

TEST(StaticMatcher, AModelStandsForItsShapesButNotForCharactersOrThingsMappedApart) {
  recess::testing::TempDir dir;
  const std::string path = (dir.path() / "wears.map").string();
  std::ofstream(path) << R"({"scenery": ["x.glb"], "places": [
      {"name": "Room", "mesh": "room"}, {"name": "Lamp", "mesh": "lamp"}]})";
  std::string error;
  auto map = StaticMap::Load(path, error);
  ASSERT_TRUE(map) << error;
  World w;
  auto shape = [&](const std::string& name, SceneObject* parent) -> SceneObject& {
    SceneObject& o = w.CreateObject(name);
    if (parent) o.SetParent(parent);
    o.AddComponent<Renderer>();
    return o;
  };
  SceneObject& room = w.CreateObject("Room");
  SceneObject& floor = shape("Floor", &room);
  SceneObject& desk = shape("Desk", &floor);
  SceneObject& lamp = shape("Lamp", &room);
  SceneObject& bulb = shape("Bulb", &lamp);
  SceneObject& teacher = shape("Teacher", &room);
  SceneObject& hat = shape("Hat", &teacher);
  SceneObject& outside = shape("Tree", nullptr);
  w.Frame();
  std::vector<Renderer*> live(w.Live<Renderer>().begin(), w.Live<Renderer>().end());
  ASSERT_EQ(live.size(), 7u);
  StaticMatcher matcher(*map);
  StaticFrame frame;
  matcher.Gather(live, [&](const SceneObject& o) { return &o == &teacher; }, frame);
  auto covered = [&](SceneObject& o) { return frame.covered.count(o.GetComponent<Renderer>()) > 0; };
  EXPECT_TRUE(covered(floor));
  EXPECT_TRUE(covered(desk)) << "under the room, however deep";
  EXPECT_TRUE(covered(lamp));
  EXPECT_TRUE(covered(bulb));
  EXPECT_FALSE(covered(teacher)) << "a character keeps its own look";
  EXPECT_FALSE(covered(hat)) << "and so does what it wears";
  EXPECT_FALSE(covered(outside));
  std::set<std::string> placed;
  for (const StaticInstance& s : frame.instances) placed.insert(s.object->name());
  EXPECT_EQ(placed, (std::set<std::string>{"Room", "Lamp"})) << "each model once, the lamp apart from the room";
  // A room switched off draws nothing and covers nothing.
  room.SetActive(false);
  w.Frame();
  live.assign(w.Live<Renderer>().begin(), w.Live<Renderer>().end());
  matcher.Gather(live, [&](const SceneObject& o) { return &o == &teacher; }, frame);
  EXPECT_EQ(frame.instances.size(), 0u);
  EXPECT_EQ(frame.covered.size(), 0u);
}

// A bobbing thing rises and falls a few centimetres once a second and turns; a spinning one
// turns in place; one standing still stands where its object does.
TEST(StaticMotion, ThingsBobAndSpinFromTheGamesTimeOnly) {
  World w;
  SceneObject& o = w.CreateObject("Sheet");
  o.SetPosition({2, 1, 3});
  StaticMesh mesh;
  mesh.low = {-0.2f, -0.01f, -0.15f};
  mesh.high = {0.2f, 0.01f, 0.15f};
  StaticRule still, bob, spin;
  bob.motion = StaticRule::Bob;
  spin.motion = StaticRule::Spin;
  auto at = [&](const StaticRule& r, double t, Vec3 p) {
    const Vec4 v = Transform(PlacedModel(r, o, mesh, nullptr, t), p);
    return Vec3{v.x, v.y, v.z};
  };
  for (double t : {0.0, 0.25, 0.6}) {
    const Vec3 c = at(still, t, {});
    EXPECT_NEAR(c.y, 1, 1e-5);
    EXPECT_NEAR(c.x, 2, 1e-5);
  }
  float lowest = 9, highest = -9;
  for (int k = 0; k <= 20; ++k) {
    const float y = at(bob, k * 0.05, {}).y;
    lowest = std::min(lowest, y), highest = std::max(highest, y);
  }
  EXPECT_GT(highest - lowest, 0.08f) << "a bob a player sees";
  EXPECT_LT(highest - lowest, 0.2f) << "of a few centimetres";
  EXPECT_NEAR(at(bob, 1.0, {}).y, at(bob, 0.0, {}).y, 1e-4) << "once a second";
  // The spin turns a point off the middle about the object's upright axis.
  const Vec3 a = at(spin, 0.0, {0.2f, 0, 0}), b = at(spin, 0.5, {0.2f, 0, 0});
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_GT(std::hypot(a.x - b.x, a.z - b.z), 0.1f) << "half a second later it has turned";
  EXPECT_NEAR(at(spin, 3.0, {0.2f, 0, 0}).x, a.x, 1e-3) << "a whole turn in three seconds";
  EXPECT_NEAR(std::hypot(b.x - 2, b.z - 3), 0.2f, 1e-4) << "about its own middle";
}

// A thing that faces the camera (an action spot's icon) turns its front towards the eye about
// its upright axis from whichever side it is seen, whatever its object's own turn, and keeps
// its place and its height.
TEST(StaticMotion, AFacingThingTurnsItsFrontToTheEye) {
  World w;
  SceneObject& o = w.CreateObject("TalkSpot");
  o.SetPosition({2, 1, 3});
  o.SetRotation(Quat::Euler(0, 70, 0));
  StaticMesh mesh;
  mesh.low = {-0.3f, 0, -0.05f};
  mesh.high = {0.3f, 1.5f, 0.05f};
  StaticRule face;
  face.motion = StaticRule::Face;
  const Vec3 eyes[] = {{2, 4, -6}, {12, 2, 3}, {-5, 8, 9}, {2.1f, 1, 20}, {-1, 0, 2}};
  for (const Vec3& eye : eyes) {
    SCOPED_TRACE(::testing::Message() << eye.x << " " << eye.y << " " << eye.z);
    const Mat4 m = PlacedModel(face, o, mesh, nullptr, 1.3, {}, eye);
    auto at = [&](Vec3 p) {
      const Vec4 v = Transform(m, p);
      return Vec3{v.x, v.y, v.z};
    };
    const Vec3 middle = at({}), front = at({0, 0, 1}), top = at({0, 1, 0});
    EXPECT_NEAR(middle.x, 2, 1e-4);
    EXPECT_NEAR(middle.y, 1, 1e-4);
    EXPECT_NEAR(middle.z, 3, 1e-4);
    EXPECT_NEAR(top.y - middle.y, 1, 1e-4) << "upright";
    // The front's way along the ground is the way to the eye along the ground.
    const float fx = front.x - middle.x, fz = front.z - middle.z, ex = eye.x - 2, ez = eye.z - 3;
    EXPECT_NEAR(front.y, middle.y, 1e-4);
    EXPECT_GT((fx * ex + fz * ez) / std::hypot(ex, ez), 0.999f);
  }
  // The same at any time: it does not spin.
  EXPECT_EQ(PlacedModel(face, o, mesh, nullptr, 0, {}, eyes[0]).m, PlacedModel(face, o, mesh, nullptr, 2.2, {}, eyes[0]).m);
}

// A fitted model is stretched over its object's shape, whatever the shape's size.
TEST(StaticMotion, AFittedModelCoversItsShape) {
  World w;
  SceneObject& o = w.CreateObject("Zone");
  o.SetPosition({0, 1, 0});
  StaticMesh mesh;
  mesh.low = {-0.5f, -0.5f, -0.5f};
  mesh.high = {0.5f, 0.5f, 0.5f};
  StaticRule fit;
  fit.fit = true;
  const Vec3 size{3, 2, 1.5f};
  const Vec4 corner = Transform(PlacedModel(fit, o, mesh, &size, 0), mesh.high);
  EXPECT_NEAR(corner.x, 1.5f, 1e-5);
  EXPECT_NEAR(corner.y, 2.0f, 1e-5);
  EXPECT_NEAR(corner.z, 0.75f, 1e-5);
  // A shape laid off its object's pivot (a mat on the floor under a zone) takes the model along.
  const Vec3 mat{2, 0.05f, 2};
  const Vec4 low = Transform(PlacedModel(fit, o, mesh, &mat, 0, {0, -0.97f, 0}), mesh.low);
  EXPECT_NEAR(low.y, 1 - 0.97f - 0.025f, 1e-5);
  EXPECT_NEAR(low.x, -1, 1e-5);
  StaticRule own;
  const Vec4 kept = Transform(PlacedModel(own, o, mesh, &size, 0), mesh.high);
  EXPECT_NEAR(kept.x, 0.5f, 1e-5) << "unfitted, a model keeps its own size";
}

// --- the bundled mapping against the bundled scenes -----------------------------------------

struct Box3 {
  Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  bool empty() const { return low.x > high.x; }
  void Add(Vec3 p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
};

Vec3 JsonVec(const nlohmann::json& o, const char* key, Vec3 fallback) {
  if (!o.contains(key) || !o[key].is_array() || o[key].size() < 3) return fallback;
  return {o[key][0].get<float>(), o[key][1].get<float>(), o[key][2].get<float>()};
}

Mat4 Local(const nlohmann::json& o) {
  const Vec3 r = JsonVec(o, "rotation", {});
  return TranslateRotateScale(JsonVec(o, "position", {}), Quat::Euler(r.x, r.y, r.z), JsonVec(o, "scale", Vec3::One()));
}

const nlohmann::json* ShapeOf(const nlohmann::json& o) {
  if (!o.contains("components")) return nullptr;
  for (const auto& c : o["components"])
    if (c.value("type", "") == "Renderer") return &c;
  return nullptr;
}

// As the window tells them: a tagged fighter, a thing with health, or a capsule body with a head.
bool IsPerson(const nlohmann::json& o) {
  const std::string tag = o.value("tag", "");
  if (tag == "Player" || tag == "Enemy" || tag == "CompanionAI") return true;
  for (const auto& c : o.value("components", nlohmann::json::array())) {
    const std::string t = c.value("type", "");
    if (t == "DeathHandler" || t == "CharacterController" || t == "HealthController") return true;
  }
  const nlohmann::json* shape = ShapeOf(o);
  bool head = false;
  for (const auto& k : o.value("children", nlohmann::json::array())) head |= k.value("name", "") == "Head";
  return shape && (*shape)["fields"].value("shape", "") == "Capsule" && head;
}

// The UI's own elements are drawn by the UI, never as shapes in the world.
bool IsUi(const nlohmann::json& o) {
  if (!o.contains("components")) return false;
  for (const auto& c : o["components"]) {
    const std::string t = c.value("type", "");
    if (t == "RectTransform" || t == "Canvas") return true;
  }
  return false;
}

void AddBox(Vec3 size, Vec3 offset, const Mat4& frame, Box3& into) {
  for (int k = 0; k < 8; ++k) {
    const Vec3 c{offset.x + (k & 1 ? 0.5f : -0.5f) * size.x, offset.y + (k & 2 ? 0.5f : -0.5f) * size.y,
                 offset.z + (k & 4 ? 0.5f : -0.5f) * size.z};
    const Vec4 p = Transform(frame, c);
    into.Add({p.x, p.y, p.z});
  }
}

// What an object looks like (its shape) and how far it reaches (its shape and its collider: a
// zone's mat is flat, its trigger reaches up).
void AddShapeAndCollider(const nlohmann::json& o, const Mat4& frame, Box3& looks, Box3& reaches) {
  if (!o.contains("components")) return;
  for (const auto& c : o["components"]) {
    const std::string type = c.value("type", "");
    const nlohmann::json f = c.value("fields", nlohmann::json::object());
    if (type == "Renderer") {
      AddBox(JsonVec(f, "size", Vec3::One()), JsonVec(f, "offset", {}), frame, looks);
      AddBox(JsonVec(f, "size", Vec3::One()), JsonVec(f, "offset", {}), frame, reaches);
    }
    if (type == "BoxCollider") AddBox(JsonVec(f, "size", Vec3::One()), JsonVec(f, "center", {}), frame, reaches);
    if (type == "SphereCollider") AddBox(Vec3::One() * (2 * f.value("radius", 0.5f)), JsonVec(f, "center", {}), frame, reaches);
  }
}

TEST(SceneryModels, EveryMappedObjectOfTheBundledScenesHasAMeshTheSizeOfItsShapes) {
  std::string error;
  auto map = StaticMap::Load(kModels + "/wears.map", error);
  ASSERT_TRUE(map) << error;
  ASSERT_FALSE(map->rules.empty());
  auto models = StaticModels::Load(kModels, *map, error);
  ASSERT_TRUE(models) << error;
  std::set<size_t> used;
  int checked = 0;
  // The shapes (and colliders) a mapped object stands for, in its own frame: its own and its
  // descendants', but people's and those mapped apart.
  std::function<void(const nlohmann::json&, const Mat4&, std::vector<std::string>, Box3&, Box3&)> cover =
      [&](const nlohmann::json& o, const Mat4& frame, std::vector<std::string> ancestors, Box3& looks, Box3& reaches) {
        AddShapeAndCollider(o, frame, looks, reaches);
        ancestors.insert(ancestors.begin(), o.value("name", ""));
        if (!o.contains("children")) return;
        for (const auto& k : o["children"]) {
          if (IsPerson(k) || map->Match(k.value("name", ""), k.value("tag", ""), ancestors) >= 0) continue;
          cover(k, frame * Local(k), ancestors, looks, reaches);
        }
      };
  std::function<void(const nlohmann::json&, std::vector<std::string>, const std::string&)> visit =
      [&](const nlohmann::json& o, std::vector<std::string> ancestors, const std::string& file) {
        if (IsUi(o)) return;
        const std::string name = o.value("name", "");
        // A person keeps its own look, but what it carries may be a model (the guide arrow).
        const int rule = IsPerson(o) ? -1 : map->Match(name, o.value("tag", ""), ancestors);
        if (rule >= 0) {
          used.insert(size_t(rule));
          const StaticRule& r = map->rules[size_t(rule)];
          SCOPED_TRACE(file + ": " + name + " as \"" + r.mesh + "\"");
          Box3 shapes, reach;
          cover(o, Mat4::Identity(), ancestors, shapes, reach);
          EXPECT_FALSE(shapes.empty()) << "a mapped object stands for shapes";
          if (!r.mesh.empty() && !shapes.empty()) {
            const int m = models->Find(r.mesh);
            ASSERT_GE(m, 0);
            StaticMesh mesh = models->meshes[size_t(m)];
            for (const std::string& piece : r.with) {  // a place in pieces: all of them together
              const int k = models->Find(piece);
              ASSERT_GE(k, 0) << piece;
              const StaticMesh& p = models->meshes[size_t(k)];
              mesh.low = {std::min(mesh.low.x, p.low.x), std::min(mesh.low.y, p.low.y), std::min(mesh.low.z, p.low.z)};
              mesh.high = {std::max(mesh.high.x, p.high.x), std::max(mesh.high.y, p.high.y), std::max(mesh.high.z, p.high.z)};
              mesh.count += p.count;
            }
            EXPECT_GE(mesh.count / 3, 12u);
            ++checked;
            if (r.fit) {
              EXPECT_NE(ShapeOf(o), nullptr) << "a fitted model takes its own shape's size";
            } else {
              // Each way, no smaller than its shapes and no bigger than their reach, within a band,
              // and it stands where they stood.
              const Vec3 want = shapes.high - shapes.low, most = reach.high - reach.low, have = mesh.high - mesh.low;
              const float big = std::max({most.x, most.y, most.z});
              const float slack = std::max(0.25f, 0.15f * big);
              auto axis = [](Vec3 v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; };
              for (int a = 0; a < 3; ++a) {
                EXPECT_GT(axis(have, a), axis(want, a) * 0.6f - slack) << "axis " << a << ": " << axis(have, a) << " against its shapes' " << axis(want, a);
                EXPECT_LT(axis(have, a), axis(most, a) * 1.6f + slack) << "axis " << a << ": " << axis(have, a) << " against their reach " << axis(most, a);
              }
              const Vec3 mid = (reach.low + reach.high) * 0.5f, at = (mesh.low + mesh.high) * 0.5f;
              EXPECT_LT((mid - at).Length(), 0.35f * big + 0.3f) << "its middle against the shapes'";
            }
          }
        }
        ancestors.insert(ancestors.begin(), name);
        for (const auto& k : o.value("children", nlohmann::json::array())) visit(k, ancestors, file);
      };
  for (const auto& dir : {"scenes", "prefabs"})
    for (const auto& entry : std::filesystem::directory_iterator(std::string(RECESS_CONTENT_DIR) + "/" + dir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
      ASSERT_FALSE(doc.is_discarded()) << entry.path();
      if (doc.contains("objects"))
        for (const auto& o : doc["objects"]) visit(o, {}, entry.path().filename().string());
      if (doc.contains("root")) visit(doc["root"], {}, entry.path().filename().string());
    }
  EXPECT_GT(checked, 0);
  for (size_t i = 0; i < map->rules.size(); ++i)
    EXPECT_TRUE(used.count(i)) << "places[" << i << "] (" << map->rules[i].mesh << ") matches no object of the bundled content";
}

}  // namespace
}  // namespace recess::window
