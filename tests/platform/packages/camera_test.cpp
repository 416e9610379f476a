// The play camera: turned by drags, keys and the right stick through the input module, held to
// its pitch range, recentred only after a while without camera input, kept out of walls and
// under ceilings, and the frame the player's pushes are read in.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/input/input.h"
#include "platform/packages/camera.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace recess::test {
namespace {

float Heading(Vec3 v) { return std::atan2(v.x, v.z) * 57.2957795f; }
float Turn(float from, float to) {
  float d = std::fmod(to - from + 540.0f, 360.0f) - 180.0f;
  return d;
}

// A player at the origin facing +z with the orbit camera as its child, as the school has it.
struct Orbit : ::testing::Test {
  World w;
  Input& in = w.Get<Input>();
  SceneObject& player = w.CreateObject("Student");
  CharacterController* motor = nullptr;
  SceneObject* camObject = nullptr;
  ThirdPersonCamera* cam = nullptr;

  void SetUp() override {
    w.log().SetEcho(false);
    player.SetTag("Player");
    motor = player.AddComponent<CharacterController>();
    motor->walkByDefault = true;
    motor->walkSpeed = 3;
    motor->turnSpeed = 540;
    player.AddComponent<MeleeInput>();
    SceneObject& c = w.CreateObject("MainCamera");
    c.SetParent(&player);
    c.SetLocalPosition({0, 3.2f, -6});
    c.AddComponent<Camera>();
    cam = c.AddComponent<ThirdPersonCamera>();
    camObject = &c;
    w.Frame();
  }
  SceneObject& Static(const std::string& name, Vec3 at, Vec3 size) {
    SceneObject& o = w.CreateObject(name);
    o.SetPosition(at);
    auto* b = o.AddComponent<BoxCollider>();
    b->size = size;
    b->isStatic = true;
    o.SetActive(false);
    o.SetActive(true);
    return o;
  }
  void Hold(const std::string& key, int frames) {
    in.Press(key);
    w.RunFrames(frames);
    in.Release(key);
    w.Frame();
  }
  Vec3 Eye() const { return camObject->position(); }
};

TEST_F(Orbit, ItStartsBehindThePlayerAtItsDistanceAndHeight) {
  const Vec3 eye = Eye();
  EXPECT_NEAR(eye.x, 0, 1e-3f);
  EXPECT_NEAR(eye.z, -6.2f * std::cos(15 / 57.2957795f), 1e-2f);
  EXPECT_NEAR(eye.y, 1.6f + 6.2f * std::sin(15 / 57.2957795f), 1e-2f);
  EXPECT_NEAR(Heading(camObject->forward()), 0, 1e-2f);
  EXPECT_NEAR(cam->currentDistance(), 6.2f, 1e-3f);
}

// Each device turns it by its own measure, and only the stick moves the player.
TEST_F(Orbit, DragsKeysAndTheRightStickTurnIt) {
  struct Case {
    const char* name;
    void (*act)(Orbit&);
    float yaw, pitch;  ///< expected change, degrees
    bool walks = false;
  };
  const Case cases[] = {
      {"a mouse drag 100 units right, 20 up, on free ground",
       [](Orbit& o) {
         o.in.SetPointer({900, 300, 0}, true);
         o.w.Frame();
         o.in.SetPointer({1000, 320, 0}, true);
         o.w.Frame();
         o.in.SetPointer({1000, 320, 0}, false);
         o.w.Frame();
       },
       30, -6},
      {"a finger on the stick's part of the screen drives the stick, not the camera",
       [](Orbit& o) {
         o.cam->recentreDelay = 1e9f;  // the walk it makes would swing it round otherwise
         SceneObject& stick = o.w.CreateObject("Joystick");
         auto* j = stick.AddComponent<Joystick>();
         j->touchRadius = 150;
         j->SetCentre({160, 140, 0});
         o.w.Frame();
         o.in.SetPointer({170, 150, 0}, true, 1);
         o.w.Frame();
         o.in.SetPointer({170, 240, 0}, true, 1);
         o.w.Frame();
         o.in.SetPointer({170, 240, 0}, false, 1);
         o.w.Frame();
         o.w.Destroy(&stick);
         o.w.Frame();
       },
       0, 0, true},
      {"the right turn key for half a second", [](Orbit& o) { o.Hold("x", 30); }, 60, 0},
      {"the left turn key for a quarter second", [](Orbit& o) { o.Hold("z", 15); }, -30, 0},
      {"the right stick half right and full down for a third of a second",
       [](Orbit& o) {
         o.in.SetPadAxis(PadAxis::RightX, 0.575f);  // 0.5 past the dead zone
         o.in.SetPadAxis(PadAxis::RightY, -1);
         o.w.RunFrames(20);
         o.in.SetPadAxis(PadAxis::RightX, 0);
         o.in.SetPadAxis(PadAxis::RightY, 0);
         o.w.Frame();
       },
       30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float yaw = cam->yaw(), pitch = cam->currentPitch();
    const Vec3 at = player.position();
    c.act(*this);
    EXPECT_NEAR(Turn(yaw, cam->yaw()), c.yaw, 0.6f);
    EXPECT_NEAR(cam->currentPitch() - pitch, c.pitch, 0.6f);
    EXPECT_NEAR(Turn(cam->yaw(), Heading(camObject->forward())), 0, 0.05f) << "the drawn camera looks that way";
    EXPECT_EQ(Distance(player.position(), at) > 0.05f, c.walks);
    // Back to the start for the next case.
    w.Destroy(camObject);
    w.Frame();
    SceneObject& c2 = w.CreateObject("MainCamera");
    c2.SetParent(&player);
    c2.AddComponent<Camera>();
    cam = c2.AddComponent<ThirdPersonCamera>();
    camObject = &c2;
    w.Frame();
  }
}

TEST_F(Orbit, ThePitchStaysBetweenTenDegreesUpAndSixtyDown) {
  in.SetPadAxis(PadAxis::RightY, -1);  // down: looks down
  w.RunFrames(120);
  EXPECT_FLOAT_EQ(cam->currentPitch(), 60);
  EXPECT_GT(Eye().y, 1.6f + 6.2f * 0.85f) << "high over the player";
  in.SetPadAxis(PadAxis::RightY, 1);
  w.RunFrames(180);
  EXPECT_FLOAT_EQ(cam->currentPitch(), -10);
  EXPECT_LT(Eye().y, 1.6f);
  in.SetPadAxis(PadAxis::RightY, 0);
  in.SetPointer({600, 100, 0}, true);
  w.Frame();
  in.SetPointer({600, 700, 0}, true);  // a long drag up: looking further up is not allowed
  w.Frame();
  EXPECT_FLOAT_EQ(cam->currentPitch(), -10);
}

// Up walks away from the camera, down toward it, left and right across its view, whichever way
// the character was facing; the character's turn does not turn the camera.
TEST_F(Orbit, PushesWalkRelativeToTheCameraAndTheCameraKeepsItsWay) {
  Hold("x", 45);  // the camera turned 90 degrees right: it looks along +x
  ASSERT_NEAR(cam->yaw(), 90, 0.6f);
  struct Case {
    const char* key;
    Vec3 way;  ///< on the ground
  };
  for (const Case& c : {Case{"up", {1, 0, 0}}, Case{"down", {-1, 0, 0}}, Case{"left", {0, 0, 1}},
                        Case{"right", {0, 0, -1}}}) {
    SCOPED_TRACE(c.key);
    const Vec3 at = player.position();
    const float yaw = cam->yaw();
    Hold(c.key, 30);
    Vec3 moved = player.position() - at;
    moved.y = 0;
    EXPECT_GT(moved.Length(), 1.4f);
    EXPECT_GT(Dot(moved.Normalized(), c.way), 0.99f) << moved.x << " " << moved.z;
    EXPECT_GT(Dot(player.forward(), c.way), 0.99f) << "the character faces the way it walks";
    EXPECT_NEAR(cam->yaw(), yaw, 1e-3f) << "the camera does not turn with the character";
  }
}

TEST_F(Orbit, TheCharacterTurnsTowardThePushAtItsTurnSpeed) {
  in.Press("down");  // straight back toward the camera: half a turn
  w.Frame();
  const float after = std::fabs(Turn(0, Heading(player.forward())));
  EXPECT_NEAR(after, 540.0f / 60, 0.5f);
  w.RunFrames(25);
  EXPECT_NEAR(std::fabs(Turn(0, Heading(player.forward()))), 180, 0.5f);
}

// After a turn of the camera it stays put for three seconds of walking, then swings in behind a
// player walking away from it; a player walking toward it keeps the view as it is.
TEST_F(Orbit, ItRecentresOnlyAfterThreeSecondsWithoutCameraInput) {
  Hold("z", 30);  // 60 degrees left
  const float turned = cam->yaw();
  ASSERT_NEAR(turned, -60, 0.6f);
  in.Press("up");
  in.Press("right");  // away and to the right: the character heads 45 degrees right of the view
  w.RunFrames(170);
  EXPECT_NEAR(cam->yaw(), turned, 1e-3f) << "before three seconds";
  w.RunFrames(60);
  const float swung = Turn(turned, cam->yaw());
  EXPECT_GT(swung, 5) << "turning toward where the character faces";
  EXPECT_LT(swung, 45) << "gently";
  in.Release("up");
  in.Release("right");
  w.Frame();
  const float before = cam->yaw();
  w.RunFrames(300);
  EXPECT_NEAR(cam->yaw(), before, 1e-3f) << "standing still";
  in.Press("down");
  w.RunFrames(300);
  EXPECT_NEAR(cam->yaw(), before, 1e-3f) << "walking toward the camera";
  in.Release("down");
  in.Press("left");
  w.RunFrames(300);
  EXPECT_NEAR(cam->yaw(), before, 1e-3f) << "walking across its view";
}

// Across the back of the compass (the view at 170 degrees, the walk at 215): the short way round.
TEST_F(Orbit, ItRecentresTheShortWayRoundAcrossTheBack) {
  Hold("x", 85);  // 170 degrees right
  ASSERT_NEAR(cam->yaw(), 170, 0.6f);
  in.Press("up");
  in.Press("right");
  w.RunFrames(240);
  const float swung = Turn(170, cam->yaw());
  EXPECT_GT(swung, 5);
  EXPECT_LT(swung, 45);
}

// A finger resting on open ground is the player holding the camera: no recentring under it.
TEST_F(Orbit, AFingerHeldOnTheGroundKeepsItFromRecentring) {
  Hold("z", 30);
  const float turned = cam->yaw();
  in.SetPointer({900, 300, 0}, true, 2);
  in.Press("up");
  in.Press("right");
  w.RunFrames(300);
  EXPECT_NEAR(cam->yaw(), turned, 1e-3f);
  in.SetPointer({900, 300, 0}, false, 2);
  w.RunFrames(240);
  EXPECT_GT(Turn(turned, cam->yaw()), 5) << "let go, it swings in after its wait";
}

TEST_F(Orbit, AWallBehindPullsItInAndItLooksDownOverTheHead) {
  Static("Wall", {0, 1.75f, -2.1f}, {10, 3.5f, 0.2f});  // face 2 m behind the player
  w.RunFrames(3);
  const Vec3 eye = Eye();
  EXPECT_GT(eye.z, -2 + 0.29f) << "on the player's side of the wall";
  EXPECT_LT(cam->currentDistance(), 6.2f / 2);
  EXPECT_GT(cam->viewPitch(), 15 + 10) << "it looks down over the head";
  EXPECT_GT(eye.y, 1.6f + 0.5f);
  // The wall gone, it backs out again, gently and never past its distance.
  w.Destroy(w.Find("Wall"));
  w.Frame();
  const float after = cam->currentDistance();
  EXPECT_LT(after, 6.0f);
  w.RunFrames(10);
  EXPECT_GT(cam->currentDistance(), after + 0.5f);
  EXPECT_LT(cam->currentDistance(), after + 2.5f);
  float was = cam->currentDistance();
  for (int i = 0; i < 110; ++i) {
    w.Frame();
    ASSERT_GE(cam->currentDistance(), was - 1e-4f);
    ASSERT_LE(cam->currentDistance(), 6.2f + 1e-4f);
    was = cam->currentDistance();
  }
  EXPECT_NEAR(cam->currentDistance(), 6.2f, 0.05f);
  EXPECT_NEAR(cam->viewPitch(), 15, 0.2f);
}

TEST_F(Orbit, InsideARoomItStaysUnderTheCeilingAtEveryPitch) {
  Static("Ceiling", {0, 3.6f, 0}, {20, 0.2f, 20});
  in.SetPadAxis(PadAxis::RightY, -1);
  for (int i = 0; i < 120; ++i) {
    w.Frame();
    ASSERT_LT(Eye().y, 3.5f) << "frame " << i << ", pitch " << cam->currentPitch();
  }
  EXPECT_FLOAT_EQ(cam->viewPitch(), 60);
}

TEST_F(Orbit, ThePivotFollowsWithDampingAndAJumpSnapsItBehind) {
  in.Press("up");
  w.RunFrames(60);
  in.Release("up");
  w.Frame();
  // Walking at 3 m/s the pivot trails the head a little.
  const float lag = Distance(cam->pivot(), player.position() + Vec3{0, 1.6f, 0});
  w.RunFrames(60);
  EXPECT_LT(Distance(cam->pivot(), player.position() + Vec3{0, 1.6f, 0}), 0.01f);
  EXPECT_GT(lag, 0.005f);
  Hold("x", 45);
  // Put elsewhere, facing -x: the camera is behind it at once.
  player.SetPosition({50, 0, 50});
  player.SetRotation(Quat::Euler(0, -90, 0));
  w.Frame();
  EXPECT_NEAR(Turn(-90, cam->yaw()), 0, 0.01f);
  EXPECT_NEAR(Eye().x, 50 + 6.2f * std::cos(15 / 57.2957795f), 0.01f);
  EXPECT_NEAR(Eye().z, 50, 0.01f);
}

// The game may put the camera where it wants (a side mission's start): the orbit takes that
// direction over and goes on from there.
TEST_F(Orbit, ACameraPlacedByTheGameTakesThatViewAsItsOwn) {
  camObject->SetPosition({6, 3.2f, 0});
  camObject->SetRotation(Quat::Euler(20, -90, 0));
  w.Frame();
  EXPECT_NEAR(Turn(-90, cam->yaw()), 0, 0.01f);
  EXPECT_NEAR(cam->currentPitch(), 20, 0.01f);
  in.Press("up");
  w.RunFrames(30);
  EXPECT_LT(player.position().x, -1.4f) << "up walks along that view";
}

TEST_F(Orbit, WhatStandsBetweenItAndThePlayerIsListedOutermostFirst) {
  auto shape = [&](const std::string& name, Vec3 at, SceneObject* parent = nullptr) -> SceneObject& {
    SceneObject& o = w.CreateObject(name);
    if (parent) o.SetParent(parent);
    o.SetPosition(at);
    o.AddComponent<Renderer>()->size = {1, 1.8f, 1};
    return o;
  };
  SceneObject& between = shape("Classmate", {0, 0.9f, -3});
  shape("Head", {0, 1.95f, -3}, &between);
  // Low and close: across the line to the body, under the one to the head.
  SceneObject& low = w.CreateObject("DeskBack");
  low.SetPosition({0, 0.6f, -0.6f});
  low.AddComponent<Renderer>()->size = {1, 1.2f, 0.2f};
  shape("Aside", {4, 0.9f, -3});
  shape("Ahead", {0, 0.9f, 3});
  SceneObject& floor = w.CreateObject("Floor");
  floor.AddComponent<Renderer>()->shape = MeshShape::Plane;
  shape("Backpack", {0, 1.2f, -0.4f}, &player);
  w.Frame();
  auto seen = cam->Occluders();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], &between);
  EXPECT_EQ(seen[1], &low);
}

}  // namespace
}  // namespace recess::test
