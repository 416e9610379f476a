// The places drawn from models, in the window's screenshots: a scene written for each case (a
// content folder of one scene, with the bundled models), drawn under Xvfb and read back.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/app/window/png_image.h"
#include "tests/app/window/window_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using json = nlohmann::json;
using recess::testing::Png;
using recess::testing::RunShell;
using recess::testing::TempDir;
using recess::testing::WindowCommand;

json Obj(const std::string& name, json comps, json pos = {0, 0, 0}, json children = json::array()) {
  return {{"name", name}, {"position", pos}, {"components", comps}, {"children", children}};
}
json Comp(const std::string& type, json fields = json::object()) { return {{"type", type}, {"fields", fields}}; }
json Box(const std::string& name, json pos, json size, json color) {
  return Obj(name, {Comp("Renderer", {{"shape", "Box"}, {"size", size}, {"color", color}})}, pos);
}
json Camera(json pos, json rot) {
  json c = Obj("Main Camera", {Comp("Camera", {{"fieldOfView", 60}, {"background", {0.55, 0.75, 0.95, 1}}})}, pos);
  c["tag"] = "MainCamera";
  c["rotation"] = rot;
  return c;
}

struct Shot {
  Png png;
  int shapes = -1, models = -1;  ///< from --frame-stats
};

class PlacesLook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!recess::testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    std::filesystem::create_directories(dir.path() / "content" / "scenes");
    std::filesystem::create_directory_symlink(std::string(RECESS_CONTENT_DIR) + "/models", dir.path() / "content" / "models");
  }
  Shot Draw(const json& objects) {
    const auto content = dir.path() / "content";
    std::ofstream(content / "scenes" / "Look.json") << json{{"scene", "Look"}, {"buildIndex", 0}, {"objects", objects}}.dump(1);
    const auto png = dir.path() / "look.png";
    auto r = RunShell(WindowCommand("--no-autoplay --frame-stats --frames 3 --content " + content.string() +
                                    " --data-dir " + (dir.path() / "data").string() + " --screenshot " + png.string()));
    EXPECT_EQ(r.code, 0) << r.output;
    Shot s;
    EXPECT_TRUE(s.png.Load(png)) << r.output;
    std::smatch m;
    if (std::regex_search(r.output, m, std::regex("drawn from models max (\\d+), objects drawn as primitive shapes max (\\d+)")))
      s.models = std::stoi(m[1]), s.shapes = std::stoi(m[2]);
    EXPECT_GE(s.shapes, 0) << "--frame-stats says how many shapes were drawn: " << r.output;
    // LOOK_KEEP=/tmp/places_ keeps each picture (places_0.png, ...) to be looked at.
    if (const char* keep = std::getenv("LOOK_KEEP"))
      std::filesystem::copy_file(png, std::string(keep) + std::to_string(shots++) + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(png);
    return s;
  }
  TempDir dir;
  int shots = 0;
};

int Count(const Png& png, bool (*pick)(std::array<int, 3>)) {
  int n = 0;
  for (int y = 0; y < png.h; ++y)
    for (int x = 0; x < png.w; ++x) n += pick(png.at(x, y));
  return n;
}
bool Magenta(std::array<int, 3> c) { return c[0] > 150 && c[2] > 150 && c[1] < 90; }

