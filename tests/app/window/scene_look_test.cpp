// What the window draws of a scene, checked in its screenshots: small scenes written for each
// case (a content folder of one scene), drawn under Xvfb and read back pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/window/png_image.h"
#include "tests/app/window/window_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_dir.h"

namespace recess {
namespace {

using json = nlohmann::json;
using recess::testing::Describe;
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
json Camera(json pos, bool orthographic, json rot = {0, 0, 0}) {
  json c = Obj("Main Camera",
               {Comp("Camera", {{"orthographic", orthographic}, {"orthographicSize", 5}, {"fieldOfView", 60},
                                {"background", {0.55, 0.75, 0.95, 1}}})},
               pos);
  c["tag"] = "MainCamera";
  c["rotation"] = rot;
  return c;
}
// A person as the bundled content builds one: a capsule body from the feet up and a head.
json Person(const std::string& name, const std::string& tag, json pos, json color, json extra = json::array()) {
  json comps = {Comp("Renderer", {{"shape", "Capsule"}, {"size", {0.7, 1.8, 0.7}}, {"offset", {0, 0.9, 0}},
                                  {"color", color}})};
  for (auto& c : extra) comps.push_back(c);
  json head = Obj("Head", {Comp("Renderer", {{"shape", "Sphere"}, {"size", {0.45, 0.45, 0.45}},
                                             {"color", {0.95, 0.8, 0.65, 1}}})},
                  {0, 1.95, 0});
  json o = Obj(name, comps, pos, {head});
  if (!tag.empty()) o["tag"] = tag;
  return o;
}

// Draws `objects` as the only scene of a content folder; `input` is an input script.
class SceneLook : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!recess::testing::OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
  }
  Png Draw(const json& objects, int frames = 3, const std::string& input = "") {
    const auto content = dir.path() / "content";
    std::filesystem::create_directories(content / "scenes");
    std::ofstream(content / "scenes" / "Look.json") << json{{"scene", "Look"}, {"buildIndex", 0}, {"objects", objects}}.dump(1);
    std::string args = "--no-autoplay --content " + content.string() + " --data-dir " + (dir.path() / "data").string() +
                       " --frames " + std::to_string(frames) + " --screenshot " + (dir.path() / "look.png").string();
    if (!input.empty()) {
      std::ofstream(dir.path() / "look.input") << input;
      args += " --input " + (dir.path() / "look.input").string();
    }
    auto r = RunShell(WindowCommand(args));
    EXPECT_EQ(r.code, 0) << r.output;
    Png png;
    EXPECT_TRUE(png.Load(dir.path() / "look.png")) << r.output;
    // LOOK_KEEP=/tmp/look_ keeps each picture (look_0.png, look_1.png, ...) to be looked at.
    if (const char* keep = std::getenv("LOOK_KEEP")) std::filesystem::copy_file(dir.path() / "look.png", std::string(keep) + std::to_string(shots++) + ".png", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(dir.path() / "look.png");
    return png;
  }
  TempDir dir;
  int shots = 0;
};

// A see-through shape lets the sky behind it show; an opaque one in front of it hides both.
TEST_F(SceneLook, SeeThroughShapesBlendOverTheSky) {
  Png png = Draw({Camera({0, 0, -10}, false), Box("Glass", {-2, 0, 0}, {2, 2, 0.1}, {1, 0, 0, 0.5}),
                  Box("Wall", {2, 0, -1}, {2, 2, 0.1}, {0, 0.8, 0, 1}),
                  Box("GlassBehindWall", {2, 0, 1}, {2, 2, 0.1}, {1, 0, 0, 0.5})});
  ASSERT_EQ(png.w, 1280);
  auto glass = png.at(640 - 125, 360);
  EXPECT_GT(glass[0], 150) << "red glass " << Describe(glass);
  EXPECT_GT(glass[2], 90) << "with the sky through it " << Describe(glass);
  auto wall = png.at(640 + 125, 360);
  EXPECT_GT(wall[1], 100) << "the wall hides the glass behind it " << Describe(wall);
  EXPECT_LT(wall[0], 40) << Describe(wall);
}

// A parallel camera shows 5 units above and below its centre (72 pixels a unit at 720
// rows), whatever the distance: a box far away keeps its size, and covers what the same box
// would in perspective leave to the sky.
TEST_F(SceneLook, AParallelCameraKeepsSizesWhateverTheDistance) {
  const json yellow = {1, 0.9, 0.1, 1};
  for (bool orthographic : {true, false}) {
    SCOPED_TRACE(orthographic ? "parallel" : "perspective");
    Png png = Draw({Camera({0, 0, -10}, orthographic), Box("Far", {4, 0, 40}, {2, 2, 0.1}, yellow)});
    ASSERT_EQ(png.w, 1280);
    // In parallel the box spans x 856..1000 and y 288..432 (pixels, from the top).
    int covered = 0;
    for (int x : {870, 928, 990})
      for (int y : {300, 360, 420}) covered += png.at(x, y)[2] < 90 && png.at(x, y)[0] > 150;
    EXPECT_EQ(covered, orthographic ? 9 : 0);
    // Just outside: the sky.
    EXPECT_GT(png.at(845, 360)[2], 150) << Describe(png.at(845, 360));
    EXPECT_GT(png.at(1012, 360)[2], 150) << Describe(png.at(1012, 360));
  }
}

json Label(const std::string& text, float characterSize, json color) {
  return Comp("TextMesh", {{"text", text}, {"characterSize", characterSize}, {"color", color}});
}

// Text in the world: on a sign it wraps within the sign's width, free-standing it is one line
// where its object stands, and behind a wall it is hidden. Parallel camera, 72 pixels a unit.
TEST_F(SceneLook, TextInTheWorldWrapsOnItsSignAndHidesBehindWalls) {
  json sign = Box("Sign", {0, 0, 0}, {6, 3, 0.2}, {0.1, 0.1, 0.15, 1});
  sign["components"].push_back(Label("one two three four five six seven eight nine ten", 0.6f, {1, 1, 1, 1}));
  json free = Obj("Free", {Label("FREE", 1, {1, 0.9, 0.1, 1})}, {0, 3.6, 0});
  json hidden = Obj("Hidden", {Label("HIDDEN", 1, {1, 1, 1, 1})}, {0, -3.6, 5});
  Png png = Draw({Camera({0, 0, -10}, true), sign, free, hidden, Box("Wall", {0, -3.6, 2}, {8, 1.4, 0.1}, {0.3, 0.3, 0.3, 1})});
  ASSERT_EQ(png.w, 1280);
  auto white = [&](int x, int y) {
    auto p = png.at(x, y);
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
  };
  // The sign spans x 424..856, y 252..468.
  int inside = 0, outside = 0, rows = 0;
  for (int y = 200; y < 520; ++y) {
    bool any = false;
    for (int x = 300; x < 980; ++x) {
      if (!white(x, y)) continue;
      bool in = x >= 424 && x < 856 && y >= 252 && y < 468;
      (in ? inside : outside) += 1;
      any = true;
    }
    rows += any;
  }
  EXPECT_GT(inside, 400) << "the words are on the sign";
  EXPECT_EQ(outside, 0) << "and stay within it";
  // Wrapped: the written rows span more than two lines' height (0.6 units, 43 pixels each).
  EXPECT_GT(rows, 2 * 43) << "lines of text rows";
  // "FREE" around (640, 101), in yellow.
  int yellow = 0;
  for (int y = 70; y < 135; ++y)
    for (int x = 540; x < 740; ++x) {
      auto p = png.at(x, y);
      yellow += p[0] > 200 && p[1] > 180 && p[2] < 90;
    }
  EXPECT_GT(yellow, 150) << "free-standing text is drawn";
  // Behind the wall (y 569..669): nothing white.
  int seen = 0;
  for (int y = 560; y < 680; ++y)
    for (int x = 300; x < 980; ++x) seen += white(x, y);
  EXPECT_EQ(seen, 0) << "the wall hides what is written behind it";
}

// The map belongs to the play screen: a dim over the whole screen (an open window) covers it
// as it covers the rest, and the dim's corners are the screen's own.
TEST_F(SceneLook, AWindowsDimCoversTheMap) {
  json player = Obj("P", json::array(), {0, 0, 0});
  player["tag"] = "Player";
  json map = Obj("Map", {Comp("MapController", {{"target", "P"}, {"zoom", 1}})});
  json dim = Obj("Canvas", {Comp("Canvas", {{"sortingOrder", 10}, {"referenceResolution", {1280, 720, 0}}}),
                            Comp("RectTransform", {{"sizeDelta", {1280, 720, 0}}})},
                 {0, 0, 0},
                 {Obj("Backdrop", {Comp("RectTransform", {{"sizeDelta", {1280, 720, 0}}}),  // just the screen, as the fade
                                   Comp("Image", {{"color", {0, 0, 0, 0.45}}})})});
  const json scene = {Camera({0, 3, -10}, false), player, map};
  json dimmed = scene;
  dimmed.push_back(dim);
  Png open = Draw(scene), covered = Draw(dimmed);
  ASSERT_EQ(open.w, 1280);
  ASSERT_EQ(covered.w, 1280);
  // The player's arrow in the middle of the map (top right), bright blue until dimmed.
  auto arrow = open.at(1175, 195), under = covered.at(1175, 195);
  EXPECT_GT(arrow[2], 220) << Describe(arrow);
  EXPECT_LT(under[2], 170) << "dimmed like the rest " << Describe(under);
  // The screen's corner is dimmed too: no rounded edge of the dim leaves it bright.
  auto corner = covered.at(0, 0), openCorner = open.at(0, 0);
  EXPECT_LT(corner[2], openCorner[2] * 0.7) << Describe(corner) << " " << Describe(openCorner);
}

// A camera that follows the player stays on the player's side of a wall behind it: the player
// backs up to a wall, and what lies ahead (a red box) is still in view, not the wall.
TEST_F(SceneLook, AFollowingCameraStaysOutOfTheWallBehind) {
  json camera = Camera({0, 3.2, -6}, false, {15, 0, 0});
  json player = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
  player["children"].push_back(camera);
  const json red = {0.9, 0.1, 0.1, 1};
  Png png = Draw({player, Box("Wall", {0, 2, -3}, {20, 6, 1}, {0.5, 0.5, 0.5, 1}), Box("Ahead", {2.5, 1, 8}, {2, 2, 2}, red)});
  ASSERT_EQ(png.w, 1280);
  int redPixels = 0, wallPixels = 0;
  for (int y = 0; y < 720; y += 4)
    for (int x = 0; x < 1280; x += 4) {
      auto p = png.at(x, y);
      redPixels += p[0] > 120 && p[1] < 60 && p[2] < 60;
      wallPixels += std::abs(p[0] - p[1]) < 6 && std::abs(p[1] - p[2]) < 6 && p[0] > 60;
    }
  EXPECT_GT(redPixels, 200) << "the box ahead is in view";
  EXPECT_LT(wallPixels, 20000) << "the wall does not fill the picture";
}

// Backed up close to a wall, the camera that follows the player neither sits at the back of the
// player's head nor lets the head and body hide the way ahead: it looks down over the head from the
// near side of the wall (and under a ceiling, if there is one), so the player is seen (the head
// and body a small part of the picture) and so is a low box ahead of them.
TEST_F(SceneLook, AFollowingCameraCloseToAWallLooksOverThePlayersHead) {
  struct Case {
    const char* name;
    float behind;   ///< from the player's feet back to the wall's face
    float ceiling;  ///< its underside, or 0 for none
  };
  const Case cases[] = {{"wall 0.6 behind", 0.6f, 0},
                        {"wall 1.2 behind", 1.2f, 0},
                        {"wall 2 behind", 2.0f, 0},
                        {"wall 1.2 behind, ceiling at 3.2", 1.2f, 3.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json camera = Camera({0, 3.2, -6}, false, {15, 0, 0});
    json player = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
    player["children"].push_back(camera);
    json scene = {player, Box("Wall", {0, 2, -c.behind - 0.5f}, {20, 6, 1}, {0.5, 0.5, 0.5, 1}),
                  Box("Ahead", {0, 0.4, 4}, {1.6, 0.8, 1.6}, {0.1, 0.8, 0.1, 1})};
    const json yellow = {0.95, 0.85, 0.1, 1};
    if (c.ceiling > 0) scene.push_back(Box("Ceiling", {0, c.ceiling + 0.5f, 0}, {20, 1, 20}, yellow));
    Png png = Draw(scene);
    ASSERT_EQ(png.w, 1280);
    int skin = 0, body = 0, ahead = 0, over = 0, all = 0;
    for (int y = 0; y < 720; y += 4)
      for (int x = 0; x < 1280; x += 4) {
        auto p = png.at(x, y);
        ++all;
        skin += p[0] > 140 && p[1] > 100 && p[0] > p[2] + 40 && p[1] > p[2] + 15;
        body += p[2] > 120 && p[0] < 90 && p[2] > p[1] + 40;
        ahead += p[1] > 120 && p[0] < 80 && p[2] < 80;
        over += p[0] > 150 && p[1] > 130 && p[2] < 60;
      }
    EXPECT_LT(skin, all / 12) << "the head fills " << 100 * skin / all << "% of the picture";
    EXPECT_GT(body, all / 100) << "the player's body is in view";
    EXPECT_LT(body, all / 4) << "the player's body fills " << 100 * body / all << "% of the picture";
    EXPECT_GT(ahead, all / 200) << "the box ahead is in view";
    EXPECT_LT(over, all / 20) << "the camera went through the ceiling";
  }
}

// A player pressed into a thin wall (the head inside it) is still seen from behind, in front of
// the wall: the wall the head is in does not pull the camera into the head.
TEST_F(SceneLook, AFollowingCameraStaysBehindAPlayerPressedIntoAWall) {
  json camera = Camera({0, 3.2, -6}, false, {15, 0, 0});
  json player = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
  player["children"].push_back(camera);
  Png png = Draw({player, Box("Wall", {0, 2, 0.1}, {20, 6, 0.3}, {0.5, 0.5, 0.5, 1})});
  ASSERT_EQ(png.w, 1280);
  int body = 0, wall = 0, all = 0;
  for (int y = 0; y < 720; y += 4)
    for (int x = 0; x < 1280; x += 4) {
      auto p = png.at(x, y);
      ++all;
      body += p[2] > 120 && p[0] < 90 && p[2] > p[1] + 40;
      wall += std::abs(p[0] - p[1]) < 8 && std::abs(p[1] - p[2]) < 8 && p[0] > 50 && p[0] < 140;
    }
  EXPECT_GT(body, all / 400) << "the player's back is in view";
  EXPECT_GT(wall, all / 2) << "the wall around the player is in view, " << 100 * wall / all << "% of the picture";
}

// Where a figure stands out from the sky in a picture of people in front of a parallel camera:
// the columns and rows its pixels cover, and its shape as a mask around its feet.
struct Silhouette {
  int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
  std::vector<bool> mask;  ///< kSpan x kSpan pixels, centred on the feet column, bottom at the feet
  static constexpr int kSpan = 400;
  int height() const { return bottom - top; }
  int WidthAt(int y) const {  // in mask rows, 0 at the feet
    int n = 0;
    for (int x = 0; x < kSpan; ++x) n += mask[size_t(kSpan - 1 - y) * kSpan + size_t(x)];
    return n;
  }
};

bool IsSky(const Png& png, int x, int y) {
  auto p = png.at(x, y), sky = png.at(2, y);  // the left edge is sky in these pictures
  return std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]) < 30;
}

