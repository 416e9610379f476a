#pragma once
// Who wears which model, and which clip each character plays. The wardrobe is one file
// ("content/models/wears.map") matching scene objects by name, part of a name or tag, so the
// scenes themselves name no models. The clip is picked from what the game already keeps: speed,
// running, attacks, health and death, the action spot the player used, a won level, the
// animator's talk flag; clips blend into each other. No GL here: tests ask it directly.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/model_file.h"
#include "platform/core/math.h"

namespace recess {
class World;
class SceneObject;
}

namespace recess::window {

struct WearRule {
  std::string name;     ///< the object's exact name
  std::string nameHas;  ///< a part of its name (any case)
  std::string tag;
  bool any = false;  ///< matches every character (the last rule: nobody is left a plain figure)
  std::vector<std::string> meshes;  ///< one is picked per object, the same one every frame
  float scale = 1;                  ///< of the model against the plain body
  std::string clip;                 ///< what it does standing still ("sit", "write", "talk", ...)
};

struct Wardrobe {
  std::string model;  ///< the .glb file, beside the wardrobe file
  std::vector<WearRule> rules;
  /// What they wear and hold: the .glb beside the wardrobe file (empty: none), and which of its
  /// meshes each worn or held scene object is drawn as, by the object's name. An empty mesh name
  /// is a part its parent's mesh already shows (a cap's visor): not drawn.
  std::string itemsModel;
  std::map<std::string, std::string> items;
  /// What is shown in the hand while a clip plays (the brush painting, the homework writing),
  /// where the character holds no scene object of that mesh: by clip name.
  struct Held {
    std::string mesh;  ///< of the wearables file
    std::string bone;  ///< the hand: the mesh's origin is that bone's at rest
  };
  std::map<std::string, Held> held;

  /// Reads the file; nothing with `error` ("FILE: what") when it is broken.
  static std::optional<Wardrobe> Load(const std::string& path, std::string& error);
  /// The first rule the object matches, or null (it is drawn as a plain figure).
  const WearRule* Match(const SceneObject& o) const;
  /// The mesh an attached object of this name is drawn as: null when it keeps its own shape.
  const std::string* ItemFor(const std::string& objectName) const;
  /// What is held while `clip` plays, or null.
  const Held* HeldFor(const std::string& clip) const;
};

/// One character's animation as the window plays it.
struct CharacterAnim {
  std::string clip;        ///< playing now
  float time = 0;          ///< seconds into it
  std::string from;        ///< blended out of (empty: none)
  float fromTime = 0;
  bool fromLoop = true;    ///< whether that one loops (a one-shot is held at its end)
  float blend = 1;         ///< 0 just switched .. 1 only `clip` shows
  bool loop = true;
};

/// The joints' pose of `anim` in `file`: its clip at its time, blended from the clip before
/// (`scratch` holds that one's pose). A clip the file lacks leaves the joints at rest.
void PoseOf(const ModelFile& file, const CharacterAnim& anim, std::vector<JointPose>& pose,
            std::vector<JointPose>& scratch);

/// Clip lengths the picker needs (the one-shot clips end on their own).
struct ClipLengths {
  std::map<std::string, float> seconds;
  float Of(const std::string& clip) const;
};

class CharacterAnimator {
 public:
  static constexpr float kBlendSeconds = 0.2f;
  /// Seconds an action spot's clip lasts at most, if the player does not walk off first.
  static constexpr float kActivitySeconds = 8;

  explicit CharacterAnimator(World& world);

  /// Moves `c`'s animation on by `dt` seconds; `resting` is what it does standing still.
  void Update(SceneObject& c, const std::string& resting, const ClipLengths& lengths, float dt);
  /// Once per drawn frame, after every Update: forgets characters not updated in it.
  void EndFrame();
  const CharacterAnim* StateOf(const SceneObject& c) const;

 private:
  struct Track {
    CharacterAnim anim;
    Vec3 last{};
    bool seen = false, wasDead = false, touched = false;
    int attacks = 0, punches = 0, actionUses = -1, wins = 0;
    float health = -1, speed = 0;
    std::string oneShot;  ///< a clip that plays to its end before anything else
    std::string activity;
    float activityLeft = 0, cheerLeft = 0;
    std::vector<uint64_t> stones;  ///< thrown stones already seen
  };
  std::string Pick(SceneObject& c, Track& t, const std::string& resting, const ClipLengths& lengths, float dt);
  void Switch(Track& t, const std::string& clip, bool loop);

  World& world_;
  std::shared_ptr<int> wins_;  ///< levels won, counted by an event listener
  std::map<uint64_t, Track> tracks_;
};

/// The clip the player plays at an action spot of this name ("Clean" sweeps), or empty.
std::string ClipForAction(const std::string& actionName);

}  // namespace recess::window
