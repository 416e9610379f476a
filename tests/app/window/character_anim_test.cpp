// The models the window dresses characters in, and the clip each character plays: asked of the
// window's own loader and animator, without a display.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/window/character_look.h"
#include "app/window/model_file.h"
#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/temp_dir.h"

namespace recess::window {
namespace {

const std::string kModels = std::string(RECESS_CONTENT_DIR) + "/models";

const ModelFile& People() {
  static const ModelFile file = [] {
    std::string error;
    auto f = LoadModelFile(kModels + "/people.glb", error);
    EXPECT_TRUE(f.has_value()) << error;
    return f ? std::move(*f) : ModelFile{};
  }();
  return file;
}

Vec3 Origin(const Mat4& m) { return {m.at(0, 3), m.at(1, 3), m.at(2, 3)}; }

// --- the model file --------------------------------------------------------------------------

TEST(PeopleModel, OneRigOfTwentyBonesWithEveryClip) {
  const ModelFile& f = People();
  EXPECT_EQ(f.joints.size(), 20u);
  for (const char* clip : {"idle", "walk", "run", "punch_a", "punch_b", "throw", "hit", "fall", "lie", "get_up", "sit",
                           "talk", "sad", "cheer", "sweep", "paint", "write"}) {
    const int i = f.Clip(clip);
    ASSERT_GE(i, 0) << clip;
    EXPECT_GT(f.clips[size_t(i)].length, 0.2f) << clip;
  }
  EXPECT_GT(f.baseColour.width, 0) << "the palette texture";
}

TEST(PeopleModel, EveryoneIsASkinnedMeshWithinTheTriangleBudget) {
  const ModelFile& f = People();
  for (const char* who : {"player", "classmate_a", "classmate_b", "classmate_c", "classmate_d", "teacher_a", "teacher_b",
                          "bully_a", "bully_b", "bully_c", "max", "jo", "rex"}) {
    const ModelMesh* m = f.Mesh(who);
    ASSERT_NE(m, nullptr) << who;
    EXPECT_LE(m->indices.size() / 3, 3000u) << who;
    EXPECT_GT(m->indices.size() / 3, 300u) << who;
    // Standing on the ground, about a student's height (a large head on top).
    EXPECT_NEAR(m->low.y, 0, 0.02) << who;
    EXPECT_GT(m->high.y, 2.0f) << who;
    // The top of the head follows the head, the soles the feet: joint numbers are the skeleton's.
    const SkinnedVertex* top = &m->vertices[0];
    const SkinnedVertex* sole = &m->vertices[0];
    for (const SkinnedVertex& v : m->vertices) {
      if (v.position[1] > top->position[1]) top = &v;
      if (v.position[1] < sole->position[1]) sole = &v;
    }
    EXPECT_EQ(f.joints[top->joints[0]].name, "head") << who;
    EXPECT_EQ(f.joints[sole->joints[0]].name.substr(0, 4), "foot") << who;
    // Faces point at several palette cells (skin, hair, clothes, eyes), and each triangle has
    // three corners and faces outwards: the same way round as its corners' normal, every one.
    std::set<std::pair<float, float>> cells;
    for (const SkinnedVertex& v : m->vertices) cells.insert({v.uv[0], v.uv[1]});
    EXPECT_GE(cells.size(), 6u) << who;
    int outwards = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const SkinnedVertex &a = m->vertices[m->indices[t]], &b = m->vertices[m->indices[t + 1]],
                          &c = m->vertices[m->indices[t + 2]];
      ASSERT_TRUE(m->indices[t] != m->indices[t + 1] && m->indices[t + 1] != m->indices[t + 2] &&
                  m->indices[t] != m->indices[t + 2]) << who;
      const Vec3 pa{a.position[0], a.position[1], a.position[2]};
      const Vec3 ab = Vec3{b.position[0], b.position[1], b.position[2]} - pa;
      const Vec3 ac = Vec3{c.position[0], c.position[1], c.position[2]} - pa;
      outwards += Dot(Cross(ab, ac), Vec3{a.normal[0], a.normal[1], a.normal[2]}) < 0 ? 1 : -1;
    }
    EXPECT_EQ(std::abs(outwards), int(m->indices.size() / 3)) << who;
    for (const SkinnedVertex& v : m->vertices) {
      int sum = 0;
      for (int k = 0; k < kJointsPerVertex; ++k) {
        sum += v.weights[k];
        ASSERT_LT(v.joints[k], f.joints.size());
      }
      ASSERT_EQ(sum, 255) << who;
    }
  }
}

TEST(PeopleModel, TheRestPoseLeavesTheMeshAsItIsAndAClipMovesIt) {
  const ModelFile& f = People();
  std::vector<JointPose> rest(f.joints.size());
  for (size_t i = 0; i < rest.size(); ++i) rest[i] = f.joints[i].rest;
  std::vector<Mat4> skin;
  SkinMatrices(f, rest, skin);
  for (const Mat4& m : skin)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) ASSERT_NEAR(m.at(r, c), r == c ? 1 : 0, 1e-4);
  // The engine is left-handed: the right hand is on +x, and the face looks along +z.
  const int hand = f.JointIndex("hand.R");
  ASSERT_GE(hand, 0);
  std::vector<Mat4> world;
  for (size_t i = 0; i < f.joints.size(); ++i) {
    const Mat4 own = PoseMatrix(f.joints[i].rest);
    world.push_back(f.joints[i].parent >= 0 ? world[size_t(f.joints[i].parent)] * own : own);
  }
  EXPECT_GT(Origin(world[size_t(hand)]).x, 0.3f);
  const int foot = f.JointIndex("foot.R");
  ASSERT_GE(foot, 0);
  // Halfway through a punch the right fist is well in front of the body.
  std::vector<JointPose> punch;
  SampleClip(f, f.clips[size_t(f.Clip("punch_a"))], 0.15f, false, punch);
  std::vector<Mat4> punchSkin;
  SkinMatrices(f, punch, punchSkin);
  const Vec4 fist = Transform(punchSkin[size_t(hand)], Origin(world[size_t(hand)]));
  EXPECT_GT(fist.z, 0.35f);
  // Lying, the head is near the ground.
  std::vector<JointPose> lie;
  SampleClip(f, f.clips[size_t(f.Clip("lie"))], 0.5f, true, lie);
  SkinMatrices(f, lie, skin);
  const int head = f.JointIndex("head");
  EXPECT_LT(Transform(skin[size_t(head)], Origin(world[size_t(head)])).y, 0.6f);
}

