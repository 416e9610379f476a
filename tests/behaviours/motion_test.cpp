// The decorative movers and spinners, self-removal and the effect helpers, through the frame
// loop.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "behaviours/ground_rotate.h"
#include "behaviours/move.h"
#include "behaviours/self_destruct.h"
#include "behaviours/somobile_fx.h"
#include "platform/anim/anim.h"
#include "platform/core/world.h"

namespace recess {
namespace {

// Runs small decorative components in a headless World and checks position, rotation, lifetime and
// log counts after a known number of frames or seconds. Opts sets the frame time, which matters
// because Move advances by a share per frame while the other movers go by elapsed time. The tests
// create an object, add the component, set its fields and then step the world. Where an object may
// be destroyed, its id is taken beforehand and asked for through IsAlive.
WorldOptions Opts(double frameTime = 1.0 / 60) {
  WorldOptions o;
  o.frameTime = frameTime;
  return o;
}

bool Near(Vec3 a, Vec3 b, float eps = 1e-3f) { return Distance(a, b) < eps; }

// --- Move --------------------------------------------------------------------------------

TEST(Move, CoversOnePercentOfTheWayEachFrameWhateverTheFrameTime) {
  // The same distances are expected at 60 and at 20 frames a second, so a frame time factor in
  // Move would fail here.
  for (double ft : {1.0 / 60, 1.0 / 20}) {
    SCOPED_TRACE(ft);
    World w(Opts(ft));
    auto* m = w.CreateObject("Bird").AddComponent<Move>();
    m->points = {{10, 0, 0}};
    m->orients = {{0, 0, 0}};
    m->accuracy = 0.01f;
    w.Frame();
    EXPECT_NEAR(m->gameObject().position().x, 0.1f, 1e-5f);
    w.Frame();
    // The second step is one percent of what is left: 9.9 * 0.01 = 0.099.
    EXPECT_NEAR(m->gameObject().position().x, 0.1f + 0.099f, 1e-5f);
  }
}

TEST(Move, CyclesThroughItsPointsForEverReachingEachWithinTheAccuracy) {
  World w(Opts());
  SceneObject& o = w.CreateObject("Cloud");
  o.SetPosition({0, -3, 0});
  auto* m = o.AddComponent<Move>();
  m->points = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
  m->orients = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}};
  m->accuracy = 0.01f;  // 0.1 units
  std::vector<int> visits;
  // No index equals -1, so the first frame records the starting point without checking a distance.
  int last = -1;
  // The frame limit stops a stuck mover from looping for ever. A 5-unit leg needs about 390 frames
  // to shrink to 0.1 at one percent a frame, so seven visits fit well within 6000.
  for (int f = 0; f < 6000 && visits.size() < 7; ++f) {
    Vec3 before = o.position();
    w.Frame();
    // Frames that keep the same target are skipped; the checks below concern the frame in which
    // the index changes.
    if (m->pointIndex() == last) continue;
    if (last >= 0) {
      // The point it moved on from was within 0.1 units when the frame began.
      EXPECT_LT(Distance(before, m->points[static_cast<size_t>(last)]), 0.1f) << "point " << last;
      // The distance shrinks by one percent a frame, so the first value below 0.1 is still about
      // 0.099. A smaller one would mean the switch came late.
      EXPECT_GE(Distance(before, m->points[static_cast<size_t>(last)]), 0.09f) << "and not much before";
    }
    last = m->pointIndex();
    visits.push_back(last);
  }
  EXPECT_EQ(visits, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
}

TEST(Move, ListsOfDifferentLengthsEachWrapAtTheirOwnLength) {
  World w(Opts());
  SceneObject& o = w.CreateObject("Kite");
  o.SetPosition({0, -3, 0});
  auto* m = o.AddComponent<Move>();
  m->points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}};
  m->orients = {{0, 0, 0}, {0, 90, 0}};
  m->accuracy = 0.01f;
  std::vector<std::pair<int, int>> seen;
  std::pair<int, int> last{-1, -1};
  for (int f = 0; f < 8000 && seen.size() < 7; ++f) {
    w.Frame();
    std::pair<int, int> now{m->pointIndex(), m->orientIndex()};
    if (now != last) seen.push_back(last = now);
  }
  // Three points and two orientations advance together, so the pairs repeat after six steps and
  // the seventh equals the first.
  const std::vector<std::pair<int, int>> want{{0, 0}, {1, 1}, {2, 0}, {0, 1}, {1, 0}, {2, 1}, {0, 0}};
  EXPECT_EQ(seen, want);
  // It turns towards the orientation that goes with the current point.
  for (int f = 0; f < 100; ++f) w.Frame();
  Quat target = Quat::Euler(m->orients[static_cast<size_t>(m->orientIndex())]);
  Quat before = o.rotation();
  w.Frame();
  // The angle left may not grow; the small allowance absorbs float rounding.
  EXPECT_LE(Angle(o.rotation(), target), Angle(before, target) + 1e-3f);
}

