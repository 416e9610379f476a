#pragma once
// Text standing in the world (TextMesh): glyphs of the UI's font laid on the object's x-y plane,
// readable from in front of it (looking along its +z), a line `characterSize` high, centred on
// the object. On an object with a shape of its own (a sign, a board) the text sits on the
// shape's front face and wraps within its width. Drawn depth-tested, so walls hide it.

#include <string>
#include <vector>

#include "app/window/gfx_math.h"

struct ImFont;

namespace recess {
class World;
}

namespace recess::window {

class WorldTextDrawer {
 public:
  WorldTextDrawer() = default;
  ~WorldTextDrawer();
  WorldTextDrawer(const WorldTextDrawer&) = delete;
  WorldTextDrawer& operator=(const WorldTextDrawer&) = delete;

  bool Init(std::string& error);
  /// Draws every live TextMesh with `font` (its atlas must be uploaded); blending on.
  void Draw(World& world, const Mat4& viewProj, const ImFont* font);

 private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int uMvp_ = -1, uColor_ = -1, uAtlas_ = -1;
  std::vector<float> vertices_;  ///< kept between frames: no allocation per frame
};

}  // namespace recess::window