TEST(PeopleModel, ABrokenFileIsRefusedWithItsName) {
  recess::testing::TempDir dir;
  const std::string path = (dir.path() / "broken.glb").string();
  {
    std::ifstream in(kModels + "/people.glb", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  }
  std::string error;
  EXPECT_FALSE(LoadModelFile(path, error));
  EXPECT_NE(error.find("broken.glb"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(LoadModelFile((dir.path() / "missing.glb").string(), error));
  EXPECT_NE(error.find("missing.glb"), std::string::npos) << error;
}

// --- the wardrobe ----------------------------------------------------------------------------

TEST(Wardrobe, TheBundledOneDressesEachKindOfCharacter) {
  std::string error;
  auto w = Wardrobe::Load(kModels + "/wears.map", error);
  ASSERT_TRUE(w) << error;
  World world;
  struct Case {
    const char* name;
    const char* tag;
    std::vector<std::string> meshes;
  };
  const Case cases[] = {
      {"Student", "Player", {"player"}},
      {"Max", "CompanionAI", {"max"}},
      {"sidemission_racer_Jo", "Enemy", {"jo"}},
      {"sidemission_bully_Rex", "Enemy", {"rex"}},
      {"gang_bully1", "Enemy", {"bully_a", "bully_b", "bully_c"}},
      {"bully(pooled)", "Enemy", {"bully_a", "bully_b", "bully_c"}},
      {"teacher_MsReed", "", {"teacher_a"}},
      {"TeacherMrKim", "", {"teacher_b"}},
      {"Kid2", "", {"classmate_a", "classmate_b", "classmate_c", "classmate_d", "classmate_e"}},
  };
  for (const Case& c : cases) {
    SceneObject& o = world.CreateObject(c.name);
    if (*c.tag) o.SetTag(c.tag);
    const WearRule* r = w->Match(o);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_EQ(r->meshes, c.meshes) << c.name;
    for (const std::string& m : r->meshes) EXPECT_NE(People().Mesh(m), nullptr) << m;
  }
  SceneObject& bench = world.CreateObject("SamOnBench");
  EXPECT_EQ(w->Match(bench)->clip, "sit");
  // Max is smaller than the students, the teachers taller.
  EXPECT_NEAR(w->Match(world.CreateObject("Max"))->scale, 0.9f, 1e-6);
  EXPECT_GT(w->Match(world.CreateObject("teacher_MsReed"))->scale, 1.05f);
  EXPECT_EQ(w->Match(world.CreateObject("Student"))->scale, 1.0f) << "untagged, it is nobody in particular";
}

TEST(Wardrobe, ABrokenOneSaysWhereAndWhat) {
  recess::testing::TempDir dir;
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"[1, 2]", "not a JSON object"},
      {"{\"rules\": []}", "\"model\""},
      {"{\"model\": \"a.glb\", \"rules\": [{\"mesh\": \"x\"}]}", "rules[0]: matches nothing"},
      {"{\"model\": \"a.glb\", \"rules\": [{\"tag\": \"Player\"}]}", "rules[0]: \"mesh\""},
      {"{\"model\": \"a.glb\", \"rules\": [{\"tag\": \"Player\", \"mesh\": \"x\", \"scale\": 0}]}", "\"scale\""},
      {"{\"model\": \"a.glb\", \"wearables\": 3, \"rules\": []}", "\"wearables\""},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"items\": [1], \"rules\": []}", "\"items\""},
      {"{\"model\": \"a.glb\", \"items\": {\"Cap\": \"Cap\"}, \"rules\": []}", "without \"wearables\""},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"items\": {\"Cap\": 1}, \"rules\": []}", "items[\"Cap\"]"},
      {"{\"model\": \"a.glb\", \"held\": {\"paint\": {\"mesh\": \"Brush\", \"bone\": \"hand.R\"}}, \"rules\": []}",
       "\"held\" without \"wearables\""},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"held\": [], \"rules\": []}", "\"held\": an object"},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"held\": {\"paint\": \"Brush\"}, \"rules\": []}", "held[\"paint\"]"},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"held\": {\"paint\": {\"mesh\": \"Brush\"}}, \"rules\": []}",
       "held[\"paint\"]"},
      {"{\"model\": \"a.glb\", \"wearables\": \"w.glb\", \"held\": {\"write\": {\"mesh\": \"\", \"bone\": \"hand.L\"}}, \"rules\": []}",
       "held[\"write\"]"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir.path() / "wears.map").string();
    std::ofstream(path) << c.text;
    std::string error;
    EXPECT_FALSE(Wardrobe::Load(path, error)) << c.text;
    EXPECT_NE(error.find("wears.map"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

// --- what they wear and hold ------------------------------------------------------------------

// Every thing the school's player can wear or hold (each shop item, the broom, the backpack) is
// named in the wardrobe and found in the wearables model: an unskinned mesh on the palette, small,
// about the size of the shape it replaces, so it sits where that shape sat.
TEST(WearablesModel, EveryThingThePlayerWearsOrHoldsHasItsMesh) {
  std::string error;
  auto w = Wardrobe::Load(kModels + "/wears.map", error);
  ASSERT_TRUE(w) << error;
  ASSERT_FALSE(w->itemsModel.empty());
  auto items = LoadModelFile(kModels + "/" + w->itemsModel, error);
  ASSERT_TRUE(items) << error;
  EXPECT_GT(items->baseColour.width, 0) << "the palette texture";

  std::ifstream in(std::string(RECESS_CONTENT_DIR) + "/scenes/School.json");
  const nlohmann::json school = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(school.is_discarded());
  // The player's things are under these children of "Student"; the broom and backpack are them.
  const nlohmann::json* student = nullptr;
  std::vector<const nlohmann::json*> todo{&school};
  while (!todo.empty() && !student) {
    const nlohmann::json* j = todo.back();
    todo.pop_back();
    if (j->is_object() && j->value("name", "") == "Student" && j->contains("children")) student = j;
    if (j->is_object() || j->is_array())
      for (const auto& v : *j) todo.push_back(&v);
  }
  ASSERT_NE(student, nullptr);
  std::set<std::string> seen;
  std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
    const std::string name = o.value("name", "");
    for (const auto& c : o.value("components", nlohmann::json::array())) {
      if (c.value("type", "") != "Renderer") continue;
      const std::string* mesh = w->ItemFor(name);
      ASSERT_NE(mesh, nullptr) << name << " has no model in the wardrobe";
      seen.insert(name);
      if (mesh->empty()) continue;  // a part of its parent's model
      const ModelMesh* m = items->Mesh(*mesh);
      ASSERT_NE(m, nullptr) << name << ": mesh " << *mesh << " is not in " << w->itemsModel;
      EXPECT_GE(m->indices.size() / 3, 12u) << name;
      EXPECT_LE(m->indices.size() / 3, 400u) << name;
      for (const SkinnedVertex& v : m->vertices) {
        ASSERT_EQ(v.joints[0], 0) << name << " is one rigid piece";
        ASSERT_EQ(v.weights[0], 255) << name;
      }
      // Its largest extent against the shape's: near enough that it sits where the shape did.
      const nlohmann::json size = c["fields"].value("size", nlohmann::json{1, 1, 1});
      const float shape = std::max({size[0].get<float>(), size[1].get<float>(), size[2].get<float>()});
      const Vec3 e = m->high - m->low;
      const float model = std::max({e.x, e.y, e.z});
      EXPECT_GT(model, shape * 0.6f) << name;
      EXPECT_LT(model, shape * 1.6f) << name;
    }
    for (const auto& k : o.value("children", nlohmann::json::array())) visit(k);
  };
  for (const auto& child : (*student)["children"]) {
    const std::string n = child.value("name", "");
    if (n == "Hats" || n == "Watches" || n == "LeftHand" || n == "RightHand" || n == "Broom" || n == "Backpack") visit(child);
  }
  for (const char* kind : {"Glove", "Bat", "Ruler", "HockeyStick", "Pebble", "Rock", "LuckyStone", "Cap", "Beanie",
                           "Bandana", "DigitalWatch", "GoldWatch", "Bracers", "PunkBracers", "Broom", "Backpack"})
    EXPECT_TRUE(seen.count(kind)) << kind << " is not among the player's things in the school";
}

// --- which clip plays ------------------------------------------------------------------------

// A character on its own, moved by hand, with the window's animator looking at it each frame.
struct Picking : ::testing::Test {
  World w;
  SceneObject& c = w.CreateObject("Student");
  CharacterController* health = nullptr;
  MeleeManager* melee = nullptr;
  CharacterAnimator animator{w};
  ClipLengths lengths;
  std::string resting;

  void SetUp() override {
    c.SetTag("Player");
    health = c.AddComponent<CharacterController>();
    melee = c.AddComponent<MeleeManager>();
    melee->attackCooldown = 0.1f;
    for (const ModelClip& clip : People().clips) lengths.seconds[clip.name] = clip.length;
  }
  /// `frames` of 1/60 s, going at `velocity` metres a second.
  void Run(int frames, Vec3 velocity = {}) {
    for (int i = 0; i < frames; ++i) {
      c.Translate(velocity * (1.0f / 60));
      w.Frame();
      animator.Update(c, resting, lengths, 1.0f / 60);
      animator.EndFrame();
    }
  }
  std::string Clip() const {
    const CharacterAnim* a = animator.StateOf(c);
    return a ? a->clip : "(none)";
  }
};

TEST_F(Picking, SpeedPicksIdleWalkOrRun) {
  struct Case {
    float speed;
    const char* clip;
  };
  for (const Case& k : {Case{0, "idle"}, Case{1.5f, "walk"}, Case{2.5f, "walk"}, Case{5, "run"}, Case{0, "idle"}}) {
    Run(30, {k.speed, 0, 0});
    EXPECT_EQ(Clip(), k.clip) << k.speed << " m/s";
  }
}

TEST_F(Picking, ACharacterNotSeenInAFrameIsForgottenAndAFrameOfNoTimeMovesNothing) {
  animator.Update(c, resting, lengths, 0);  // the first frame drawn has no time before it
  animator.EndFrame();
  Run(30, {2, 0, 0});
  EXPECT_EQ(Clip(), "walk");
  animator.EndFrame();  // a frame without it: gone, or hidden
  EXPECT_EQ(animator.StateOf(c), nullptr);
}

TEST_F(Picking, ANewClipBlendsInOverAFifthOfASecond) {
  Run(10);
  ASSERT_EQ(Clip(), "idle");
  Run(4, {2, 0, 0});
  const CharacterAnim* a = animator.StateOf(c);
  ASSERT_EQ(a->clip, "walk");
  EXPECT_EQ(a->from, "idle");
  EXPECT_GT(a->blend, 0);
  EXPECT_LT(a->blend, 1);
  int frames = 0;
  while (animator.StateOf(c)->blend < 1 && frames < 60) Run(1, {2, 0, 0}), ++frames;
  // From the switch: between 0.15 and 0.25 s.
  const float seconds = float(frames + 2) / 60;  // the switch came two frames into the four
  EXPECT_GE(seconds, 0.15f);
  EXPECT_LE(seconds, 0.25f);
  EXPECT_TRUE(animator.StateOf(c)->from.empty());
}

TEST_F(Picking, AttacksAlternateTheFistsAndThenStandAgain) {
  Run(5);
  ASSERT_GT(melee->PerformAttack() + 1, 0);
  Run(1);
  EXPECT_EQ(Clip(), "punch_a");
  Run(int(lengths.Of("punch_a") * 60) + 2);
  EXPECT_EQ(Clip(), "idle");
  melee->PerformAttack();
  Run(1);
  EXPECT_EQ(Clip(), "punch_b");
  Run(10);
  melee->PerformAttack();  // a third while the second still plays: the first fist again
  Run(1);
  EXPECT_EQ(Clip(), "punch_a");
}

// Where the window's pose of a character puts a joint, in the model's frame.
Vec3 JointAt(const CharacterAnim& anim, const char* joint) {
  const ModelFile& f = People();
  std::vector<JointPose> pose, scratch;
  PoseOf(f, anim, pose, scratch);
  std::vector<Mat4> skin;
  SkinMatrices(f, pose, skin);
  std::vector<Mat4> rest;
  for (const Joint& j : f.joints) rest.push_back(j.parent >= 0 ? rest[size_t(j.parent)] * PoseMatrix(j.rest) : PoseMatrix(j.rest));
  const int i = f.JointIndex(joint);
  EXPECT_GE(i, 0) << joint;
  if (i < 0) return {};
  const Vec4 p = Transform(skin[size_t(i)], Origin(rest[size_t(i)]));
  return {p.x, p.y, p.z};
}

// Degrees the upper arm of that side is raised from hanging straight down.
float ArmRaised(const CharacterAnim& anim, const char* side) {
  const Vec3 d = JointAt(anim, (std::string("forearm.") + side).c_str()) - JointAt(anim, (std::string("upper_arm.") + side).c_str());
  return std::acos(std::clamp(-d.y / std::max(d.Length(), 1e-6f), -1.0f, 1.0f)) * 57.29578f;
}

// Out of a punch or a fall the pose blends on from where that one-shot ended (arms down, lying),
// never from its start again: a looped one would throw the arms up into the guard, or stand a
// beaten bully up, for a fifth of a second.
// Every clip of the file, asked for by name, moves the rig away from its rest somewhere halfway
// through; a name the file lacks leaves it at rest.
TEST(PeopleModel, EachClipPosesTheRigAndAnUnknownOneLeavesItAtRest) {
  const ModelFile& f = People();
  auto moved = [&](const std::string& clip, float time) {
    CharacterAnim a;
    a.clip = clip;
    a.time = time;
    std::vector<JointPose> pose, scratch;
    PoseOf(f, a, pose, scratch);
    float most = 0;
    for (size_t i = 0; i < f.joints.size(); ++i) most = std::max(most, Angle(pose[i].rotation, f.joints[i].rest.rotation));
    return most;
  };
  for (const ModelClip& c : f.clips) EXPECT_GT(moved(c.name, c.length / 2), 5.0f) << c.name;
  EXPECT_LT(moved("no such clip", 0.3f), 1e-3f);
  // Just switched (blend 0), a character still shows the clip it left, whichever that was.
  for (const ModelClip& c : f.clips) {
    if (c.name == "idle") continue;
    CharacterAnim left;
    left.clip = c.name;
    left.time = c.length / 2;
    CharacterAnim now;
    now.clip = "idle";
    now.from = c.name;
    now.fromTime = c.length / 2;
    now.blend = 0;
    std::vector<JointPose> a, b, scratch;
    PoseOf(f, left, a, scratch);
    PoseOf(f, now, b, scratch);
    float most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, Angle(a[i].rotation, b[i].rotation));
    EXPECT_LT(most, 0.5f) << "from " << c.name;
  }
}