TEST(Move, EmptyListsAreSkippedAndLoggedOnce) {
  World w(Opts());
  w.log().SetEcho(false);
  SceneObject& still = w.CreateObject("Still");
  still.SetPosition({1, 2, 3});
  auto* a = still.AddComponent<Move>();
  // Orientations without points must not turn the object: the missing point list stops both
  // motions.
  a->orients = {{0, 90, 0}};
  SceneObject& flat = w.CreateObject("Flat");
  auto* b = flat.AddComponent<Move>();
  b->points = {{10, 0, 0}};
  b->accuracy = 0.01f;
  w.RunFrames(100);
  EXPECT_EQ(still.position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(still.rotation(), Quat::Identity());
  // After 100 frames the object has covered 10 * (1 - 0.99^100), about 6.3 units.
  EXPECT_GT(flat.position().x, 5) << "no orientations: it still moves";
  EXPECT_EQ(flat.rotation(), Quat::Identity()) << "and does not turn";
  // The component ran for 100 frames, yet the message appears once.
  EXPECT_EQ(w.log().Count("Move: Still: no points"), 1u);
  EXPECT_EQ(w.log().Count("Move: Flat: no orients"), 1u);
}

// --- GroundRotate ------------------------------------------------------------------------

TEST(GroundRotate, TurnsNinetyDegreesInEighteenSecondsAboutTheWorldsUpAxis) {
  World w(Opts());
  SceneObject& o = w.CreateObject("Roundabout");
  Quat start = Quat::Euler(20, 0, 0);  // tilted: the turn is still about world up
  o.SetRotation(start);
  o.AddComponent<GroundRotate>();
  w.RunSeconds(9);
  // 90 degrees in 18 seconds is 5 a second, so half the time gives 45. One frame turns about 0.08
  // degrees, within the tolerance.
  EXPECT_NEAR(Angle(o.rotation(), start), 45, 0.2f);
  w.RunSeconds(9);
  // Multiplying the turn on the left applies it about the world's axis; on the right it would
  // follow the tilted object.
  EXPECT_LT(Angle(o.rotation(), Quat::AngleAxis(90, Vec3::Up()) * start), 0.2f);
}

// --- SelfDestruct ------------------------------------------------------------------------

TEST(SelfDestruct, RemovesItsObjectAfterTheDelayUnlessTheDelayIsZero) {
  World w(Opts());
  SceneObject& soon = w.CreateObject("Puff");
  soon.AddComponent<SelfDestruct>();  // 4 s by default
  // The id outlives the object, whereas the reference must not be used once the object is removed.
  ObjectId soonId = soon.id();
  SceneObject& kept = w.CreateObject("Kept");
  // A delay of zero means the object stays, not that it goes at once.
  kept.AddComponent<SelfDestruct>()->selfdestruct_in = 0;
  ObjectId keptId = kept.id();
  // The two checks at 3.95 and 4.05 seconds bracket the default delay.
  w.RunSeconds(3.95);
  EXPECT_TRUE(w.IsAlive(soonId));
  w.RunSeconds(0.1);
  EXPECT_FALSE(w.IsAlive(soonId));
  w.RunSeconds(60);
  EXPECT_TRUE(w.IsAlive(keptId));
}

// --- the effect helpers -------------------------------------------------------------------

TEST(MobileFx, DriftAndSpinAlongTheObjectsOwnAxes) {
  World w(Opts());
  SceneObject& drift = w.CreateObject("Drift");
  drift.SetEulerAngles({0, 90, 0});  // its forward is world +x
  drift.AddComponent<Renderer>();
  auto* by = drift.AddComponent<SOmobileFX_MoveBy>();
  by->moveby = {0, 0, 2};
  EXPECT_EQ(by->singleTransform(), &drift);
  EXPECT_EQ(by->singleRenderer(), drift.GetComponent<Renderer>());

  SceneObject& spin = w.CreateObject("Spin");
  spin.SetEulerAngles({90, 0, 0});
  auto* rot = spin.AddComponent<SOmobileFX_Rotate>();
  rot->rotation = {0, 45, 0};
  // An object without a Renderer yields null, and the rotation below works all the same.
  EXPECT_EQ(rot->singleRenderer(), nullptr);

  w.RunSeconds(1);
  // Two units a second along local z lead to world x = 2; the tolerance leaves room for one
  // frame's step of 0.033.
  EXPECT_TRUE(Near(drift.position(), {2, 0, 0}, 0.05f));
  // The turn stands on the right of the starting rotation because it is about the object's own y
  // axis.
  EXPECT_LT(Angle(spin.rotation(), Quat::Euler(90, 0, 0) * Quat::Euler(0, 45, 0)), 1);

  by->singleTransform(nullptr);  // replaced from outside: nothing left to move
  Vec3 at = drift.position();
  w.RunSeconds(1);
  EXPECT_EQ(drift.position(), at);
}

TEST(MobileFx, FlyOutPlaysTheAnimationAndRemovesItselfTwoSecondsLater) {
  World w(Opts());
  w.log().SetEcho(false);
  SceneObject& label = w.CreateObject("Label");
  auto* fly = label.AddComponent<SOMobileFXFlyOutGUI>();
  SceneObject& shown = w.CreateObject("Shown");
  auto* anim = shown.AddComponent<Animation>();
  anim->clip = "pop";
  // With automatic play off, IsPlaying below can come true only through FlyOutEnded.
  anim->playAutomatically = false;
  anim->clips = {{"pop", 5, false}};
  fly->animatedObject = &shown;
  ObjectId id = label.id();
  w.Frame();
  // The result counts the components that took the message.
  EXPECT_EQ(SendMessage(label, "FlyOutEnded"), 1);  // the animation event
  EXPECT_TRUE(anim->IsPlaying("pop"));
  // The two seconds run from the message, so the checks fall at 1.95 and 2.05 seconds after it.
  w.RunSeconds(1.95);
  EXPECT_TRUE(w.IsAlive(id));
  w.RunSeconds(0.1);
  EXPECT_FALSE(w.IsAlive(id));

  SceneObject& bare = w.CreateObject("Bare");
  // Called directly and with animatedObject unset: the gap is logged, but the removal is still
  // scheduled.
  bare.AddComponent<SOMobileFXFlyOutGUI>()->FlyOutEnded();
  ObjectId bareId = bare.id();
  w.RunSeconds(2.1);
  EXPECT_FALSE(w.IsAlive(bareId)) << "removed even with nothing to animate";
  EXPECT_EQ(w.log().Count("SOMobileFXFlyOutGUI: Bare: animatedObject is missing"), 1u);
}

}  // namespace
}  // namespace recess
