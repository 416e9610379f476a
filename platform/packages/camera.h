#pragma once
// The play camera of the character package: it orbits its target (the player) at a set
// distance and height, looking at a pivot over the target's feet. The player turns it by
// dragging on a part of the screen that holds no control (a finger or the mouse), with the
// gamepad's right stick or with two keys; all of these come through the input module, so a
// recording replays the same camera. The pivot follows with damping; after `recentreDelay`
// seconds without camera input the camera swings in behind a target that walks away from it.
// A ball cast against the static colliders pulls it in before walls and ceilings. It writes
// its pose to its own object (which carries the Camera that is drawn) every late update, in
// headless runs too, and says what stands between it and the target (`Occluders`), which the
// window draws see-through.
//
// The game may still place the camera object itself (a side mission puts it behind a start
// line): the orbit then takes that view's direction as its own. A target that jumps (put at
// a level's start, moved into another room) has the camera snap in behind it.

#include <string>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class ThirdPersonCamera : public ComponentOf<ThirdPersonCamera> {
 public:
  static constexpr std::string_view kTypeName = "ThirdPersonCamera";

  Ref<SceneObject> target;      ///< whom it orbits; empty: its object's parent
  float distance = 6.2f;        ///< metres from the pivot, when nothing is in the way
  float height = 1.6f;          ///< metres of the pivot over the target's feet
  float pitch = 15;             ///< degrees down at the start and after a jump
  float minPitch = -10, maxPitch = 60;
  float followTime = 0.12f;     ///< seconds: the pivot's damping (time constant)
  float dragSpeed = 0.3f;       ///< degrees per UI unit dragged
  float keySpeed = 120;         ///< degrees per second while a turn key is held
  std::string leftKey = "z", rightKey = "x";
  float stickSpeed = 180;       ///< degrees per second at a full right stick (pitch: half)
  float recentreDelay = 3;      ///< seconds without camera input before it recentres
  float recentreSpeed = 90;     ///< degrees per second at most while recentring
  float recentreRate = 0.5f;    ///< share of the angle behind the target closed per second
  float radius = 0.3f;          ///< of the ball cast from the pivot toward the camera
  float snapDistance = 4;       ///< metres a target may move in one frame before the camera jumps along
  float closeLift = 40;         ///< degrees it tilts down more, pulled all the way in (never past maxPitch)

  /// Degrees about world up of the way the camera looks (0: +z), and degrees down.
  float yaw();
  float currentPitch();
  /// The pitch it is seen from: more than the player's when pulled in close.
  float viewPitch() const { return viewPitch_; }
  /// The ground direction of a push (x right, y up on a stick) seen from this camera, with
  /// the push's length: up is away from the camera, down toward it.
  Vec3 GroundDirection(float right, float up);
  /// Seconds since the player last turned the camera.
  float sinceInput() const { return sinceInput_; }
  /// How far from the pivot the camera is now (less than `distance` when pulled in).
  float currentDistance() const { return pulled_; }
  Vec3 pivot() const { return pivot_; }

  /// What stands between the camera and the target (the target's body and head), outermost
  /// drawn object of each: the window draws these and what lies under them see-through.
  /// Worked out when asked, so a run that draws nothing pays nothing for it.
  std::vector<SceneObject*> Occluders();

  /// The orbit camera whose target is `character` (live or hidden), or null.
  static ThirdPersonCamera* For(World& world, const SceneObject& character);

  void OnEnable() override { jump_ = true; }
  void Update() override { Poll(); }
  void LateUpdate() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  SceneObject* Target();
  /// This frame's camera input, taken once.
  void Poll();
  void Follow(SceneObject& t, float dt, bool settle);

  uint64_t polledFrame_ = ~uint64_t{0};
  float yaw_ = 0, pitch_ = 15;
  bool started_ = false, jump_ = true;
  float sinceInput_ = 1e9f;
  int finger_ = -1;  ///< the finger dragging the camera, or -1
  Vec3 last_{};      ///< where that finger was
  Vec3 pivot_{}, targetWas_{};
  float pulled_ = 0, viewPitch_ = 15;
  Vec3 wroteLocal_{};
  Quat wroteLocalRotation_{};
  bool wrote_ = false;
};

}  // namespace recess