Silhouette Cut(const Png& png, int feetX, int feetY) {
  Silhouette s;
  s.mask.assign(size_t(Silhouette::kSpan) * Silhouette::kSpan, false);
  for (int my = 0; my < Silhouette::kSpan; ++my)
    for (int mx = 0; mx < Silhouette::kSpan; ++mx) {
      int x = feetX - Silhouette::kSpan / 2 + mx, y = feetY - Silhouette::kSpan + 1 + my;
      if (x < 3 || y < 0 || x >= png.w || y >= png.h || IsSky(png, x, y)) continue;
      s.mask[size_t(my) * Silhouette::kSpan + size_t(mx)] = true;
      s.top = std::min(s.top, y);
      s.bottom = std::max(s.bottom, y);
      s.left = std::min(s.left, x);
      s.right = std::max(s.right, x);
    }
  return s;
}

// The share of pixels where two shapes differ, of those either covers.
double Apart(const Silhouette& a, const Silhouette& b) {
  size_t both = 0, either = 0;
  for (size_t i = 0; i < a.mask.size(); ++i) {
    both += a.mask[i] && b.mask[i];
    either += a.mask[i] || b.mask[i];
  }
  return either ? 1.0 - double(both) / double(either) : 0;
}

// The player, a bully, the companion and a teacher, all built alike by the content (a capsule
// and a head) and all in one colour: their shapes alone tell them apart. Seen from the front
// by a parallel camera 90 pixels a unit (feet on row 612).
TEST_F(SceneLook, PeopleReadApartByTheirShape) {
  const json grey = {0.5, 0.5, 0.5, 1};
  struct Who {
    const char* name;
    const char* tag;
    float x;
  };
  const Who people[] = {{"Student", "Player", -5.4f}, {"bully", "Enemy", -1.8f}, {"Max", "CompanionAI", 1.8f},
                        {"Teacher", "", 5.4f}};
  json scene = {Camera({0, 2.8, -10}, true)};
  scene[0]["components"][0]["fields"]["orthographicSize"] = 4;
  for (const Who& w : people) {
    json p = Person(w.name, w.tag, {w.x, 0, 0}, grey);
    p["rotation"] = {0, 180, 0};  // facing the camera
    scene.push_back(p);
  }
  Png png = Draw(scene);
  ASSERT_EQ(png.w, 1280);
  std::vector<Silhouette> shapes;
  for (const Who& w : people) shapes.push_back(Cut(png, int(640 + w.x * 90), int(360 + 2.8f * 90) - 1));
  for (size_t i = 0; i < shapes.size(); ++i) {
    ASSERT_GT(shapes[i].height(), 100) << people[i].name << " is drawn";
    for (size_t j = i + 1; j < shapes.size(); ++j)
      EXPECT_GT(Apart(shapes[i], shapes[j]), 0.2) << people[i].name << " and " << people[j].name << " look alike";
  }
  const Silhouette &student = shapes[0], &bully = shapes[1], &companion = shapes[2], &teacher = shapes[3];
  // At the chest (1.2 units up): the bully is the broadest.
  const int chest = int(1.2f * 90);
  EXPECT_GT(bully.WidthAt(chest), student.WidthAt(chest) * 1.25) << bully.WidthAt(chest) << " " << student.WidthAt(chest);
  EXPECT_GT(teacher.height(), student.height() * 1.08);
  EXPECT_LT(companion.height(), student.height() * 0.95);
  // Arms and legs: the body is not one capsule. Between the knees there is sky; beside the
  // chest, the arms stand wider than the torso at the waist.
  const int knee = int(0.4f * 90);
  for (size_t i : {0u, 1u, 2u}) {
    const int mid = Silhouette::kSpan / 2;
    EXPECT_FALSE(shapes[i].mask[size_t(Silhouette::kSpan - 1 - knee) * Silhouette::kSpan + mid])
        << people[i].name << " stands on two legs";
  }
}

