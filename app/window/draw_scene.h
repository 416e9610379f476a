#pragma once
// Draws every Renderer of the world as a lit coloured shape through the current camera, under a
// sky that fades from the horizon upwards, in the sun's light with its shadow map and fog.
// Characters (whatever has health, the player's, companion's and enemies' tags, and people: a
// capsule body with a "Head") wear the model the wardrobe (content/models/wears.map) gives
// them, skinned and animated from the game's own state (character_look.h); what they wear or
// hold follows the bone it belongs to. A ring in their side's colour marks them on the ground.
// Without models (none found, or a broken file) their capsule body is drawn as a plain figure
// of shapes that walks, swings its arm and falls over, with a blob shadow. Needs a current
// OpenGL ES 3 context.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window/character_look.h"
#include "app/window/draw_models.h"
#include "app/window/draw_static.h"
#include "app/window/gfx_math.h"
#include "app/window/world_text.h"

namespace recess {
class World;
class SceneObject;
}

namespace recess::window {

/// A shader program from its two stages; 0 with `error` set when either fails.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

/// What the frame is seen through: the current Camera, or a fallback view.
struct ViewSetup {
  Pose pose;
  float fieldOfView = 60, nearClip = 0.1f, farClip = 500;
  bool orthographic = false;
  float orthographicSize = 5;  ///< half the view's height, world units
  Color background{0.55f, 0.75f, 0.95f, 1};
  bool fromCamera = false;
  /// Drawn see-through with all under them: what stands between the play camera and the player.
  std::vector<const SceneObject*> seeThrough;
};
ViewSetup ChooseView(World& world);
/// World to clip space for a `width` x `height` picture: the same mapping as the camera's own
/// screen points, so what is drawn is where a press finds it.
Mat4 ViewProjection(const ViewSetup& view, int width, int height);

/// What the last frame drew.
struct DrawStats {
  int drawCalls = 0;
  int triangles = 0;         ///< of the models
  int modelCharacters = 0;   ///< characters drawn from a model
  int figureCharacters = 0;  ///< characters drawn as a plain figure of shapes
  int shadowCasters = 0;     ///< models drawn into the sun's shadow map (people and what they hold)
  int sceneryShadowCasters = 0;  ///< places and things whose shadows the map holds
  bool stillShadowsDrawn = false;  ///< the still scenery's kept shadow map was drawn anew
  int staticModels = 0;      ///< places and things drawn from a model
  int shapeObjects = 0;      ///< objects still drawn as primitive shapes (characters' figures aside)
};

class SceneDrawer {
 public:
  SceneDrawer() = default;
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  /// Compiles the shader and uploads the fixed meshes; false with `error` set on failure. The
  /// models come from `modelsDir` (none: plain figures); a model that cannot be used is told
  /// on standard error and the figures stand in.
  bool Init(std::string& error, const std::string& modelsDir = "");
  /// Clears to the camera's background and draws the scene into a `width` x `height` target;
  /// text in the world in `font` (none without it). The view stands `shake` off the camera, in
  /// its own frame (x right, y up), metres: the window's juice jolts it after a heavy hit.
  void Draw(World& world, int width, int height, const ImFont* font = nullptr, Vec3 shake = {});
  const DrawStats& lastStats() const { return stats_; }
  /// The characters' animation (null before the first frame drawn).
  const CharacterAnimator* animation() const { return animator_.get(); }
  bool hasModels() const { return models_.hasModels(); }

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  Mesh Upload(const MeshData& data);
  const Mesh& MeshFor(MeshShape shape, Vec3 size);

  struct Motion {
    Vec3 last{};
    float phase = 0, bob = 0;
    int attacks = 0;
    double swingStart = -1;
    float fall = 0;  ///< how far through falling over, 0..1
    bool seen = false;
  };
  struct Pose3 {
    Mat4 extra = Mat4::Identity();  ///< bob and build height, applied around the character's feet
    Mat4 rightArm = Mat4::Identity();  ///< the right arm's turn about its shoulder, in the world
    float rightArmAngle = 0;           ///< the same, degrees about the character's x axis
    float stride = 0;                  ///< legs' and arms' walking swing, degrees
    int kind = -1;     ///< the figure drawn for its body, or -1 for none
    float fallen = 0;  ///< 0 standing, 1 lying on its back (dead)
    Vec3 restsAt{};    ///< the ground under the middle of the body, standing or lying
  };
  Pose3 CharacterPose(SceneObject& character, double now, float dt);
  void DrawSky(const ViewSetup& view);
  void DrawGroundMarks(const Mat4& viewProj, const std::vector<SceneObject*>& characters,
                       const std::map<const SceneObject*, Pose3>& poses, bool blobs);
  void DrawFigure(const SceneObject& character, const Renderer& body, const Pose3& pose);
  /// `shadowed`: with the sun's shadow map looked up per pixel.
  void DrawMesh(const Mesh& mesh, const Mat4& model, const Mat3& normal, Color c, bool shadowed = false);
  struct Worn;
  /// Whether `r` is a thing worn or held by a model-drawn character that has a mesh of its own:
  /// then `mesh` and where it is in the world, on its bone.
  bool HeldItem(const Renderer& r, const std::map<const SceneObject*, Worn>& worn, int& mesh, Mat4& at) const;
  /// What model-drawn characters show in the hand for the clip they play (the brush, the
  /// homework) where they hold no scene object of that mesh: one unskinned instance each.
  void InTheHand(const std::map<const SceneObject*, Worn>& worn, std::vector<ModelInstance>& out) const;
  /// The model a character wears this frame, posed, or false (it is drawn as a figure).
  bool Dress(SceneObject& character, float dt, Worn& out);

  struct PaintedVertex {
    float x, y, z;
    uint8_t rgba[4];
  };
  unsigned program_ = 0, skyProgram_ = 0, skyVao_ = 0, skyVbo_ = 0;
  unsigned paintedProgram_ = 0, paintedVao_ = 0, paintedVbo_ = 0;
  int uPaintedViewProj_ = -1;
  std::vector<PaintedVertex> marks_;  ///< kept between frames: no allocation per frame
  int uSkyTop_ = -1, uSkyHorizon_ = -1, skyCount_ = 0;
  std::map<uint64_t, Motion> motion_;
  double lastDraw_ = -1;
  int uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uColor_ = -1;
  unsigned shadowProgram_ = 0;  ///< the same lit shapes, with the sun's shadow map
  int uShadowModel_ = -1, uShadowNormal_ = -1, uShadowViewProj_ = -1, uShadowColor_ = -1;
  bool shadowedInUse_ = false;
  ModelDrawer models_;
  StaticDrawer statics_;
  StaticFrame staticFrame_;
  std::unique_ptr<CharacterAnimator> animator_;
  DrawStats stats_;
  Mesh box_, sphere_, plane_;
  WorldTextDrawer text_;
  std::map<float, Mesh> capsules_;  ///< by capsule height, built on first use
};

}  // namespace recess::window