// Where the wardrobe gives a place a model, the model is drawn and none of the shapes it stands
// for (bright magenta here, a colour no model has), however deep under it they are; a shape
// outside it is still drawn, and so is the same place under a name the wardrobe does not know.
TEST_F(PlacesLook, ThePrimitivePathDrawsNothingWhereAModelStands) {
  const json magenta = {1, 0, 1, 1};
  // The class room's model is laid out around x = 100 of its object, as its shapes are: the
  // object stands at x = -100, so the room is at the world's middle, before the camera.
  auto scene = [&](const std::string& roomName) {
    json desk = Box("Desk1", {97, 0.4, 1}, {1.2, 0.8, 0.7}, magenta);
    desk["children"].push_back(Box("Lid", {0, 0.5, 0}, {1.2, 0.1, 0.7}, magenta));
    json room = Obj(roomName, json::array(), {-100, 0, 0},
                    {Box("Floor", {100, 0, 0}, {14, 0.05, 14}, magenta), Box("WallBack", {100, 1.75, 7}, {14, 3.5, 0.2}, magenta),
                     desk});
    return json{Camera({0, 3.5, -6}, {20, 0, 0}), room, Box("Crate", {4, 0.5, -2}, {1, 1, 1}, magenta)};
  };
  const Shot mapped = Draw(scene("ClassRoom")), unknown = Draw(scene("Hall"));
  ASSERT_EQ(mapped.png.w, 1280);
  ASSERT_EQ(unknown.png.w, 1280);
  EXPECT_GT(Count(unknown.png, Magenta), 200000) << "a place the wardrobe does not know keeps its shapes";
  EXPECT_EQ(unknown.models, 0);
  EXPECT_EQ(unknown.shapes, 5);
  EXPECT_EQ(mapped.models, 1) << "the class room from its model";
  EXPECT_EQ(mapped.shapes, 1) << "only the crate outside it is a shape";
  const int crate = Count(mapped.png, Magenta);
  EXPECT_GT(crate, 2000) << "the crate outside the room is still drawn";
  EXPECT_LT(crate, 40000) << "and nothing else in magenta";
  // The model's floor and walls: warm wood below, and no sky where the back wall stands.
  const auto floor = mapped.png.at(640, 650);
  EXPECT_GT(floor[0], floor[2] + 40) << "a wooden floor " << recess::testing::Describe(floor);
  const auto wall = mapped.png.at(1000, 160);
  EXPECT_GT(wall[1], wall[2]) << "the back wall, not the sky " << recess::testing::Describe(wall);
}

json Person(const std::string& name, const std::string& tag, json pos) {
  json body = Comp("Renderer", {{"shape", "Capsule"}, {"size", {0.7, 1.8, 0.7}}, {"offset", {0, 0.9, 0}},
                                {"color", {0.2, 0.4, 0.85, 1}}});
  json head = Obj("Head", {Comp("Renderer", {{"shape", "Sphere"}, {"size", {0.45, 0.45, 0.45}}, {"color", {0.95, 0.8, 0.65, 1}}})},
                  {0, 1.95, 0});
  json o = Obj(name, {body}, pos, {head});
  o["tag"] = tag;
  return o;
}

// Looking straight down on the class room's model floor, 120 pixels a metre, the camera's right
// the world's x and its up the world's z.
json TopDown() {
  json c = Camera({0, 10, 0}, {90, 0, 0});
  c["components"][0]["fields"]["orthographic"] = true;
  c["components"][0]["fields"]["orthographicSize"] = 3;
  return c;
}
json Room() { return Obj("ClassRoom", json::array(), {-100, 0, 0}, {Box("Floor", {100, 0, 0}, {14, 0.05, 14}, {1, 0, 1, 1})}); }

int Brightness(const Png& png, int x0, int y0, int x1, int y1) {
  long sum = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const auto c = png.at(x, y);
      sum += c[0] + c[1] + c[2];
    }
  return n ? int(sum / n) : 0;
}

// A character's shadow falls on a floor drawn from a model as it does on a shape: away from the
// sun (which stands high, to the right and toward the camera's back), about a metre from its feet.
TEST_F(PlacesLook, ACharactersShadowFallsOnAModelsFloor) {
  const Shot empty = Draw({TopDown(), Room()});
  const Shot standing = Draw({TopDown(), Room(), Person("Student", "Player", {0, 0, 0})});
  ASSERT_EQ(empty.png.w, 1280);
  ASSERT_EQ(standing.png.w, 1280);
  EXPECT_EQ(standing.shapes, 0) << "the floor is the model's";
  // Up and to the left of the feet on the picture, clear of the body; on the far side, none.
  const int shade = Brightness(standing.png, 640 - 100, 360 - 110, 640 - 60, 360 - 70);
  const int bare = Brightness(empty.png, 640 - 100, 360 - 110, 640 - 60, 360 - 70);
  EXPECT_LT(shade, bare * 0.8) << "in the shadow " << shade << ", the same floor without anyone " << bare;
  const int lit = Brightness(standing.png, 640 + 60, 360 + 70, 640 + 100, 360 + 110);
  const int litBare = Brightness(empty.png, 640 + 60, 360 + 70, 640 + 100, 360 + 110);
  EXPECT_NEAR(lit, litBare, 6) << "on the sun's side the floor is as lit as without anyone";
}