// An attack swings the right arm forward and up; the body and head stay where they are. Seen
// from the player's right side (its forward is to the right of the picture).
TEST_F(SceneLook, AnAttackSwingsTheArmNotTheBody) {
  json player = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1},
                       {Comp("MeleeInput"), Comp("MeleeManager", {{"attackCooldown", 0.5}})});
  json camera = Camera({10, 1.5, 0}, true, {0, -90, 0});
  camera["components"][0]["fields"]["orthographicSize"] = 2;
  const json scene = {camera, player};
  // Pressed in frame 2; 9 frames later the swing is at its height.
  Png still = Draw(scene, 11), swing = Draw(scene, 11, "2 press space\n3 release space\n");
  ASSERT_EQ(still.w, 1280);
  ASSERT_EQ(swing.w, 1280);
  const int feetY = int(360 + 1.5f * 180) - 1;
  Silhouette a = Cut(still, 640, feetY), b = Cut(swing, 640, feetY);
  ASSERT_GT(a.height(), 200);
  EXPECT_NEAR(b.top, a.top, 2) << "the head stays put";
  EXPECT_NEAR(b.left, a.left, 3) << "the back does not lean";
  // Around the shoulders' height (1.3 to 1.8 units up) the arm reaches forward, well beyond
  // the chest.
  int reachStill = 0, reachSwing = 0;
  for (int up = int(1.3f * 180); up < int(1.8f * 180); ++up)
    for (int x = Silhouette::kSpan / 2; x < Silhouette::kSpan; ++x) {
      size_t row = size_t(Silhouette::kSpan - 1 - up) * Silhouette::kSpan;
      if (a.mask[row + size_t(x)]) reachStill = std::max(reachStill, x - Silhouette::kSpan / 2);
      if (b.mask[row + size_t(x)]) reachSwing = std::max(reachSwing, x - Silhouette::kSpan / 2);
    }
  EXPECT_GT(reachSwing, reachStill + 60) << "forward reach at the shoulder: " << reachStill << " then " << reachSwing;
}