TEST_F(Picking, BlendingOutOfAOneShotStartsFromItsEnd) {
  Run(5);
  melee->PerformAttack();
  Run(1);
  ASSERT_EQ(Clip(), "punch_a");
  Run(int(lengths.Of("punch_a") * 60) + 1);
  float highest = 0;
  for (int i = 0; i < 20 && Clip() == "idle"; ++i) {
    const CharacterAnim& a = *animator.StateOf(c);
    if (a.from == "punch_a") highest = std::max({highest, ArmRaised(a, "L"), ArmRaised(a, "R")});
    Run(1);
  }
  EXPECT_EQ(Clip(), "idle");
  EXPECT_GT(highest, 0) << "a blend out of the punch was seen";
  EXPECT_LT(highest, 30) << "the arms come down from the punch's end, not up into its guard";

  health->currentHealth = 0;
  health->isDead = true;
  float tallest = 0;
  for (int i = 0; i < 120; ++i) {
    Run(1);
    const CharacterAnim& a = *animator.StateOf(c);
    if (a.clip == "lie" && a.from == "fall") tallest = std::max(tallest, JointAt(a, "head").y);
  }
  EXPECT_EQ(Clip(), "lie");
  EXPECT_GT(tallest, 0) << "a blend out of the fall was seen";
  EXPECT_LT(tallest, 0.8f) << "from the fall's end the head stays near the ground";
}

