// Drawers and doors that open smoothly, and the effects browser of the demonstration scene.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <string>

#include "behaviours/game_manager.h"
#include "behaviours/open_anim.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"
#include "platform/render/render.h"

namespace recess {
namespace {

// The tests here run two kinds of scene frame by frame and compare what moved, what was placed and
// what was logged. Opener builds a part inside a turned cabinet, and its tests switch the motion
// through named operations or the component's own flags, then let simulated time pass. Browser
// builds a camera, a clickable background, two arrows and a label around a GameManager, and its
// tests feed keys and clicks through Input. Each scene owns its own World, so nothing carries over
// between cases. Positions are mostly compared with a tolerance, because easing and screen
// conversion are inexact.
bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return Distance(a, b) < eps; }

// --- h005_openAnim_S ---------------------------------------------------------------------

struct Opener {
  World w;
  SceneObject* cabinet;
  SceneObject* part;
  h005_openAnim_S* anim;

  Opener(h005_openAnim_S::enumType type, h005_openAnim_S::enumDir dir, Vec3 boxSize = {0.6f, 0.3f, 0.9f}) {
    w.log().SetEcho(false);
    cabinet = &w.CreateObject("Cabinet");
    cabinet->SetPosition({3, 0, 3});
    cabinet->SetEulerAngles({0, 45, 0});  // the motion is in the parent's space
    part = &w.CreateObject("Part", cabinet);
    part->SetLocalPosition({1, 2, 3});
    part->AddComponent<BoxCollider>()->size = boxSize;
    anim = part->AddComponent<h005_openAnim_S>();
    anim->Type = type;
    anim->Direction = dir;
  }
  // Runs an operation by its registered name instead of calling the method directly, so the name
  // itself is tested too. A failed ASSERT here returns from this helper only, and the calling test
  // carries on.
  void Call(const char* op, OpArg arg = {}) { ASSERT_TRUE(TypeOf<h005_openAnim_S>().Call(*anim, op, arg)) << op; }
};

TEST(OpenAnim, DoorsSwingToTheirRangeAndBack) {
  using T = h005_openAnim_S;
  struct Case {
    T::enumDir dir;
    Quat open;
  };
  for (const Case& c : {Case{T::enumDir::Left, Quat::Euler(0, 90, 0)}, Case{T::enumDir::Right, Quat::Euler(0, -90, 0)},
                        Case{T::enumDir::Middle, Quat::Euler(0, 0, 90)}}) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    Opener s(T::enumType::Door, c.dir);
    s.w.RunSeconds(1);
    // This sets the door to open while the motion is still off, so a full second must leave the
    // rotation exactly at identity.
    s.Call("sandAnimOpen");
    s.w.RunSeconds(1);
    EXPECT_EQ(s.part->localRotation(), Quat::Identity()) << "idle until switched on";
    s.Call("sandAnimOn", true);
    s.w.RunSeconds(0.5);
    // Despite the name, this is the angle still left to the open pose, starting at 90 degrees.
    // Between 5 and 85 means the door has moved by at least 5 degrees and has not yet arrived.
    float halfway = Angle(s.part->localRotation(), c.open);
    EXPECT_GT(halfway, 5) << "eases in, not a jump";
    EXPECT_LT(halfway, 85);
    s.w.RunSeconds(6);
    EXPECT_LT(Angle(s.part->localRotation(), c.open), 0.5f);
    // The same operation toggles, so the second call closes the door. The motion is still switched
    // on from before.
    s.Call("sandAnimOpen");  // shut again, from where it is
    s.w.RunSeconds(6);
    EXPECT_LT(Angle(s.part->localRotation(), Quat::Identity()), 0.5f);
    EXPECT_TRUE(Near(s.part->localPosition(), {1, 2, 3})) << "a door does not slide";
  }
}