// The sky darkens upwards from its horizon colour, and where the gradient starts there is no
// seam: the part below it is the same colour as the gradient's first row. Looked at along the
// middle column of an empty scene, row by row.
TEST_F(SceneLook, TheSkyDarkensUpwardsWithoutASeam) {
  Png png = Draw(json::array({Camera({0, 0, -10}, false)}));
  ASSERT_EQ(png.w, 1280);
  auto sum = [](std::array<int, 3> c) { return c[0] + c[1] + c[2]; };
  for (int y = 1; y < png.h; ++y) {
    const auto above = png.at(640, y - 1), here = png.at(640, y);
    int step = 0;
    for (int k = 0; k < 3; ++k) step = std::max(step, std::abs(above[k] - here[k]));
    ASSERT_LE(step, 3) << "a seam between rows " << y - 1 << " and " << y << ": " << Describe(above) << " over "
                       << Describe(here);
  }
  const auto top = png.at(640, 0), bottom = png.at(640, png.h - 1);
  EXPECT_LT(sum(top), sum(bottom) - 120) << "darker towards the top: " << Describe(top) << " over " << Describe(bottom);
  EXPECT_GT(top[2], top[0] + 60) << "and a deeper blue " << Describe(top);
}

// Under each character a dark blob, darker towards its middle, and round it a ring in its
// side's colour; one on no side has the blob alone. Four of them on grey ground, seen from
// straight above by a parallel camera 144 pixels a metre; each stands on a dot of its own so
// the marks are not hidden under a body.
TEST_F(SceneLook, GroundMarksTellTheSidesApart) {
  enum Ring { kBlue, kGreen, kRed, kNone };
  struct Who {
    const char* tag;
    Ring ring;
  };
  const Who people[] = {{"Player", kBlue}, {"CompanionAI", kGreen}, {"Enemy", kRed}, {"", kNone}};
  json camera = Camera({0, 10, 0}, true, {90, 0, 0});
  camera["components"][0]["fields"]["orthographicSize"] = 2.5;
  json scene = {camera, Box("Ground", {0, -0.05, 0}, {20, 0.1, 20}, {0.5, 0.5, 0.5, 1})};
  const float xs[] = {-3, -1, 1, 3};
  for (size_t i = 0; i < std::size(people); ++i) {
    json dot = Obj("Dot", {Comp("Renderer", {{"shape", "Sphere"}, {"size", {0.04, 0.04, 0.04}}, {"color", {1, 1, 1, 1}}})});
    json who = Obj(std::string("Someone") + std::to_string(i), {Comp("HealthController")}, {xs[i], 0, 0}, {dot});
    if (*people[i].tag) who["tag"] = people[i].tag;
    scene.push_back(who);
  }
  Png png = Draw(scene);
  ASSERT_EQ(png.w, 1280);
  const float perMetre = 360 / 2.5f;
  auto sum = [](std::array<int, 3> c) { return c[0] + c[1] + c[2]; };
  for (size_t i = 0; i < std::size(people); ++i) {
    SCOPED_TRACE(std::string("tag \"") + people[i].tag + "\"");
    // Along the line through the four (the marks are round, either side of the centre will do).
    auto at = [&](float metres) { return png.at(int(640 + (xs[i] + metres) * perMetre), 360); };
    const auto ground = at(0.62f), rim = at(0.45f), outerBlob = at(0.36f), midBlob = at(0.26f), core = at(0.12f);
    EXPECT_LT(std::abs(ground[0] - ground[2]), 12) << "grey ground beyond the marks " << Describe(ground);
    if (people[i].ring == kNone) {
      EXPECT_LE(std::abs(sum(rim) - sum(ground)), 6) << "no ring: ground at its radius " << Describe(rim);
    } else {
      const int own = people[i].ring == kBlue ? 2 : people[i].ring == kGreen ? 1 : 0;
      for (int k = 0; k < 3; ++k)
        if (k != own) {
          EXPECT_GT(rim[own], rim[k] + 40) << "the ring's colour " << Describe(rim);
        }
    }
    // Darker towards the middle: the ring (or the ground), then each blob over the one before.
    EXPECT_LT(sum(outerBlob), sum(rim) - 20) << Describe(outerBlob) << " inside " << Describe(rim);
    EXPECT_LT(sum(midBlob), sum(outerBlob) - 20) << Describe(midBlob) << " inside " << Describe(outerBlob);
    EXPECT_LT(sum(core), sum(midBlob) - 15) << Describe(core) << " inside " << Describe(midBlob);
  }
}

