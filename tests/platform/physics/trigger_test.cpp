// Trigger events through the frame loop: frames of 1/60 s, physics steps of 0.02 s, so
// frame 1 has no step, frames 2-6 one each (steps 1-5), frame 7 none, frames 8-12 steps 6-10.

#include <gtest/gtest.h>

#include "scene.h"

namespace recess::test {
namespace {

// Gives each test a fresh world and an event log that the scene helpers write into.
class Triggers : public ::testing::Test {
 protected:
  Events log;  // outlives the world, whose teardown still runs callbacks
  World w;
  PhysicsWorld& physics() { return PhysicsWorld::Of(w); }
};

// After frame n the clock stands at n/60 s, so floor(5n/6) steps have run: frame 6 reaches 0.1 s
// and step 5, frame 7 reaches 0.117 s and still has 5. Each sixth frame from the first (1, 7, 13)
// has no step, which the expected event stamps in the other tests rely on.
TEST_F(Triggers, StepsFollowTheFixedClock) {
  std::vector<uint64_t> stepsAfterFrame;
  for (int f = 0; f < 12; ++f) {
    w.Frame();
    stepsAfterFrame.push_back(physics().stepCount());
  }
  EXPECT_EQ(stepsAfterFrame, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10}));
}

TEST_F(Triggers, EnterOnFirstStepStayAfterExitOnFirstStepApart) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  // The radii add up to 1, so a distance of 0.8 overlaps, 1.2 later separates the two and 0.9
  // joins them again.
  SceneObject& b = SphereAt(w, log, "b", {0.8f, 0, 0}, 0.5f, false);
  w.RunFrames(3);
  EXPECT_EQ(log, (Events{"a enter b @2/1", "b enter a @2/1", "a stay b @3/2", "b stay a @3/2"}));
  log.clear();
  w.RunFrames(3);  // frames 4-6
  EXPECT_EQ(log.size(), 6u) << "stay on each of steps 3-5, for both sides";
  log.clear();
  // Moving an object raises no event by itself; the change is noticed when the next physics step
  // compares the shapes.
  b.SetPosition({1.2f, 0, 0});  // apart from now on
  w.Frame();                    // frame 7: no step, so nothing yet
  EXPECT_TRUE(log.empty());
  w.Frame();
  EXPECT_EQ(log, (Events{"a exit b @8/6", "b exit a @8/6"}));
  log.clear();
  w.RunFrames(4);
  EXPECT_TRUE(log.empty()) << "nothing while apart";
  b.SetPosition({0.9f, 0, 0});
  w.Frame();  // frame 13: no step
  EXPECT_TRUE(log.empty());
  w.Frame();
  EXPECT_EQ(log, (Events{"a enter b @14/11", "b enter a @14/11"})) << "a new overlap enters again";
}

// The centres are exactly 0.5 + 0.5 = 1 apart, so contact without depth counts as overlap. Two
// triggers still give one event per side, not one per trigger.
TEST_F(Triggers, TouchingCountsAndTriggerWithTriggerReports) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SphereAt(w, log, "b", {1, 0, 0}, 0.5f, true);
  w.RunFrames(2);
  EXPECT_EQ(log, (Events{"a enter b @2/1", "b enter a @2/1"}));
}

TEST_F(Triggers, PairsWithoutATriggerReportNothing) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, false);
  SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  w.RunFrames(10);
  EXPECT_TRUE(log.empty());
  // The pair is not even tracked, although the spheres overlap deeply.
  EXPECT_EQ(physics().overlapCount(), 0u);
}

TEST_F(Triggers, CollidersOnOneObjectNeverPair) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  // The box sits on the same object as the sphere, so the two share a place and both are triggers;
  // belonging to one object is what keeps them from pairing.
  auto* second = a.AddComponent<BoxCollider>();
  second->isTrigger = true;
  w.RunFrames(5);
  EXPECT_TRUE(log.empty());
}

TEST_F(Triggers, EveryComponentOfBothObjectsHears) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  auto* extra = b.AddComponent<TriggerLog>();
  extra->out = &log;
  extra->label = "b2";
  extra->SetEnabled(false);  // a switched-off script still hears its object's triggers
  w.RunFrames(2);
  // All hearers on one object are told before the pair is done: a's log first, then b's two logs
  // in the order they were added.
  EXPECT_EQ(log, (Events{"a enter b @2/1", "b enter a @2/1", "b2 enter a @2/1"}));
}