TEST(OpenAnim, DrawersSlideByTheBoxSizeOverTheRange) {
  using T = h005_openAnim_S;
  struct Case {
    T::enumDir dir;
    // Expected local position, measured from the closed place {1, 2, 3}: Middle gives x 1 + 0.5 =
    // 1.5, Left gives z 3 + 0.75 = 3.75, Right gives z 3 - 0.75 = 2.25.
    Vec3 open;
  };
  // Box 0.6 wide and 0.9 deep over the range 1.2: 0.5 along x, 0.75 along z.
  for (const Case& c : {Case{T::enumDir::Middle, {1.5f, 2, 3}}, Case{T::enumDir::Left, {1, 2, 3.75f}},
                        Case{T::enumDir::Right, {1, 2, 2.25f}}}) {
    SCOPED_TRACE(static_cast<int>(c.dir));
    Opener s(T::enumType::Drawer, c.dir);
    s.w.Frame();
    s.anim->open = true;
    s.anim->animOn = true;
    // The target is checked apart from the motion, so a wrong sum and a wrong easing fail on
    // different lines.
    EXPECT_TRUE(Near(s.anim->DrawerTarget(), c.open));
    s.w.RunSeconds(6);
    EXPECT_TRUE(Near(s.part->localPosition(), c.open, 1e-3f));
    EXPECT_EQ(s.part->localRotation(), Quat::Identity());
    s.anim->open = false;
    s.w.RunSeconds(6);
    EXPECT_TRUE(Near(s.part->localPosition(), {1, 2, 3}, 1e-3f));
  }
}

TEST(OpenAnim, OpeningReversesFromWhereverItIs) {
  Opener s(h005_openAnim_S::enumType::Drawer, h005_openAnim_S::enumDir::Middle);
  s.w.Frame();
  s.anim->open = s.anim->animOn = true;
  s.w.RunSeconds(0.3);
  float x = s.part->localPosition().x;
  // Closed is x = 1 and open is 1.5, so these bounds make sure the drawer is caught in mid-travel;
  // at either end the reversal below would prove nothing.
  ASSERT_GT(x, 1.1f);
  ASSERT_LT(x, 1.45f);
  s.anim->open = false;
  s.w.Frame();
  EXPECT_LT(s.part->localPosition().x, x) << "heads back at once";
  s.anim->animOn = false;
  // Taken after switching off with no frame in between, so the comparison below can be exact.
  Vec3 at = s.part->localPosition();
  s.w.RunSeconds(1);
  EXPECT_EQ(s.part->localPosition(), at) << "still while switched off";
}

TEST(OpenAnim, AuthoringMistakesLeaveItStill) {
  using T = h005_openAnim_S;
  {
    Opener s(T::enumType::Drawer, T::enumDir::Middle);
    // The travel is the box size divided by this range, so zero has no usable result. The part
    // must stay put, and the message must appear once although a whole second of frames ran.
    s.anim->drawerRange = 0;
    s.anim->open = s.anim->animOn = true;
    s.w.RunSeconds(1);
    EXPECT_TRUE(Near(s.part->localPosition(), {1, 2, 3}));
    EXPECT_EQ(s.w.log().Count("h005_openAnim_S: Cabinet/Part: drawerRange 0"), 1u);
  }
  {
    // Built by hand because Opener adds a BoxCollider to its part. Type is left at its default,
    // which the expected message shows to be a drawer.
    World w;
    w.log().SetEcho(false);
    SceneObject& bare = w.CreateObject("Bare");
    auto* a = bare.AddComponent<T>();
    a->open = a->animOn = true;
    w.RunSeconds(1);
    EXPECT_EQ(bare.localPosition(), Vec3{});
    EXPECT_EQ(w.log().Count("h005_openAnim_S: Bare: a drawer without a BoxCollider"), 1u);
  }
  {
    Opener s(T::enumType::Door, static_cast<T::enumDir>(7));
    s.anim->open = s.anim->animOn = true;
    s.w.RunSeconds(1);
    EXPECT_EQ(s.part->localRotation(), Quat::Identity()) << "a direction outside the three";
  }
  {
    Opener s(static_cast<T::enumType>(4), T::enumDir::Left);
    s.anim->open = s.anim->animOn = true;
    s.w.RunSeconds(0.1);
    EXPECT_FALSE(s.anim->animOn) << "a type outside the two switches the motion off";
  }
}

// --- GameManager (effects browser) ---------------------------------------------------------

