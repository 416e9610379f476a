#pragma once
// Player input. A backend (the SDL front-end, a headless script, the autoplay bot, a test)
// queues events at any time; they are applied in order at the next frame start, so every
// component sees the same state for a whole frame and a "down" or "up" edge lasts exactly one
// frame. Whatever is applied can be observed (`SetRecorder`), which is how a session is
// written out as an input script that replays the same game.
//
// Pointer positions are in UI units: canvas units of a 1280x720 reference canvas scaled to the
// screen (see platform/ui/layout.h), x to the right and y upwards from the bottom-left corner.
// Fingers have ids; the mouse is finger 0.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/world.h"

namespace recess {

/// One input event as it enters the queue (and as an input script line names it).
struct InputEvent {
  enum class Kind {
    Press,       ///< name: key
    Release,     ///< name: key
    Pointer,     ///< finger, position, on: held
    Click,       ///< name: object path of a Button ("MainParent/MainMenu/PlayButton")
    Screen,      ///< position.x, position.y: the screen size in pixels
    Focus,       ///< on: the window has the keyboard focus
    Background,  ///< on: the application went to the background
    Answer,      ///< name: a request's address; status, body, error: what came back
    Network,     ///< name: the network's reachability ("none", "carrier", "lan")
  };
  Kind kind = Kind::Press;
  std::string name;
  int finger = 0;
  Vec3 position{};
  bool on = false;
  long status = 0;
  std::string body{};
  std::string error{};  ///< an answer's failure; "" when it did not fail
};

class Input : public Subsystem {
 public:
  explicit Input(World& world) : world_(world) {}

  // --- backend (queued, applied at the next frame start) --------------------------------
  /// Key names: "z", "x", "left", "right", "up", "down", "space", "escape", "return", letters
  /// (case does not matter).
  void Press(std::string_view key);
  /// True for a name above (any case); other names can never be pressed by a player.
  static bool IsKeyName(std::string_view key);
  void Release(std::string_view key);
  /// Moves finger `finger` to `pos` (UI units), held down or not.
  void SetPointer(Vec3 pos, bool down, int finger = 0);
  /// A press and release at one position, both seen in the next frame.
  void Tap(Vec3 pos, int finger = 0);
  /// Clicks the Button at this object path (names from a root, separated by '/'; a single
  /// name finds the first active object of that name). Applied in its place in the queue, by
  /// the click target below.
  void Click(std::string_view objectPath);
  /// The screen's size in pixels; the UI lays itself out in it.
  void SetScreenSize(int width, int height);
  /// Losing the focus releases every held key and finger (their releases go elsewhere).
  void SetFocus(bool focused);
  void SetBackground(bool inBackground);
  void Queue(InputEvent e);

  /// What a Click presses: the UI stands above input and supplies it as it registers its
  /// types (RegisterUiComponents), once for every world of the process. True when an active
  /// button at `path` took the click; without a target no click finds one.
  using ClickTarget = bool (*)(World& world, const std::string& path);
  static void SetClickTarget(ClickTarget target) { clickTarget_ = target; }

  /// The answers from outside the game (the network) take the same road as a key press: at
  /// each frame start `source` adds those due to the frame's events, after what was queued,
  /// and `target` makes each take effect as it is applied. The network stands beside input,
  /// so the platform's registration supplies both (RegisterPlatformComponents).
  using OutsideSource = void (*)(World& world, std::vector<InputEvent>& due);
  using OutsideTarget = void (*)(World& world, const InputEvent& answer);
  static void SetOutside(OutsideSource source, OutsideTarget target) {
    outsideSource_ = source;
    outsideTarget_ = target;
  }

  /// Sees every event as it is applied, with the frame it takes effect in.
  using Recorder = std::function<void(uint64_t frame, const InputEvent&)>;
  void SetRecorder(Recorder r) { recorder_ = std::move(r); }

