#pragma once
// Skinned models on the GPU and the sun's light: one shader for every model (at most four joints
// a vertex, a palette texture), the sun's shadow map that characters and the scenery cast, and the light every
// lit shader shares (the sun, ambient from the sky and the ground, fog).
// Needs a current OpenGL ES 3 context.

#include <string>
#include <vector>

#include "app/window/character_look.h"
#include "app/window/gfx_math.h"
#include "app/window/model_file.h"

namespace recess::window {

/// The light of a frame, shared by every lit shader.
struct Lighting {
  Vec3 towardSun{0, 1, 0};
  Color sun{1, 1, 1, 1}, sky{0.5f, 0.5f, 0.5f, 1}, ground{0.3f, 0.3f, 0.3f, 1}, fog{0.8f, 0.9f, 1, 1};
  float fogStart = 30, fogEnd = 120;  ///< metres in front of the camera
  Mat4 viewProj = Mat4::Identity(), view = Mat4::Identity();
  Mat4 shadowViewProj = Mat4::Identity();  ///< world to the shadow map's clip space
  unsigned shadowTexture = 0;              ///< 0: nothing is shadowed
};

/// Sets the light's uniforms (uTowardSun, uSun, uSky, uGround, uFog, uFogRange, uView,
/// uShadowViewProj, uShadow) on `program` (in use), the shadow map on texture unit 1.
void ApplyLighting(unsigned program, const Lighting& light);

/// One character to draw: its mesh, where it stands and its skinning matrices.
struct ModelInstance {
  int mesh = -1;  ///< index in the model file
  Mat4 model = Mat4::Identity();
  std::vector<Mat4> skin;
};

class ModelDrawer {
 public:
  ModelDrawer() = default;
  ~ModelDrawer();
  ModelDrawer(const ModelDrawer&) = delete;
  ModelDrawer& operator=(const ModelDrawer&) = delete;

  /// Compiles the shaders and makes the shadow map; false with `error` when the GL side fails.
  bool InitGl(std::string& error);
  /// Reads the wardrobe and its model from `modelsDir` and uploads the meshes and texture; false
  /// with `error` when they cannot be used (characters are then drawn as plain figures).
  bool LoadModels(const std::string& modelsDir, std::string& error);
  bool hasModels() const { return !meshes_.empty(); }
  const ModelFile& file() const { return file_; }
  const Wardrobe& wardrobe() const { return wardrobe_; }
  const ClipLengths& lengths() const { return lengths_; }

  /// The pose of `mesh` for an animation state, as skinning matrices.
  void Pose(const CharacterAnim& anim, std::vector<Mat4>& skin);

  /// Renders the shadow casters into the shadow map seen from `shadowViewProj`; restores the
  /// viewport to `width` x `height`. Returns the draw calls made.
  int DrawShadows(const std::vector<ModelInstance>& casters, const Mat4& shadowViewProj, int width, int height);
  /// The shadow map's passes, for a frame that adds casters of its own between them. The map
  /// starts as a copy of the still scenery's kept map (`overStill`, seen from the same place)
  /// or empty; its edge texels stay empty, so what lies beyond it is lit.
  void BeginShadows(bool overStill);
  /// The still scenery's kept map, emptied, to be drawn anew.
  void BeginStillShadows();
  int DrawShadowCasters(const std::vector<ModelInstance>& casters, const Mat4& shadowViewProj);
  void EndShadows(int width, int height);
  unsigned shadowTexture() const { return shadowTex_; }
  bool hasStillShadows() const { return stillFbo_ != 0; }
  /// Draws one model lit; returns its triangles.
  int Draw(const ModelInstance& m, const Lighting& light);

  /// What is worn and held (empty when the wardrobe names no wearables file).
  const ModelFile& items() const { return items_; }
  /// The drawable index of the worn or held mesh of this name, or -1.
  int ItemMesh(std::string_view name) const;
  /// Where joint `joint` of the people's model stands at rest, in the model's frame.
  Vec3 RestOrigin(int joint) const;
  /// Draws a worn or held mesh at `world` (its object's frame in the world); returns its triangles.
  int DrawItem(int mesh, const Mat4& world, const Lighting& light);

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int count = 0;
    unsigned texture = 0;
  };
  /// Uploads `file`'s meshes as drawables from index `first` on, and its palette; returns the texture.
  unsigned Upload(const ModelFile& file, int first);

  ModelFile file_, items_;
  int itemBase_ = -1;
  unsigned itemTexture_ = 0;
  Wardrobe wardrobe_;
  ClipLengths lengths_;
  std::vector<GpuMesh> meshes_;
  unsigned program_ = 0, depthProgram_ = 0, texture_ = 0, shadowTex_ = 0, shadowFbo_ = 0, stillTex_ = 0, stillFbo_ = 0;
  int uViewProj_ = -1, uModel_ = -1, uJoints_ = -1, uDepthViewProj_ = -1, uDepthModel_ = -1, uDepthJoints_ = -1;
  std::vector<JointPose> poseA_, poseB_;
  std::vector<Vec3> restOrigins_;
};

/// Edge of the square shadow map, texels: it spans the still scenery's shadows around the
/// player, a few centimetres a texel.
constexpr int kShadowMapSize = 1024;

}  // namespace recess::window