// One side goes away in the middle of an overlap: the other side gets its exit on the next
// step, the side that went away hears nothing, and nothing follows.
TEST_F(Triggers, SideSwitchedOffOrDestroyedMidOverlap) {
  struct Case {
    const char* name;
    const char* gone;  ///< the side that goes away
    // Receives the object named by `gone` and makes it leave in the way under test.
    std::function<void(World&, SceneObject&)> goAway;
  };
  const Case cases[] = {
      {"collider disabled", "b", [](World&, SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
      {"object deactivated", "b", [](World&, SceneObject& o) { o.SetActive(false); }},
      {"trigger side disabled", "a", [](World&, SceneObject& o) { o.GetComponent<Collider>()->SetEnabled(false); }},
      {"object destroyed", "b", [](World& w, SceneObject& o) { w.Destroy(&o); }},
      {"trigger side destroyed", "a", [](World& w, SceneObject& o) { w.Destroy(&o); }},
      {"parent deactivated", "b", [](World&, SceneObject& o) { o.parent()->SetActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events events;
    {
      // Each case has its own world, so frame and step numbers start again from zero and the
      // expected stamps fit every case. The block ends the world while the event list is still
      // alive.
      World world;
      SceneObject& holder = world.CreateObject("holder");
      SceneObject& a = SphereAt(world, events, "a", {0, 0, 0}, 0.5f, true);
      SceneObject& b = SphereAt(world, events, "b", {0.5f, 0, 0}, 0.5f, false);
      // The parent exists for the "parent deactivated" case, where b goes away without being
      // touched itself.
      b.SetParent(&holder);
      world.RunFrames(3);  // enter at step 1, stay at step 2
      events.clear();
      c.goAway(world, std::string(c.gone) == "a" ? a : b);
      world.Frame();  // frame 4, step 3; a destroyed side goes at the end of it
      world.Frame();  // frame 5, step 4
      const std::string survivor = std::string(c.gone) == "a" ? "b" : "a";
      // The expected timing is read from the case name: a case that destroys its object must have
      // "destroyed" in its name, and no other case may.
      const bool destroyed = std::string(c.name).find("destroyed") != std::string::npos;
      Events expected;
      if (destroyed) {
        // Still there during frame 4's step; gone by frame 5's.
        expected = {"a stay b @4/3", "b stay a @4/3", survivor + " exit " + c.gone + " @5/4"};
      } else {
        // Switching off takes effect at once, so the very next step reports the exit, one step
        // earlier than for a destroyed object. The second frame adds nothing.
        expected = {survivor + " exit " + c.gone + " @4/3"};
      }
      EXPECT_EQ(events, expected);
      events.clear();
      // Frames 6 to 10 hold four steps, since frame 7 has none, so a repeated exit or a late stay
      // would show up.
      world.RunFrames(5);
      EXPECT_TRUE(events.empty()) << "no events after the exit";
      EXPECT_EQ(PhysicsWorld::Of(world).overlapCount(), 0u);
    }
  }
}

TEST_F(Triggers, DestroyedSideIsStoodInForDuringTheExit) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  b.SetTag("Stone");
  // A Ref tests false once its object is gone, so it can be checked after the frame, when a plain
  // pointer would dangle.
  Ref<SceneObject> standIn;
  // Starts at the opposite of the expected value, so the check below fails if the callback did not
  // run.
  bool standInActive = true;
  std::string standInTag;
  float standInRadius = 0;
  a.GetComponent<TriggerLog>()->react = [&](TriggerLog&, const char* what, Collider& other) {
    if (std::string(what) != "exit") return;
    standIn = Ref<SceneObject>(&other.gameObject());
    standInActive = other.gameObject().activeInHierarchy();
    standInTag = other.gameObject().tag();
    if (auto* s = dynamic_cast<SphereCollider*>(&other)) standInRadius = s->radius;
  };
  w.RunFrames(2);
  w.Destroy(&b);
  w.Frame();  // b freed at its end
  log.clear();
  w.Frame();
  EXPECT_EQ(log, (Events{"a exit b @4/3"}));
  EXPECT_FALSE(standInActive) << "the stand-in is inert";
  EXPECT_EQ(standInTag, "Stone");
  EXPECT_FLOAT_EQ(standInRadius, 0.5f);
  EXPECT_FALSE(standIn) << "the stand-in is gone at the end of the frame of the exit";
  EXPECT_EQ(w.Find("b"), nullptr);
}

// The positions do not change, so geometry alone would give a stay. Leaving and rejoining ends the
// old overlap and starts a new one in the same step, exits first. Both sides hear the exit because
// both are live again when the step runs.
TEST_F(Triggers, SwitchedOffAndOnBetweenStepsStartsANewOverlap) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  w.RunFrames(2);
  log.clear();
  b.SetActive(false);
  b.SetActive(true);
  w.Frame();
  EXPECT_EQ(log, (Events{"a exit b @3/2", "b exit a @3/2", "a enter b @3/2", "b enter a @3/2"}));
}

// Walks one ignored pair and one ordinary pair through the same stay, exit and enter, so the
// ordinary pair shows what the ignored one would have reported. b and c touch each other too, but
// neither is a trigger.
TEST_F(Triggers, IgnoreCollisionSilencesThatPairOnly) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  SceneObject& c = SphereAt(w, log, "c", {-0.5f, 0, 0}, 0.5f, false);
  w.RunFrames(2);
  log.clear();
  IgnoreCollision(ColliderOfObject(a), ColliderOfObject(b));
  // Asked with the colliders swapped, since ignoring applies to the pair and not to a direction.
  EXPECT_TRUE(physics().GetIgnoreCollision(ColliderOfObject(b), ColliderOfObject(a)));
  w.Frame();
  EXPECT_EQ(log, (Events{"a stay c @3/2", "c stay a @3/2"})) << "no exit for the ignored pair";
  log.clear();
  b.SetPosition({5, 0, 0});
  c.SetPosition({-5, 0, 0});
  w.Frame();
  EXPECT_EQ(log, (Events{"a exit c @4/3", "c exit a @4/3"}));
  log.clear();
  b.SetPosition({0.5f, 0, 0});
  c.SetPosition({-0.5f, 0, 0});
  w.Frame();
  EXPECT_EQ(log, (Events{"a enter c @5/4", "c enter a @5/4"})) << "an ignored pair does not meet again";
  log.clear();
  // The pair has overlapped since the previous step but was not tracked while ignored, so lifting
  // the rule gives an enter, not a stay.
  physics().IgnoreCollision(ColliderOfObject(a), ColliderOfObject(b), false);
  w.Frame();
  EXPECT_EQ(log, (Events{"a enter b @6/5", "b enter a @6/5", "a stay c @6/5", "c stay a @6/5"}))
      << "ignoring can be lifted";
}

// Ignoring is tied to the colliders and not to their time in the physics world, so it survives
// being switched off and on.
TEST_F(Triggers, IgnoreCollisionBeforeAnyStepMeansNoEventsEver) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, true);
  IgnoreCollision(ColliderOfObject(a), ColliderOfObject(b));
  b.SetActive(false);
  b.SetActive(true);  // re-registering does not lift it
  w.RunFrames(10);
  EXPECT_TRUE(log.empty());
}

