#pragma once
// The places and things drawn from models: unskinned meshes standing where their scene objects
// stand (static_look.h says which), all of them merged at load into one vertex and index buffer
// per palette texture, so a frame binds one buffer and draws each placed mesh as a range of it.
// Lit as the people are (the sun, sky and ground ambient, fog), in the sun's shadow map, which
// they cast into too: the still ones into a map kept between frames. Palette cells of the light rows are
// unlit (lamps, glowing rings). Things that bob or spin move from the game's time, and those
// that glow get an additive halo with a twinkling sparkle facing the camera. Needs a current
// OpenGL ES 3 context.

#include <array>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>

#include "app/window/draw_models.h"
#include "app/window/gfx_math.h"
#include "app/window/model_file.h"
#include "app/window/static_look.h"

namespace recess {
class SceneObject;
}

namespace recess::window {

/// A mesh of the merged buffers.
struct StaticMesh {
  std::string name;
  unsigned first = 0, count = 0;  ///< indices
  unsigned texture = 0;
  Vec3 low{}, high{};
};

/// The meshes of the scenery files, merged: CPU only, so a test can read it.
struct StaticModels {
  std::vector<StaticMesh> meshes;
  struct Vertex {
    float position[3], normal[3], uv[2];
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<ModelImage> textures;  ///< meshes' `texture` indexes these before upload

  /// Reads each file beside the wardrobe; nothing with `error` ("FILE: what") when one is not
  /// usable or a rule names a mesh none of them has.
  static std::optional<StaticModels> Load(const std::string& dir, const StaticMap& map, std::string& error);
  int Find(const std::string& name) const;  ///< -1 when missing
  /// The meshes a rule draws, in order: its own, then those it is drawn "with" (none for a rule
  /// that draws nothing; a name no file has is left out).
  std::vector<int> Pieces(const StaticRule& rule) const;
};

/// Where a placed mesh stands this frame, and how it moves: a bob and a turn from the game's
/// time `seconds` for a thing that moves (none for one that stands still), a turn towards the
/// camera at `eye` for one that faces it. A fitted mesh is stretched over its object's shape
/// (`shapeSize`, centred at `shapeOffset`).
Mat4 PlacedModel(const StaticRule& rule, const SceneObject& o, const StaticMesh& mesh, const Vec3* shapeSize,
                 double seconds, Vec3 shapeOffset = {}, Vec3 eye = {});

class StaticDrawer {
 public:
  StaticDrawer() = default;
  ~StaticDrawer();
  StaticDrawer(const StaticDrawer&) = delete;
  StaticDrawer& operator=(const StaticDrawer&) = delete;

  /// Compiles the shaders; false with `error` when GL fails.
  bool InitGl(std::string& error);
  /// Reads the mapping from `modelsDir`/wears.map and its models and uploads them; false with
  /// `error` (the shapes are then drawn as before).
  bool Load(const std::string& modelsDir, std::string& error);
  bool loaded() const { return !models_.meshes.empty(); }
  const StaticMap& map() const { return map_; }
  StaticMatcher& matcher() { return *matcher_; }

  /// Places the frame's models where their objects stand, seen from `eye` (before the shadows
  /// and Draw).
  void Prepare(const StaticFrame& frame, double seconds, Vec3 eye);
  /// Draws the frame's models lit, with the sun's shadow map when the light has one; returns
  /// the draw calls, and adds their triangles.
  int Draw(const Lighting& light, int& triangles);

  /// The still scenery's shadows are drawn into a map kept between frames. Stale when it was
  /// drawn seen from elsewhere, or one of its pieces has moved or gone, or a piece that casts
  /// has stood still a frame in its reach without being in it.
  bool StillShadowsStale(const Mat4& shadowViewProj) const;
  /// Draws the still pieces that cast, within the map's reach, into the bound shadow map and
  /// keeps them as its own; returns the draw calls.
  int DrawStillCasters(const Mat4& shadowViewProj);
  /// Draws those that cast but are not in the kept map (a bus driving by) into the bound map;
  /// returns the draw calls.
  int DrawMovingCasters(const Mat4& shadowViewProj);
  /// Pieces in the kept map.
  int stillCasters() const { return int(kept_.size()); }
  /// The halos and sparkles of glowing things, blended over the finished picture.
  int DrawGlows(const Lighting& light, double seconds);

 private:
  struct Placed {
    int mesh;
    int rule;
    Mat4 model;
    Vec3 low, high;  ///< in the world
    const SceneObject* object;
  };
  /// Whether a piece casts a shadow: it stands still by its rule, is no glowing thing, and
  /// rises off the floor (a floor or a painted line casts nothing on what it lies on).
  bool Casts(const Placed& p) const;
  int DrawCasters(const Mat4& shadowViewProj, bool still);
  using Key = std::pair<const SceneObject*, int>;  ///< an object and one of its pieces
  struct GlowVertex {
    float position[3], corner[2], colour[3];
  };
  std::vector<GlowVertex> glows_;

  StaticMap map_;
  std::optional<StaticMatcher> matcher_;
  StaticModels models_;
  std::vector<unsigned> textures_;
  std::vector<Placed> placed_;
  std::vector<const Placed*> shown_;  ///< those in the picture, nearest first
  std::map<Key, Mat4> last_;          ///< where each piece stood the frame before
  std::map<Key, Mat4> kept_;          ///< the pieces in the kept shadow map, where they stood
  Mat4 keptFrom_{};                   ///< what the kept map was seen from
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  unsigned program_ = 0, shadowProgram_ = 0, depthProgram_ = 0, glowProgram_ = 0, glowVao_ = 0, glowVbo_ = 0;
  int uDepthViewProj_ = -1, uDepthModel_ = -1;
  int uViewProj_ = -1, uModel_ = -1, uShadowViewProj_ = -1, uShadowModel_ = -1;
  int uGlowViewProj_ = -1, uGlowColour_ = -1, uGlowTime_ = -1;
};

}  // namespace recess::window
