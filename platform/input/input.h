#pragma once
// Player input. A backend (the SDL front-end, a headless script, a test) feeds key and pointer
// events at any time; they take effect at the next frame start, so every component sees the
// same state for a whole frame and a "down" or "up" edge lasts exactly one frame.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

class Input : public Subsystem {
 public:
  explicit Input(World& world) : world_(world) {}

  // --- backend -------------------------------------------------------------------------
  /// Key names: "z", "x", "left", "right", "up", "down", "space", "escape", "return", letters
  /// (case does not matter).
  void Press(std::string_view key);
  void Release(std::string_view key);
  /// Moves the pointer (a touch or the mouse) to `screenPos` with the button held or not.
  void SetPointer(Vec3 screenPos, bool down);
  /// A press and release at one position, both seen in the next frame.
  void Tap(Vec3 screenPos);

  // --- queries (state of the current frame) ------------------------------------------
  bool GetKey(std::string_view key) const;
  bool GetKeyDown(std::string_view key) const;
  bool GetKeyUp(std::string_view key) const;
  bool anyKeyDown() const;
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerDown() const { return pointerDown_; }
  bool pointerUp() const { return pointerUp_; }
  Vec3 pointerPosition() const { return pointerPos_; }
  /// -1, 0 or 1 from two held keys (e.g. "left", "right").
  float KeyAxis(std::string_view negative, std::string_view positive) const;

  void FrameStart() override;

 private:
  struct Event {
    enum Kind { KeyDown, KeyUp, Pointer } kind;
    std::string key;
    Vec3 pos;
    bool down = false;
  };
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  static std::string Normalise(std::string_view key);
  const KeyState* Find(std::string_view key) const;

  World& world_;
  std::vector<Event> pending_;
  std::map<std::string, KeyState, std::less<>> keys_;
  Vec3 pointerPos_{};
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
};

/// The on-screen joystick: a knob dragged within `radius` of its start position. Its axes are
/// the knob's offset divided by the radius, so each lies in -1..1 and their length is at most 1.
class Joystick : public ComponentOf<Joystick> {
 public:
  static constexpr std::string_view kTypeName = "Joystick";
  static inline ClassWide<Ref<Joystick>> ins{};

  float radius = 100;
  /// Follow the pointer: a press within `touchRadius` of the start (0: anywhere) starts a
  /// drag, the release ends it.
  bool followPointer = true;
  float touchRadius = 0;

  Vec3 startPosition() const { return start_; }
  float horizontal() const { return horizontal_; }
  float vertical() const { return vertical_; }
  bool dragging() const { return dragging_; }

  /// Puts the knob at `screenPos`, pulled back onto the radius when beyond it.
  void SetAxesFromPosition(Vec3 screenPos);
  /// Knob back to the start, axes zero.
  void ResetToStart();

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "radius", radius);
    Field(v, "followPointer", followPointer);
    Field(v, "touchRadius", touchRadius);
  }
  static void DescribeOps(OpTable<Joystick>& t) { t.Op("ResetToStart", &Joystick::ResetToStart); }

 private:
  Vec3 start_{};
  float horizontal_ = 0, vertical_ = 0;
  bool dragging_ = false;
};

void RegisterInputComponents();

}  // namespace recess
