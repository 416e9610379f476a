#pragma once
// Draws every Renderer of the world as a flat-lit coloured shape through the current camera.
// Needs a current OpenGL ES 3 context.

#include <map>
#include <string>

#include "app/window/gfx_math.h"

namespace recess {
class World;
}

namespace recess::window {

/// What the frame is seen through: the current Camera, or a fallback view.
struct ViewSetup {
  Pose pose;
  float fieldOfView = 60, nearClip = 0.1f, farClip = 500;
  Color background{0.55f, 0.75f, 0.95f, 1};
  bool fromCamera = false;
};
ViewSetup ChooseView(World& world);

class SceneDrawer {
 public:
  SceneDrawer() = default;
  ~SceneDrawer();
  SceneDrawer(const SceneDrawer&) = delete;
  SceneDrawer& operator=(const SceneDrawer&) = delete;

  /// Compiles the shader and uploads the fixed meshes; false with `error` set on failure.
  bool Init(std::string& error);
  /// Clears to the camera's background and draws the scene into a `width` x `height` target.
  void Draw(World& world, int width, int height);

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0;
    int count = 0;
  };
  Mesh Upload(const MeshData& data);
  const Mesh& MeshFor(MeshShape shape, Vec3 size);

  unsigned program_ = 0;
  int uMvp_ = -1, uNormal_ = -1, uColor_ = -1, uLight_ = -1;
  Mesh box_, sphere_, plane_;
  std::map<float, Mesh> capsules_;  ///< by capsule height, built on first use
};

}  // namespace recess::window