// The extent of everything but sky in columns from `x0` on.
struct Extent {
  int top = 1 << 30, bottom = -1, right = -1;
};
Extent ExtentFrom(const Png& png, int x0) {
  Extent e;
  for (int y = 0; y < png.h; ++y)
    for (int x = x0; x < png.w; ++x)
      if (!IsSky(png, x, y)) {
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
        e.right = std::max(e.right, x);
      }
  return e;
}

// The player's blow beats a bully with little health left; it falls over on its back and
// lies there, while one left alone stands. Seen from the side, 180 pixels a unit: the player
// on the left faces right, the bully 1.5 units in front of it faces back.
TEST_F(SceneLook, ABeatenBullyLiesOnTheGround) {
  json player = Person("Student", "Player", {0, 0, -1}, {0.2, 0.4, 0.85, 1},
                       {Comp("MeleeInput"), Comp("MeleeManager", {{"damage", 50}, {"reach", 2}})});
  json bully = Person("bully", "Enemy", {0, 0, 0.5}, {0.4, 0.4, 0.1, 1},
                      {Comp("HealthController", {{"currentHealth", 20}, {"maxHealth", 100}})});
  bully["rotation"] = {0, 180, 0};
  json camera = Camera({10, 1.5, 0}, true, {0, -90, 0});
  camera["components"][0]["fields"]["orthographicSize"] = 2;
  const json scene = {camera, player, bully};
  // Struck in frame 2; 48 frames (0.8 s) later it has long finished falling.
  Png alive = Draw(scene, 50), beaten = Draw(scene, 50, "2 press space\n3 release space\n");
  ASSERT_EQ(alive.w, 1280);
  ASSERT_EQ(beaten.w, 1280);
  const int feetY = int(360 + 1.5f * 180) - 1, bullyX = int(640 + 0.5f * 180);
  // Right of the player's reach only the bully is drawn.
  Extent standing = ExtentFrom(alive, bullyX - 50), lying = ExtentFrom(beaten, bullyX - 50);
  ASSERT_GT(standing.bottom, 0) << "the bully is drawn";
  ASSERT_GT(lying.bottom, 0) << "the beaten bully is still drawn";
  EXPECT_LT(standing.top, feetY - 2 * 180) << "the one left alone stands, head above two units";
  EXPECT_GT(lying.top, feetY - int(0.75f * 180)) << "the beaten one is no higher than its chest is deep";
  EXPECT_GT(lying.right, bullyX + int(1.6f * 180)) << "it lies at full length, head away from the player";
  EXPECT_NEAR(lying.bottom, feetY, 12) << "on the ground, not under it nor above it";
}