class GoCounter : public ComponentOf<GoCounter> {
 public:
  static constexpr std::string_view kTypeName = "GoCounter";
  int count = 0;
  void Go() { ++count; }
  static void DescribeOps(OpTable<GoCounter>& t) { t.Op("Go", &GoCounter::Go); }
};

struct Browser {
  World w;
  GameManager* gm = nullptr;
  TextMesh* label = nullptr;
  GoCounter* left = nullptr;
  GoCounter* right = nullptr;
  SceneObject* instructions = nullptr;
  // Initialised from w, so it must stay declared after it.
  Input& in = w.Get<Input>();

  explicit Browser(std::vector<std::string> effects = {"Sparks", "Smoke", "Stars"}) {
    w.log().SetEcho(false);
    SceneObject& cam = w.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.SetPosition({0, 0, -10});
    auto* c = cam.AddComponent<Camera>();
    c->orthographic = true;
    c->orthographicSize = 5;
    SceneObject& bg = w.CreateObject("BG");
    // The background lies at z 0 and covers the whole view. The arrows and instructions sit at z
    // -1, nearer the camera at z -10, so a click on them meets them first.
    bg.AddComponent<BoxCollider2D>()->size = {100, 100, 0};
    left = Flat("UI-arrow-left", {-6, -4, -1}).AddComponent<GoCounter>();
    right = Flat("UI-arrow-right", {6, -4, -1}).AddComponent<GoCounter>();
    instructions = &Flat("Instructions", {0, 4, -1});
    // The manager is added before its label and effects exist, so the batch stays open until all
    // of them are assigned.
    w.BeginBatch();
    SceneObject& o = w.CreateObject("GameManager");
    gm = o.AddComponent<GameManager>();
    label = w.CreateObject("FxName").AddComponent<TextMesh>();
    gm->text_fx_name = label;
    for (const std::string& e : effects) gm->fx_prefabs.push_back(Ref<SceneObject>(&w.CreateTemplate(e)));
    w.EndBatch();
    w.Frame();
  }
  SceneObject& Flat(const char* name, Vec3 at) {
    SceneObject& o = w.CreateObject(name);
    o.SetPosition(at);
    o.AddComponent<BoxCollider2D>()->size = {1, 1, 0};
    return o;
  }
  // The second frame lets the release register, so the same key can be pressed again straight
  // away.
  void Key(const char* k) {
    in.Press(k);
    w.Frame();
    in.Release(k);
    w.Frame();
  }
  /// A click at the screen point over world (x, y) (the camera shows 17.8 by 10 units).
  void ClickAt(float x, float y) {
    // Maps world units to a 1280 by 720 pointer space with y upwards. The half width is 5 * 1280 /
    // 720 = 8.89, so the right arrow at (6, -4) becomes (1072, 72).
    Vec3 p{(x / (5 * 1280.0f / 720.0f) + 1) * 640, (y / 5 + 1) * 360, 0};
    in.SetPointer(p, true);
    w.Frame();
    in.SetPointer(p, false);
    w.Frame();
  }
  // Finds placed effects as root objects with exactly the effect's name; the templates of the same
  // name are not among them.
  std::vector<SceneObject*> Placed(const std::string& name) {
    std::vector<SceneObject*> out;
    for (SceneObject* r : w.Roots())
      if (r->name() == name) out.push_back(r);
    return out;
  }
};

TEST(EffectsBrowser, KeysStepThroughTheEffectsWrappingAndTheLabelFollows) {
  Browser b;
  EXPECT_EQ(b.label->text, "[1] Sparks");
  b.Key("z");
  EXPECT_EQ(b.label->text, "[3] Stars") << "back from the first wraps to the last";
  EXPECT_EQ(b.left->count, 1) << "the left arrow hears Go";
  b.Key("left");
  EXPECT_EQ(b.label->text, "[2] Smoke");
  // From the second effect, x goes to the third and right wraps to the first, so both forward keys
  // are covered.
  b.Key("x");
  b.Key("right");
  EXPECT_EQ(b.label->text, "[1] Sparks") << "on from the last wraps to the first";
  EXPECT_EQ(b.right->count, 2);
  EXPECT_EQ(b.left->count, 2);
}

