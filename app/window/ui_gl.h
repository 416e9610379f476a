#pragma once
// Puts Dear ImGui's draw lists on screen. A software rasteriser pays per pixel for every
// texture fetch, and most of the UI is flat colour (panels, bars, buttons, their smoothed
// edges) that only points at the font atlas's white pixel: those triangles go through a
// shader without a texture, the glyphs and sprites through the textured one, in the lists'
// own order so what overlaps blends as before. Needs a current OpenGL ES 3 context.

#include <string>
#include <vector>

struct ImDrawData;
struct ImDrawList;

namespace recess::window {

/// A stretch of one draw command's indices that one program draws.
struct UiRun {
  unsigned first = 0, count = 0;  ///< in indices
  bool flat = false;              ///< no texture needed: every corner at the white pixel
  bool opaque = false;            ///< flat and every corner fully opaque: no blending needed
};

/// Splits the triangles `first` .. `first + count` (indices) of `list` into runs that need the
/// texture and runs that do not, and the flat ones into those that cover what is under them and
/// those that blend, keeping their order. `whiteU`, `whiteV`: where the atlas's
/// white pixel is; `atlas`: whether the command draws with the font atlas at all.
void SplitFlatRuns(const ImDrawList& list, unsigned first, unsigned count, bool atlas, float whiteU, float whiteV,
                   std::vector<UiRun>& out);

class UiGl {
 public:
  UiGl() = default;
  ~UiGl();
  UiGl(const UiGl&) = delete;
  UiGl& operator=(const UiGl&) = delete;

  bool Init(std::string& error);
  /// Draws `data` over the picture (blended, scissored to each command's clip rectangle).
  void Render(const ImDrawData& data);
  /// Draw calls made by the last Render (what batching saves shows here).
  int drawCalls() const { return drawCalls_; }

 private:
  unsigned textured_ = 0, flat_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
  int uProjTextured_ = -1, uProjFlat_ = -1, uTexture_ = -1;
  int drawCalls_ = 0;
  std::vector<UiRun> runs_;
};

}  // namespace recess::window
