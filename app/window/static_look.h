#pragma once
// Which scene objects stand as models of the places and things: the "places" list of the
// wardrobe file (content/models/wears.map), matching objects by name, part of a name, tag and an
// ancestor's name. A matched object is drawn as its mesh where it stands, and stands for every
// shape under it (but characters, and objects matched by a rule of their own), so the primitive
// path leaves those out. No GL here: tests ask it directly.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

namespace recess {
class SceneObject;
class Renderer;
}

namespace recess::window {

struct StaticRule {
  std::string name;     ///< the object's exact name
  std::string nameHas;  ///< a part of its name (any case)
  std::string tag;
  std::string under;    ///< the exact name of one of its ancestors
  std::string mesh;     ///< empty: drawn by nothing (its parent's mesh shows it)
  /// More meshes drawn where it stands: a big place in pieces, so each piece's bounds are its
  /// own (the shadows' second pass draws only the pieces where shadows fall).
  std::vector<std::string> with;
  /// Window-side only, from the game's time; one that faces turns its front (+z) to the camera
  /// about the upright axis, as a sign does (an action spot's icon).
  enum Motion { Still, Bob, Spin, Face } motion = Still;
  bool glow = false;    ///< a halo and a sparkle around it, so it is seen across a room
  bool fit = false;     ///< stretched to its own shape's size (zones of many sizes)
  Color glowColour{1, 0.9f, 0.5f, 1};
};

struct StaticMap {
  std::vector<std::string> models;  ///< .glb files beside the wardrobe file
  std::vector<StaticRule> rules;

  /// Reads the "places" and "scenery" entries of the wardrobe file (a file without them maps
  /// nothing); nothing with `error` ("FILE: where: what") when they are broken.
  static std::optional<StaticMap> Load(const std::string& path, std::string& error);
  /// The first rule matching an object of this name and tag with these ancestors' names
  /// (nearest first), or -1.
  int Match(const std::string& name, const std::string& tag, const std::vector<std::string>& ancestors) const;
  int Match(const SceneObject& o) const;
};

/// One model standing in the scene this frame.
struct StaticInstance {
  const SceneObject* object = nullptr;
  int rule = -1;
  const Renderer* shape = nullptr;  ///< its own shape, if it has one (a fitted model's size)
};

/// What a frame draws from models and what the primitive path leaves out.
struct StaticFrame {
  std::vector<StaticInstance> instances;
  std::unordered_set<const Renderer*> covered;  ///< shapes a model stands for
};

/// Matches objects to rules once per object (names and tags do not change in play).
class StaticMatcher {
 public:
  explicit StaticMatcher(const StaticMap& map) : map_(map) {}
  /// From the live shapes: the models whose objects hold them, and which shapes they cover;
  /// `isCharacter` tells the characters, whose shapes stay theirs.
  void Gather(const std::vector<Renderer*>& live, const std::function<bool(const SceneObject&)>& isCharacter,
              StaticFrame& out);
  int RuleOf(const SceneObject& o);

 private:
  const StaticMap& map_;
  std::map<uint64_t, int> rules_;  ///< by object id
};

}  // namespace recess::window