TEST_F(Picking, DamageFlinchesDeathFallsAndLiesAndARevivalGetsUp) {
  Run(5);
  health->TakeDamage(5);
  Run(1);
  EXPECT_EQ(Clip(), "hit");
  Run(int(lengths.Of("hit") * 60) + 2);
  EXPECT_EQ(Clip(), "idle");
  health->isDead = true;
  Run(1);
  EXPECT_EQ(Clip(), "fall");
  Run(int(lengths.Of("fall") * 30));
  EXPECT_EQ(Clip(), "fall") << "halfway down";
  Run(int(lengths.Of("fall") * 30) + 2);
  EXPECT_EQ(Clip(), "lie");
  Run(120);
  EXPECT_EQ(Clip(), "lie") << "a beaten character stays down";
  health->isDead = false;
  Run(1);
  EXPECT_EQ(Clip(), "get_up");
  Run(int(lengths.Of("get_up") * 60) + 2);
  EXPECT_EQ(Clip(), "idle");
}

TEST_F(Picking, AStoneLeavingTheHandThrows) {
  SceneObject& point = w.CreateObject("StonePos", &c);
  point.SetPosition({0.4f, 1.5f, 0.5f});
  Run(5);
  SceneObject& stone = w.CreateObject("Rock");
  stone.SetPosition(point.position());
  stone.AddComponent<Rigidbody>();
  Run(1);
  EXPECT_EQ(Clip(), "throw");
  Run(int(lengths.Of("throw") * 60) + 2);
  EXPECT_EQ(Clip(), "idle") << "the same stone does not throw twice";
}