// Who is drawn broad: those who fight for the other side, whatever they are called, and the
// ones called bullies. Jo, who only races the player, is built like the kid he is in the yard
// before the race. Seen from the front, 90 pixels a unit; the chest's width tells.
TEST_F(SceneLook, BullyBuildsGoToFightersNotToRacers) {
  const json grey = {0.5, 0.5, 0.5, 1};
  struct Case {
    const char* name;
    const char* tag;
    json comps;
    bool broad;
  };
  const Case cases[] = {
      {"JoWaiting", "", json::array(), false},
      {"sidemission_racer_Jo", "Enemy",
       {Comp("CharacterController", {{"maxHealth", 1000}, {"currentHealth", 1000}}), Comp("MeleeInput")}, false},
      {"Thug", "Enemy", {Comp("MeleeInput"), Comp("MeleeManager")}, true},
      {"gang_bully1", "Enemy", {Comp("MeleeInput"), Comp("MeleeManager")}, true},
  };
  const float xs[] = {-4.5f, -1.5f, 1.5f, 4.5f};
  json scene = {Camera({0, 2.8, -10}, true)};
  scene[0]["components"][0]["fields"]["orthographicSize"] = 4;
  for (size_t i = 0; i < std::size(cases); ++i) {
    json p = Person(cases[i].name, cases[i].tag, {xs[i], 0, 0}, grey, cases[i].comps);
    p["rotation"] = {0, 180, 0};
    scene.push_back(p);
  }
  Png png = Draw(scene);
  ASSERT_EQ(png.w, 1280);
  const int chest = int(1.2f * 90);
  std::vector<int> widths;
  for (float x : xs) widths.push_back(Cut(png, int(640 + x * 90), int(360 + 2.8f * 90) - 1).WidthAt(chest));
  const int kid = widths[0];
  ASSERT_GT(kid, 30) << "the kid is drawn";
  for (size_t i = 1; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (cases[i].broad) EXPECT_GT(widths[i], kid * 1.25) << widths[i] << " against the kid's " << kid;
    else EXPECT_NEAR(widths[i], kid, 2) << "built like the kid";
  }
}