TEST_F(Triggers, IgnoringFromInsideACallbackStopsTheRestOfThatPair) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  // The log writes its line before calling this, so a's own enter is recorded. The pair is ignored
  // before b's turn comes, which shows that the rule is looked at again for each delivery.
  a.GetComponent<TriggerLog>()->react = [&](TriggerLog&, const char*, Collider& other) {
    IgnoreCollision(ColliderOfObject(a), other);
  };
  w.RunFrames(5);
  EXPECT_EQ(log, (Events{"a enter b @2/1"})) << "b's side of the same event is not delivered";
}

TEST_F(Triggers, TimeScaleZeroMeansNoStepsAndNoEvents) {
  SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  w.time().SetTimeScale(0);
  // Frames still count while the scale is zero, but the fixed clock stands still.
  w.RunFrames(30);
  EXPECT_EQ(physics().stepCount(), 0u);
  EXPECT_TRUE(log.empty());
  w.time().SetTimeScale(1);
  w.RunFrames(2);
  // No time was saved up during the pause: frames 31 and 32 act like frames 1 and 2, the first
  // without a step and the second with step 1.
  EXPECT_EQ(log, (Events{"a enter b @32/1", "b enter a @32/1"}));
}

TEST_F(Triggers, OrderFollowsCreationNotPlace) {
  // Created a, b, c but laid out c, b, a along x: events still come a-b, a-c, b-c.
  auto run = [](Events& out) {
    World world;
    // With radii of 0.6 even the outer two, 1.0 apart, overlap, so all three pairs meet in one
    // step. Going by place along x would report c and b first.
    SphereAt(world, out, "a", {1.0f, 0, 0}, 0.6f, true);
    SphereAt(world, out, "b", {0.5f, 0, 0}, 0.6f, true);
    SphereAt(world, out, "c", {0.0f, 0, 0}, 0.6f, true);
    world.RunFrames(2);
  };
  Events first, second;
  run(first);
  run(second);
  EXPECT_EQ(first, (Events{"a enter b @2/1", "b enter a @2/1", "a enter c @2/1", "c enter a @2/1", "b enter c @2/1",
                           "c enter b @2/1"}));
  // Two separate worlds must give the same list, so the order cannot hang on addresses or other
  // chance.
  EXPECT_EQ(first, second);
}

