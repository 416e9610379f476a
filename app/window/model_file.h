#pragma once
// The one loader of models: a glTF 2.0 binary (tinygltf) read into what the window draws and
// animates: skinned meshes by name, one skeleton, the clips, and the base-colour texture.
// Pure CPU (no GL), so it is checked without a display. Every model is turned from glTF's
// right-handed axes into the engine's left-handed ones as it loads (x mirrored), so poses and
// positions read as the game's own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/window/gfx_math.h"

namespace recess::window {

/// The most joints one vertex follows, and the most joints a skeleton may have (the shader's
/// array of joint matrices).
constexpr int kJointsPerVertex = 4;
constexpr int kMaxJoints = 32;

struct SkinnedVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t joints[kJointsPerVertex];
  uint8_t weights[kJointsPerVertex];  ///< 0..255, summing to 255
};

struct ModelMesh {
  std::string name;
  std::vector<SkinnedVertex> vertices;
  std::vector<uint32_t> indices;  ///< three a triangle
  Vec3 low{}, high{};             ///< bounds in the rest pose
};

/// A joint's place relative to its parent.
struct JointPose {
  Vec3 translation{};
  Quat rotation{};
  Vec3 scale = Vec3::One();
};

struct Joint {
  std::string name;
  int parent = -1;  ///< index in the skeleton, parents before children
  JointPose rest;
  Mat4 inverseBind = Mat4::Identity();
};

struct ClipChannel {
  int joint = 0;
  enum Path { Translation, Rotation, Scale } path = Rotation;
  std::vector<float> times;   ///< seconds from the clip's start, rising
  std::vector<float> values;  ///< 3 or 4 a key
};

struct ModelClip {
  std::string name;
  float length = 0;  ///< seconds
  std::vector<ClipChannel> channels;
};

struct ModelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct ModelFile {
  std::vector<Joint> joints;
  std::vector<ModelMesh> meshes;
  std::vector<ModelClip> clips;
  ModelImage baseColour;  ///< the first material's texture (empty: none)

  const ModelMesh* Mesh(std::string_view name) const;
  int Clip(std::string_view name) const;  ///< -1 when missing
  int JointIndex(std::string_view name) const;
};

/// Reads a .glb; nothing with `error` ("FILE: what") when it is not a usable model: unreadable,
/// not glTF, a mesh that is not indexed triangles, more than kMaxJoints joints, indices out of
/// range.
std::optional<ModelFile> LoadModelFile(const std::string& path, std::string& error);

/// The skeleton's local poses at `time` seconds into `clip` (wrapped when `loop`, held at the
/// end otherwise); joints the clip leaves alone keep their rest pose.
void SampleClip(const ModelFile& model, const ModelClip& clip, float time, bool loop, std::vector<JointPose>& out);
/// `a` moved toward `b` by `t` (0..1): positions and scales mixed, rotations the short way.
void BlendPoses(std::vector<JointPose>& a, const std::vector<JointPose>& b, float t);
/// Skinning matrices (joint's world transform times its inverse bind) for local poses; the
/// rest pose gives identities.
void SkinMatrices(const ModelFile& model, const std::vector<JointPose>& local, std::vector<Mat4>& out);

Mat4 PoseMatrix(const JointPose& p);

}  // namespace recess::window