// Looking down on the class room's floor from higher, 60 pixels a metre.
json HighTopDown() {
  json c = TopDown();
  c["components"][0]["fields"]["orthographicSize"] = 6;
  return c;
}
json CampusTree(json pos) {
  return Obj("Campus", json::array(), {0, 0, 0},
             {Obj("Tree1", {Comp("Renderer", {{"shape", "Box"}, {"size", {1, 4, 1}}, {"offset", {0, 2, 0}}, {"color", {1, 0, 1, 1}}})}, pos)});
}

// The scenery casts its shadows as the people do: a tree's crown darkens the floor away from the
// sun (towards the picture's upper left), and the sun's side of it keeps the floor's light, so no
// patch of the picture is lit otherwise than the floor without the tree, shadows aside.
TEST_F(PlacesLook, TheSceneryCastsItsShadow) {
  const Shot bare = Draw({HighTopDown(), Room()});
  const Shot tree = Draw({HighTopDown(), Room(), CampusTree({1.5, 0, -1.5})});
  ASSERT_EQ(bare.png.w, 1280);
  ASSERT_EQ(tree.png.w, 1280);
  EXPECT_EQ(tree.shapes, 0) << "the tree is drawn from its model";
  EXPECT_EQ(tree.models, 2) << "the room and the tree";
  // The crown's shadow: a couple of metres up the sun's line from the crown, clear of the crown.
  const int shade = Brightness(tree.png, 530, 300, 590, 360);
  const int floor = Brightness(bare.png, 530, 300, 590, 360);
  EXPECT_LT(shade, floor * 0.8) << "in the tree's shadow " << shade << ", the bare floor " << floor;
  // Beyond the crown on the sun's side the floor is as lit as without the tree.
  const int lit = Brightness(tree.png, 850, 560, 930, 640);
  const int litBare = Brightness(bare.png, 850, 560, 930, 640);
  EXPECT_NEAR(lit, litBare, 6) << "on the sun's side";
}

// A homework sheet glows and sparkles in its own warm colour, so it is seen across a room: around
// it, the floor is brighter and warmer than where there is none.
TEST_F(PlacesLook, AHomeworkSheetGlowsInItsColour) {
  json sheet = Obj("Homework1", {Comp("BoxCollider", {{"isTrigger", true}, {"size", {0.8, 0.8, 0.8}}}),
                                 Comp("Renderer", {{"shape", "Box"}, {"size", {0.8, 0.8, 0.8}}, {"color", {1, 1, 1, 1}}})},
                   {0, 0.9, 0});
  sheet["tag"] = "homework";
  const Shot without = Draw({TopDown(), Room()}), with = Draw({TopDown(), Room(), sheet});
  ASSERT_EQ(with.png.w, 1280);
  EXPECT_EQ(with.shapes, 0);
  EXPECT_GE(with.models, 2) << "the room and the sheet";
  // A ring round the sheet, half a metre out: the halo's.
  const auto a = with.png.at(640 + 60, 360), b = without.png.at(640 + 60, 360);
  EXPECT_GT(a[0] + a[1] + a[2], b[0] + b[1] + b[2] + 40) << recess::testing::Describe(a) << " against " << recess::testing::Describe(b);
  EXPECT_GE(a[0] - b[0], a[2] - b[2]) << "a warm glow: more red added than blue";
  EXPECT_GT(a[1] - b[1], a[2] - b[2]) << "and more green than blue";
}

}  // namespace
}  // namespace recess