// Hiding, creating and destroying objects while a step hands out its events must not upset that
// delivery. The step works through the pairs it has already found, and each change shows up
// according to when it takes effect.
TEST_F(Triggers, CallbacksThatChangeTheSceneAreSafe) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SceneObject& b = SphereAt(w, log, "b", {0.5f, 0, 0}, 0.5f, false);
  SceneObject& c = SphereAt(w, log, "c", {-0.5f, 0, 0}, 0.5f, false);
  // On entering b, a hides c (whose events of this step are then dropped), spawns d right
  // on top of itself and destroys b.
  a.GetComponent<TriggerLog>()->react = [&](TriggerLog&, const char* what, Collider& other) {
    // Limits the reaction to one event. Without the name check, a's later enter events for c and d
    // would run it again and spawn more objects.
    if (std::string(what) != "enter" || other.gameObject().name() != "b") return;
    // Takes effect at once, so c misses its own event, but a still hears about c because that pair
    // was already found.
    c.SetActive(false);
    SphereAt(w, log, "d", {0, 0, 0}, 0.5f, false);
    // Destruction waits for the end of the frame, so b is still there to hear its side of the
    // pair.
    w.Destroy(&b);
  };
  w.Frame();
  w.Frame();
  EXPECT_EQ(log, (Events{"a enter b @2/1", "b enter a @2/1", "a enter c @2/1"}))
      << "b, though doomed, hears this step; c, hidden, does not";
  log.clear();
  w.Frame();
  // b is freed and c is off, so a alone hears those exits. Exits come before the enter of d.
  EXPECT_EQ(log, (Events{"a exit b @3/2", "a exit c @3/2", "a enter d @3/2", "d enter a @3/2"}))
      << "the new object enters on the next step";
}

// Switching an object on or off changes the count at once, with no frame in between, whereas a
// destroyed object stays counted until the frame ends.
TEST_F(Triggers, CollidersRegisterWhileLive) {
  SceneObject& a = SphereAt(w, log, "a", {0, 0, 0}, 0.5f, true);
  SphereAt(w, log, "b", {5, 0, 0}, 0.5f, false);
  EXPECT_EQ(physics().colliderCount(), 2u);
  a.SetActive(false);
  EXPECT_EQ(physics().colliderCount(), 1u);
  EXPECT_FALSE(ColliderOfObject(a).registered());
  a.SetActive(true);
  EXPECT_EQ(physics().colliderCount(), 2u);
  w.Destroy(&a);
  w.Frame();
  EXPECT_EQ(physics().colliderCount(), 1u);
  SceneObject& t = w.CreateTemplate("stored");
  t.AddComponent<SphereCollider>()->isTrigger = true;
  EXPECT_EQ(physics().colliderCount(), 1u) << "a stored template takes no part";
}