  // --- queries (state of the current frame) ------------------------------------------
  bool GetKey(std::string_view key) const;
  bool GetKeyDown(std::string_view key) const;
  bool GetKeyUp(std::string_view key) const;
  bool anyKeyDown() const;

  struct Pointer {
    int finger = 0;
    Vec3 position{};
    bool held = false, down = false, up = false;
  };
  /// Every finger seen so far (released ones keep their last position), by id.
  const std::vector<Pointer>& pointers() const { return pointers_; }
  const Pointer* pointer(int finger) const;
  /// Pointer events applied this frame, in order (a tap shows its down and its up).
  const std::vector<InputEvent>& pointerEvents() const { return frameEvents_; }
  /// Some finger is held / went down / went up this frame.
  bool pointerHeld() const;
  bool pointerDown() const;
  bool pointerUp() const;
  /// Where the finger of the latest pointer event is.
  Vec3 pointerPosition() const { return lastPosition_; }
  /// -1, 0 or 1 from two held keys (e.g. "left", "right").
  float KeyAxis(std::string_view negative, std::string_view positive) const;

  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  bool focused() const { return focused_; }
  bool inBackground() const { return background_; }

  /// A finger pressed on a UI element belongs to the UI until it is lifted; the game's own
  /// pointer users (the joystick) leave it alone. Set by the UI event system.
  void Claim(int finger);
  bool Claimed(int finger) const;
  /// Some finger went down this frame that no UI element took (a tap on the game itself).
  bool freePointerDown() const;

  void FrameStart() override;

 private:
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  static std::string Normalise(std::string_view key);
  const KeyState* Find(std::string_view key) const;
  Pointer& PointerFor(int finger);
  void Apply(const InputEvent& e);
  void ApplyClick(const std::string& path);
  void ReleaseAll();

  World& world_;
  std::vector<InputEvent> pending_;
  std::vector<InputEvent> frameEvents_;
  std::map<std::string, KeyState, std::less<>> keys_;
  std::vector<Pointer> pointers_;
  Vec3 lastPosition_{};
  std::vector<int> claimed_;
  int screenW_ = 1280, screenH_ = 720;
  bool focused_ = true, background_ = false;
  Recorder recorder_;
  static inline ClickTarget clickTarget_ = nullptr;
  static inline OutsideSource outsideSource_ = nullptr;
  static inline OutsideTarget outsideTarget_ = nullptr;
};

/// Finds the object at a path written by `ObjectPath` (or a single name: the first active
/// object so named). Null when nothing is there.
SceneObject* FindByPath(World& world, std::string_view path);
/// "Root/Child/Grandchild".
std::string ObjectPath(const SceneObject& o);

/// The on-screen joystick: a knob dragged within `radius` of its start position. Its axes are
/// the knob's offset divided by the radius, so each lies in -1..1 and their length is at most 1.
/// One finger drives it at a time: the first one to go down within `touchRadius` of the start
/// (0: anywhere) that no UI element took.
class Joystick : public ComponentOf<Joystick> {
 public:
  static constexpr std::string_view kTypeName = "Joystick";
  static inline ClassWide<Ref<Joystick>> ins{};

  float radius = 100;
  bool followPointer = true;
  float touchRadius = 0;

  /// Centre of the stick in UI units (its UI rectangle's centre, else its position).
  Vec3 startPosition() const { return start_; }
  Vec3 knobPosition() const { return start_ + Vec3{horizontal_ * radius, vertical_ * radius, 0}; }
  float horizontal() const { return horizontal_; }
  float vertical() const { return vertical_; }
  bool dragging() const { return finger_ >= 0; }

  /// Puts the knob at `pos`, pulled back onto the radius when beyond it.
  void SetAxesFromPosition(Vec3 pos);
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

  /// Set by the UI layer each frame: where the stick sits on screen.
  void SetCentre(Vec3 centre) { start_ = centre; }

 private:
  Vec3 start_{};
  float horizontal_ = 0, vertical_ = 0;
  int finger_ = -1;
};

void RegisterInputComponents();

}  // namespace recess