// A thing worn or held by a character drawn from a model is drawn from its own model, where its
// shape was: none of the shape's colour shows (bright magenta here, which no model has), and the
// picture differs from the empty-handed one around the hand and the head. A thing the wardrobe
// has no model for keeps its shape, so the colour test does see a shape drawn; a cap's visor is
// part of the cap's model and is not drawn on its own.
TEST_F(SceneLook, WhatTheyWearAndHoldIsDrawnFromItsModel) {
  std::filesystem::create_directories(dir.path() / "content");
  std::filesystem::create_directory_symlink(std::string(RECESS_CONTENT_DIR) + "/models", dir.path() / "content" / "models");
  const json magenta = {1, 0, 1, 1};
  auto thing = [&](const std::string& name, json pos, json size) {
    json o = Obj(name, {Comp("Renderer", {{"shape", "Box"}, {"size", size}, {"color", magenta}})}, pos);
    return o;
  };
  auto scene = [&](json rightHand, json hats) {
    json p = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
    p["rotation"] = {0, 180, 0};  // facing the camera
    p["children"].push_back(Obj("RightHand", json::array(), {0, 0, 0}, rightHand));
    p["children"].push_back(Obj("Hats", json::array(), {0, 0, 0}, hats));
    json camera = Camera({0, 1.2, -10}, true);
    camera["components"][0]["fields"]["orthographicSize"] = 1.6;
    // Behind the player, drawn after what it holds: the shapes are still drawn as shapes.
    return json{camera, p, Box("Wall", {2.0, 1.2, 3}, {1.5, 1.0, 0.2}, {0.1, 0.8, 0.1, 1})};
  };
  json cap = thing("Cap", {0, 2.16, 0}, {0.5, 0.14, 0.5});
  cap["children"].push_back(thing("Visor", {0, -0.05, 0.32}, {0.34, 0.04, 0.22}));
  const Png bare = Draw(scene(json::array(), json::array()));
  const Png dressed = Draw(scene(json{thing("Bat", {0.42, 1.1, 0.3}, {0.1, 0.9, 0.1})}, json{cap}));
  const Png unknown = Draw(scene(json{thing("Flag", {0.42, 1.1, 0.3}, {0.1, 0.9, 0.1})}, json::array()));
  ASSERT_EQ(bare.w, 1280);
  ASSERT_EQ(dressed.w, 1280);
  ASSERT_EQ(unknown.w, 1280);
  auto count = [](const Png& png, auto&& pick) {
    int n = 0;
    for (int y = 0; y < png.h; ++y)
      for (int x = 0; x < png.w; ++x) n += pick(png.at(x, y), x, y) ? 1 : 0;
    return n;
  };
  auto isMagenta = [](std::array<int, 3> c, int, int) { return c[0] > 150 && c[2] > 150 && c[1] < 90; };
  EXPECT_GT(count(unknown, isMagenta), 200) << "a thing with no model keeps its shape";
  EXPECT_EQ(count(dressed, isMagenta), 0) << "no shape drawn for the bat, the cap or its visor";
  // 225 pixels a unit, the camera 1.2 units up at the picture's middle. The player faces the
  // camera: its right hand is on the picture's left.
  auto differs = [&](int x0, int x1, int y0, int y1) {
    return count(dressed, [&](std::array<int, 3> c, int x, int y) {
      if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
      const auto b = bare.at(x, y);
      return std::abs(c[0] - b[0]) + std::abs(c[1] - b[1]) + std::abs(c[2] - b[2]) > 60;
    });
  };
  const int cx = 640, cy = 360;
  auto px = [&](float x) { return cx + int(x * 225); };
  auto py = [&](float y) { return cy - int((y - 1.2f) * 225); };
  EXPECT_GT(differs(px(-0.7f), px(-0.2f), py(1.6f), py(0.6f)), 300) << "the bat in the right hand";
  // In the palette's colours: wood brown where the bat is, the wall still green behind.
  const int wood = count(dressed, [&](std::array<int, 3> c, int x, int y) {
    return x >= px(-0.7f) && x < px(-0.2f) && y >= py(1.6f) && y < py(0.6f) && c[0] > c[2] + 25 && c[1] > c[2];
  });
  EXPECT_GT(wood, 150) << "the bat is wood brown";
  const auto wall = dressed.at(px(2.0f), py(1.2f));
  EXPECT_TRUE(wall[1] > 120 && wall[0] < 90 && wall[2] < 90) << Describe(wall);
  EXPECT_GT(differs(px(-0.35f), px(0.35f), py(2.45f), py(2.05f)), 300) << "the cap on the head";
}


