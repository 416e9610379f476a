/*
 * Draws Dear ImGui's lists with two programs that share one vertex layout and one set of buffers.
 * Init links the programs and records the layout; Render uploads each list, has SplitFlatRuns cut
 * each command into runs, and issues one draw call per run, switching program or blending only
 * where a run differs from the one before. Init must have succeeded before Render draws, and the
 * context must still be current when the object is destroyed.
 */
#include "app/window/ui_gl.h"

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>

#include "app/window/draw_scene.h"

namespace recess::window {

namespace {

// Shared by both programs; the locations 0, 1 and 2 must agree with the attributes set up in Init.
const char* kVertex = R"(#version 300 es
uniform mat4 uProj;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kTextured = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// The white pixel times the colour is the colour: no fetch.
const char* kFlat = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace

void SplitFlatRuns(const ImDrawList& list, unsigned first, unsigned count, bool atlas, float whiteU, float whiteV,
                   std::vector<UiRun>& out) {
  out.clear();
  const ImDrawIdx* idx = list.IdxBuffer.Data;
  const ImDrawVert* vtx = list.VtxBuffer.Data;
  // Exact comparison is meant: flat shapes carry the white pixel's coordinates unchanged, while a
  // glyph's corners lie elsewhere in the atlas.
  auto white = [&](ImDrawIdx i) { return vtx[i].uv.x == whiteU && vtx[i].uv.y == whiteV; };
  auto solid = [&](ImDrawIdx i) { return (vtx[i].col & IM_COL32_A_MASK) == IM_COL32_A_MASK; };
  // Steps by whole triangles; one or two indices left over at the end are ignored.
  for (unsigned t = first; t + 3 <= first + count; t += 3) {
    const bool flat = atlas && white(idx[t]) && white(idx[t + 1]) && white(idx[t + 2]);
    const bool opaque = flat && solid(idx[t]) && solid(idx[t + 1]) && solid(idx[t + 2]);
    // Only neighbours merge, which keeps the drawing order. Twelve indices from 0 holding two
    // opaque flat triangles, a glyph triangle and another opaque flat one give the runs 0+6, 6+3
    // and 9+3, not two.
    if (!out.empty() && out.back().flat == flat && out.back().opaque == opaque) out.back().count += 3;
    else out.push_back({t, 3, flat, opaque});
  }
}

UiGl::~UiGl() {
  // Zero ids mean Init did not get that far, so an object that was never set up makes no GL calls
  // here.
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (textured_) glDeleteProgram(textured_);
  if (flat_) glDeleteProgram(flat_);
}

bool UiGl::Init(std::string& error) {
  textured_ = LinkProgram(kVertex, kTextured, error);
  if (!textured_) return false;
  flat_ = LinkProgram(kVertex, kFlat, error);
  if (!flat_) return false;
  uProjTextured_ = glGetUniformLocation(textured_, "uProj");
  uProjFlat_ = glGetUniformLocation(flat_, "uProj");
  uTexture_ = glGetUniformLocation(textured_, "uTexture");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The vertex array remembers this index buffer binding, so it has to be bound first.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const auto stride = GLsizei(sizeof(ImDrawVert));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  // Normalized: the colour bytes 0 to 255 reach the shader as 0 to 1.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
  return true;
}

void UiGl::Render(const ImDrawData& data) {
  drawCalls_ = 0;
  const int fbW = int(data.DisplaySize.x * data.FramebufferScale.x), fbH = int(data.DisplaySize.y * data.FramebufferScale.y);
  // A minimized window can have a size of zero; nothing is drawn and the call count stays 0.
  if (fbW <= 0 || fbH <= 0 || !textured_) return;
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors so that an opaque target stays opaque: half-transparent over alpha 1
  // gives 0.5 + 0.5 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbW, fbH);
  const float l = data.DisplayPos.x, r = l + data.DisplaySize.x, t = data.DisplayPos.y, b = t + data.DisplaySize.y;
  // Column by column, maps the display rectangle to -1..1 with y turned over, as ImGui counts
  // downwards: the left edge l goes to -1 and the top edge t to +1.
  const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUseProgram(flat_);
  glUniformMatrix4fv(uProjFlat_, 1, GL_FALSE, proj);
  glUseProgram(textured_);
  glUniformMatrix4fv(uProjTextured_, 1, GL_FALSE, proj);
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const ImGuiIO& io = ImGui::GetIO();
  const ImTextureID atlas = io.Fonts->TexID;
  const ImVec2 white = io.Fonts->TexUvWhitePixel;
  // These two mirror the GL state set so far, so that the run loop can leave out calls that change
  // nothing. Any new code that switches program or blending in between must update them.
  unsigned program = textured_;
  bool unblended = false;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    // Refills the same buffer object, so the attribute pointers set in Init stay valid.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)), list.VtxBuffer.Data,
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)),
                 list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback) {
        // The reset value is a marker, not a function, and must not be called.
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(&list, &cmd);
        if (unblended) glEnable(GL_BLEND), unblended = false;
        continue;
      }
      const float x0 = (cmd.ClipRect.x - l) * data.FramebufferScale.x, y0 = (cmd.ClipRect.y - t) * data.FramebufferScale.y;
      const float x1 = (cmd.ClipRect.z - l) * data.FramebufferScale.x, y1 = (cmd.ClipRect.w - t) * data.FramebufferScale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      // GL counts the scissor box from the bottom: in a 600 pixel high framebuffer a clip from y
      // 100 to 150 starts at 600 - 150 = 450 and is 50 high.
      glScissor(int(x0), int(float(fbH) - y1), int(x1 - x0), int(y1 - y0));
      glBindTexture(GL_TEXTURE_2D, GLuint(intptr_t(cmd.GetTexID())));
      // Another texture may hold anything at the white pixel's coordinates, so only commands on
      // the font atlas can have flat runs.
      SplitFlatRuns(list, cmd.IdxOffset, cmd.ElemCount, cmd.GetTexID() == atlas, white.x, white.y, runs_);
      for (const UiRun& run : runs_) {
        const unsigned want = run.flat ? flat_ : textured_;
        if (want != program) glUseProgram(program = want);
        // Blending reads every pixel back; where the colour covers it whole the result is the same.
        if (run.opaque != unblended) (unblended = run.opaque) ? glDisable(GL_BLEND) : glEnable(GL_BLEND);
        // The offset is in bytes: a run starting at index 6 begins at byte 12 with 16-bit indices.
        glDrawElements(GL_TRIANGLES, GLsizei(run.count), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(run.first) * sizeof(ImDrawIdx)));
        ++drawCalls_;
      }
    }
  }
  // The last run may have left blending off. The scissor has to go as well, since it would also
  // limit a later glClear. Culling, depth and stencil tests stay off, so later drawing that needs
  // them must enable them itself.
  glEnable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace recess::window