TEST_F(Picking, WhatItDoesStandingStillComesFromTheWardrobeUntilItMoves) {
  for (const char* clip : {"sit", "write", "talk", "sweep"}) {
    resting = clip;
    Run(30);
    EXPECT_EQ(Clip(), clip);
    Run(30, {2, 0, 0});
    EXPECT_EQ(Clip(), "walk") << clip;
  }
}

TEST_F(Picking, AnActionSpotPlaysItsClipUntilThePlayerWalksOff) {
  auto* handler = c.AddComponent<ActionHandler>();
  struct Case {
    const char* action;
    const char* clip;
  };
  for (const Case& k : {Case{"Clean", "sweep"}, Case{"Painting", "paint"}, Case{"Sad", "sad"}, Case{"Idle", "cheer"},
                        Case{"Talk", "talk"}}) {
    SceneObject& spot = w.CreateObject(std::string("spot ") + k.action);
    auto* trigger = spot.AddComponent<ActionTrigger>();
    trigger->actionName = k.action;
    Run(2);
    handler->EnterTrigger(*trigger);
    ASSERT_TRUE(handler->DoAction()) << k.action;
    Run(2);
    EXPECT_EQ(Clip(), k.clip) << k.action;
    Run(60);
    EXPECT_EQ(Clip(), k.clip) << k.action << ": still at it a second later";
    Run(30, {2, 0, 0});
    EXPECT_EQ(Clip(), "walk") << k.action;
    handler->ExitTrigger(*trigger);
    Run(30);
  }
  EXPECT_EQ(ClipForAction("SideMission"), "");
}

TEST_F(Picking, AWonLevelCheersAndATalkFlagTalks) {
  Run(5);
  w.Emit({EventKind::LevelOutcome, "", 1, LevelOutcome::Up});
  Run(1);
  EXPECT_EQ(Clip(), "cheer");
  Run(4 * 60);
  EXPECT_EQ(Clip(), "idle");
  w.Emit({EventKind::LevelOutcome, "", 2, LevelOutcome::Fail});
  Run(2);
  EXPECT_EQ(Clip(), "idle") << "a lost level is no cheer";
  c.AddComponent<Animator>()->SetBool("isTalk", true);
  Run(20);
  EXPECT_EQ(Clip(), "talk");
}

}  // namespace
}  // namespace recess::window