TEST_F(Triggers, InstantiatedCopyKeepsItsShapeAndReports) {
  RegisterPhysicsComponents();
  SceneObject& t = w.CreateTemplate("zone");
  auto* s = t.AddComponent<SphereCollider>();
  s->isTrigger = true;
  // b is 2.5 away with radius 0.5, so the copy touches it just when it keeps the full radius of 2;
  // a smaller copied radius would report nothing.
  s->radius = 2;
  SphereAt(w, log, "b", {2.5f, 0, 0}, 0.5f, false);
  w.RunFrames(3);
  EXPECT_TRUE(log.empty()) << "the template itself reports nothing";
  SceneObject& copy = w.Instantiate(t);
  ASSERT_NE(copy.GetComponent<SphereCollider>(), nullptr);
  EXPECT_FLOAT_EQ(copy.GetComponent<SphereCollider>()->radius, 2);
  w.Frame();
  // The zone carries no log, so b's line is the one expected. The copy was made after frame 3 and
  // enters on the next step.
  EXPECT_EQ(log, (Events{"b enter zone @4/3"}));
}

// Shapes meet as their own geometry, placed by the object's transform.
TEST_F(Triggers, ShapesFollowTheirTransform) {
  struct Case {
    const char* name;
    std::function<void(SceneObject&)> build;  ///< the trigger, at the origin
    Vec3 probe;                               ///< a 0.1 m sphere
    bool meets;
  };
  const Case cases[] = {
      {"box face", [](SceneObject& o) { o.AddComponent<BoxCollider>()->size = {2, 2, 2}; }, {1.05f, 0, 0}, true},
      {"box corner, unrotated", [](SceneObject& o) { o.AddComponent<BoxCollider>()->size = {2, 2, 2}; },
       {1.05f, 0, 1.05f}, true},
      {"box corner, rotated 45 degrees: off the oriented box",
       [](SceneObject& o) {
         // The turn brings a face, not a corner, towards the probe. That face is 1 from the
         // centre, while the probe is 1.05·√2, about 1.485, away and reaches in to 1.385.
         // Unturned, the corner is 0.07 from the probe's centre.
         o.SetRotation(Quat::Euler(0, 45, 0));
         o.AddComponent<BoxCollider>()->size = {2, 2, 2};
       },
       {1.05f, 0, 1.05f}, false},
      {"box offset by its centre and scaled",
       [](SceneObject& o) {
         // The scale applies to the offset as well as the size: the centre moves to x = 2 and the
         // half width becomes 1, so the box spans 1 to 3 and holds the probe. Unscaled it would
         // end at 1.5.
         o.SetLocalScale({2, 1, 1});
         auto* b = o.AddComponent<BoxCollider>();
         b->center = {1, 0, 0};
         b->size = {1, 1, 1};
       },
       {2.9f, 0, 0}, true},
      {"sphere under a scaled parent",
       [](SceneObject& o) {
         // The probe lies along x, where the scale is 1, yet it meets: the sphere stays round and
         // takes the largest scale, giving a radius of 0.5·3 = 1.5.
         o.SetLocalScale({1, 3, 1});
         o.AddComponent<SphereCollider>()->radius = 0.5f;
       },
       {1.45f, 0, 0}, true},
      {"capsule along z reaches its end",
       [](SceneObject& o) {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->direction = CapsuleAxis::Z;
         // The height includes the round ends, so the capsule stops at z = 2 and the probe reaches
         // in to 1.95.
         c->height = 4;
       },
       {0, 0, 2.05f}, true},
      {"capsule along z is thin across",
       [](SceneObject& o) {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->direction = CapsuleAxis::Z;
         // The probe comes no nearer than 0.6 to the axis, so the radius left at its default has
         // to be smaller than that. A capsule still standing along y would meet it.
         c->height = 4;
       },
       {0, 0.7f, 0}, false},
      {"character capsule stays upright when the object tips",
       [](SceneObject& o) {
         // The tilt would lay an ordinary upright capsule along z. The probe near y = 2 meets
         // because this collider ignores the rotation.
         o.SetRotation(Quat::Euler(90, 0, 0));
         o.AddComponent<CharacterCollider>()->height = 4;
       },
       {0, 1.95f, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events events;
    World world;
    // The batch holds back waking until the shape is built and marked as a trigger.
    world.BeginBatch();
    SceneObject& o = world.CreateObject("zone");
    c.build(o);
    o.GetComponent<Collider>()->isTrigger = true;
    world.EndBatch();
    SphereAt(world, events, "probe", c.probe, 0.1f, false);
    world.RunFrames(2);
    // Two frames give one step and the zone has no log, so a meeting leaves exactly one line, the
    // probe's enter.
    EXPECT_EQ(events.size(), c.meets ? 1u : 0u);
  }
}

}  // namespace
}  // namespace recess::test