TEST(EffectsBrowser, ClicksPlaceEffectsStepAndDismissTheInstructions) {
  Browser b;
  b.ClickAt(2, 1.5f);
  auto sparks = b.Placed("Sparks");
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_TRUE(Near(sparks[0]->position(), {2, 1.5f, 0}, 0.02f)) << "where the background was clicked";
  EXPECT_EQ(sparks[0]->rotation(), Quat::Identity());

  b.ClickAt(6, -4);
  EXPECT_EQ(b.label->text, "[2] Smoke");
  EXPECT_EQ(b.right->count, 1);
  // Two clicks back from the second effect: the first reaches Sparks, the next wraps to Stars.
  b.ClickAt(-6, -4);
  b.ClickAt(-6, -4);
  EXPECT_EQ(b.label->text, "[3] Stars");
  EXPECT_EQ(b.left->count, 2);
  EXPECT_TRUE(b.Placed("Smoke").empty()) << "arrow clicks place nothing";

  b.Key("space");
  auto stars = b.Placed("Stars");
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0]->position(), Vec3{}) << "space places one at the origin";

  // A screen of twice the pixels: pointer positions stay in UI units, the click lands alike.
  b.in.SetScreenSize(2560, 1440);
  b.w.Frame();
  b.ClickAt(-3, -2);
  auto placed = b.Placed("Stars");
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_TRUE(Near(placed[1]->position(), {-3, -2, 0}, 0.02f));

  // The id is kept because the click destroys the object, after which b.instructions must not be
  // used.
  ObjectId id = b.instructions->id();
  b.ClickAt(0, 4);
  EXPECT_FALSE(b.w.IsAlive(id));
  EXPECT_EQ(b.Placed("Stars").size(), 2u) << "the instructions take the click";
}

// index_fx is authored: one that names no effect steps to the first (on) or the last (back),
// and its label and log line count from it without overflowing.
TEST(EffectsBrowser, AnAuthoredIndexOutsideTheEffectsStartsAgain) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    int index;
    const char* key;
    const char* label;
  };
  for (Case c : {Case{kMax, "x", "[1] Sparks"}, Case{kMax, "z", "[3] Stars"}, Case{kMin, "z", "[3] Stars"},
                 Case{kMin, "x", "[1] Sparks"}, Case{3, "z", "[3] Stars"}, Case{-1, "x", "[1] Sparks"},
                 Case{-1, "z", "[3] Stars"}}) {
    SCOPED_TRACE(std::to_string(c.index) + " " + c.key);
    Browser b;
    b.gm->index_fx = c.index;
    b.Key("space");
    // Widened before adding one, as kMax + 1 would overflow an int; the expected number is
    // 2147483648. For -1 the message names effect 0.
    EXPECT_TRUE(b.w.log().Contains("effect " + std::to_string(int64_t{c.index} + 1) + " is missing"));
    b.Key(c.key);
    EXPECT_EQ(b.label->text, c.label);
  }
}

TEST(EffectsBrowser, AnEmptyListOrAMissingEffectIsSkipped) {
  Browser empty(std::vector<std::string>{});
  EXPECT_EQ(empty.label->text, "[1] ");
  empty.Key("z");
  empty.Key("space");
  empty.ClickAt(1, 1);
  // Stepping through an empty list must leave the index alone, with no wrapping by a size of zero.
  EXPECT_EQ(empty.gm->index_fx, 0);
  EXPECT_EQ(empty.left->count, 1) << "the arrow still hears Go";
  EXPECT_EQ(empty.w.log().Count("GameManager: GameManager: fx_prefabs is empty"), 1u);

  Browser gone;
  // Only the reference is cleared. The slot stays in the list, so Smoke is still the second effect
  // and one step on reaches it.
  gone.gm->fx_prefabs[0].reset();
  gone.Key("space");
  // Pressed again to show that the same missing effect is reported only once.
  gone.Key("space");
  EXPECT_EQ(gone.w.log().Count("GameManager: GameManager: effect 1 is missing"), 1u);
  gone.Key("x");
  gone.Key("space");
  EXPECT_EQ(gone.Placed("Smoke").size(), 1u);
}

}  // namespace
}  // namespace recess