// What a model-drawn character holds casts its shadow with it: seen from above, a player holding
// a bat darkens more of a pale floor, on the side away from the sun, than the same player
// empty-handed (the shadow keeps the floor's grey; the bat itself is wood brown).
TEST_F(SceneLook, WhatTheyHoldCastsAShadow) {
  std::filesystem::create_directories(dir.path() / "content");
  std::filesystem::create_directory_symlink(std::string(RECESS_CONTENT_DIR) + "/models", dir.path() / "content" / "models");
  auto scene = [&](json rightHand) {
    json p = Person("Student", "Player", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
    p["children"].push_back(Obj("RightHand", json::array(), {0, 0, 0}, rightHand));
    json camera = Camera({0, 12, 0}, true, {90, 0, 0});
    camera["components"][0]["fields"]["orthographicSize"] = 3;
    return json{camera, p, Box("Floor", {0, -0.05, 0}, {12, 0.1, 12}, {0.92, 0.92, 0.92, 1})};
  };
  json bat = Obj("Bat", {Comp("Renderer", {{"shape", "Box"}, {"size", {0.1, 0.9, 0.1}}, {"color", {1, 0, 1, 1}}})},
                 {0.42, 1.1, 0.3});
  bat["rotation"] = {0, 0, 90};  // held out sideways: its shadow falls clear of the body's
  const Png bare = Draw(scene(json::array()));
  const Png holding = Draw(scene(json{bat}));
  auto shaded = [](const Png& png) {
    const auto lit = png.at(4, 4);  // a corner of the floor, far from everyone
    int n = 0;
    for (int y = 0; y < png.h; ++y)
      for (int x = 0; x < png.w; ++x) {
        const auto c = png.at(x, y);
        const bool grey = std::abs(c[0] - c[1]) < 14 && std::abs(c[1] - c[2]) < 14;
        n += grey && c[0] < lit[0] - 40 && c[0] > lit[0] / 3 ? 1 : 0;  // not the bat's black grip
      }
    return n;
  };
  const int without = shaded(bare), with = shaded(holding);
  EXPECT_GT(without, 500) << "the player's own shadow";
  EXPECT_GT(with, without + 50) << "the bat's shadow beside the player's: " << with << " against " << without;
}


// The brush while painting and the homework while writing are shown in the hand, from the
// wearables model, even though the scene gives the character no such object; a character that
// holds a scene object of that mesh shows its own and no second one in the hand. A wardrobe of
// our own gives a painter and a writer their clip as what they do standing still.
TEST_F(SceneLook, TheBrushAndTheHomeworkAreInTheHand) {
  const auto models = dir.path() / "content" / "models";
  std::filesystem::create_directories(models);
  for (const char* f : {"people.glb", "wearables.glb"})
    std::filesystem::create_symlink(std::string(RECESS_CONTENT_DIR) + "/models/" + f, models / f);
  auto wardrobe = [&](bool held) {
    json w = {{"model", "people.glb"},
              {"wearables", "wearables.glb"},
              {"items", {{"OwnBrush", "Brush"}}},
              {"rules", {{{"name", "Painter"}, {"mesh", "classmate_a"}, {"clip", "paint"}},
                         {{"name", "Writer"}, {"mesh", "classmate_a"}, {"clip", "write"}}}}};
    if (held) w["held"] = {{"paint", {{"mesh", "Brush"}, {"bone", "hand.R"}}}, {"write", {{"mesh", "Homework"}, {"bone", "hand.L"}}}};
    std::ofstream(models / "wears.map") << w.dump(1);
  };
  auto scene = [&](const std::string& who, json children) {
    json p = Person(who, "", {0, 0, 0}, {0.2, 0.4, 0.85, 1});
    p["rotation"] = {0, 150, 0};  // facing the camera, turned a little to show the hand
    for (auto& c : children) p["children"].push_back(c);
    json camera = Camera({0, 1.3, -10}, true);
    camera["components"][0]["fields"]["orthographicSize"] = 1.5;
    return json{camera, p};
  };
  // Where two pictures of one pose differ: what is in the hand (the clip is the same in both).
  auto differs = [](const Png& a, const Png& b) {
    int n = 0;
    for (int y = 0; y < a.h; ++y)
      for (int x = 0; x < a.w; ++x) {
        const auto p = a.at(x, y), q = b.at(x, y);
        n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60 ? 1 : 0;
      }
    return n;
  };
  // The brush's wet end is paint red (the classmate wears none).
  auto red = [](const Png& png) {
    int n = 0;
    for (int y = 0; y < png.h; ++y)
      for (int x = 0; x < png.w; ++x) {
        const auto c = png.at(x, y);
        n += c[0] > 120 && c[0] > c[1] + 70 && c[0] > c[2] + 70 ? 1 : 0;
      }
    return n;
  };
  // A brush of the scene's own, small and inside the body where the hand is not: drawn there,
  // hidden, and none in the hand.
  json own = Obj("OwnBrush", {Comp("Renderer", {{"shape", "Box"}, {"size", {0.05, 0.3, 0.05}}, {"color", {1, 0, 1, 1}}})},
                 {0, 1.0, 0});
  own["scale"] = {0.2, 0.2, 0.2};
  wardrobe(false);
  const Png plainPainter = Draw(scene("Painter", json::array()), 20);
  const Png plainWriter = Draw(scene("Writer", json::array()), 20);
  wardrobe(true);
  const Png painter = Draw(scene("Painter", json::array()), 20);
  const Png writer = Draw(scene("Writer", json::array()), 20);
  const Png ownBrush = Draw(scene("Painter", json{own}), 20);
  EXPECT_GT(differs(painter, plainPainter), 150) << "the brush in the painter's hand";
  EXPECT_GT(red(painter), red(plainPainter) + 40) << "its wet end red";
  // In the raised hand, above the waist (the picture's middle is 1.3 m up), not at the feet.
  int high = 0, low = 0;
  for (int y = 0; y < painter.h; ++y)
    for (int x = 0; x < painter.w; ++x) {
      const auto c = painter.at(x, y), q = plainPainter.at(x, y);
      if (std::abs(c[0] - q[0]) + std::abs(c[1] - q[1]) + std::abs(c[2] - q[2]) > 60) (y < painter.h / 2 ? high : low)++;
    }
  EXPECT_GT(high, 4 * low) << "the brush at the hand: " << high << " pixels above the middle, " << low << " below";
  // And on the side of its right hand (the picture's left: it faces the camera).
  long sumX = 0, reds = 0;
  for (int y = 0; y < painter.h; ++y)
    for (int x = 0; x < painter.w; ++x) {
      const auto c = painter.at(x, y);
      if (c[0] > 120 && c[0] > c[1] + 70 && c[0] > c[2] + 70) sumX += x, ++reds;
    }
  ASSERT_GT(reds, 0);
  EXPECT_LT(sumX / reds, painter.w / 2) << "the brush's wet end at x " << sumX / reds;
  EXPECT_LT(differs(ownBrush, plainPainter), 20) << "its own brush stands in for the one in the hand";
  EXPECT_GT(differs(writer, plainWriter), 600) << "the homework in the writer's hand";
}

}  // namespace
}  // namespace recess
