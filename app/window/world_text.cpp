/*
 * Draws the text components of a world as textured quads lying in their objects' planes. For each
 * text Draw breaks the string into lines, lays the glyphs out in font pixels around the origin,
 * then scales and places them with one matrix and uploads them for a single draw call. Init has to
 * succeed first. Draw sets neither blending nor depth testing, so the caller's settings apply.
 */
#include "app/window/world_text.h"

#include <GLES3/gl3.h>
#include <imgui.h>
#include <imgui_internal.h>  // ImTextCharFromUtf8

#include <algorithm>
#include <cfloat>

#include "app/window/draw_scene.h"
#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess::window {

namespace {

const char* kTextVertex = R"(#version 300 es
uniform mat4 uMvp;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
uniform vec4 uColor;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.rgb, uColor.a * texture(uAtlas, vUv).a); }
)";

}  // namespace

WorldTextDrawer::~WorldTextDrawer() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
}

bool WorldTextDrawer::Init(std::string& error) {
  program_ = LinkProgram(kTextVertex, kTextFragment, error);
  if (!program_) return false;
  uMvp_ = glGetUniformLocation(program_, "uMvp");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uAtlas_ = glGetUniformLocation(program_, "uAtlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // Each vertex is five floats, position then texture coordinate, so the stride is 20 bytes and
  // the coordinates start at byte 12.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  return true;
}

void WorldTextDrawer::Draw(World& world, const Mat4& viewProj, const ImFont* font) {
  if (!program_ || !font || !font->ContainerAtlas) return;
  const float px = font->FontSize;  // one line, in the font's pixels
  bool bound = false;
  for (TextMesh* t : world.FindComponents<TextMesh>()) {
    // The negated test also skips a NaN size; the size is a divisor below.
    if (!t->isActiveAndEnabled() || t->text.empty() || !(t->characterSize > 0)) continue;
    const SceneObject& o = t->gameObject();
    // On a shape of its own: on its front face (towards -z), wrapped to its width.
    float wrap = FLT_MAX, front = 0;
    if (const Renderer* r = o.GetComponent<Renderer>(); r && r->enabled()) {
      // The wrap width in font pixels, with a small margin but never under one line height. A
      // shape 2 wide with characterSize 0.5 and a 20 pixel font wraps at 1.84 / 0.5 * 20 = 73.6.
      wrap = std::max(r->size.x * 0.92f, t->characterSize) / t->characterSize * px;
      // The 0.01 gap keeps the text from sharing the face's depth and flickering: offset 0 and
      // depth 0.2 give -0.11.
      front = r->offset.z - std::max(r->size.z, 0.0f) / 2 - 0.01f;
    }
    // Lines as the font breaks them at that width; then glyph quads, each line centred.
    struct Line {
      const char *begin, *end;
      float width;
    };
    std::vector<Line> lines;
    const char* text = t->text.c_str();
    const char* end = text + t->text.size();
    for (const char* s = text; s < end;) {
      const char* stop = std::find(s, end, '\n');
      const char* wrapAt = wrap < FLT_MAX ? font->CalcWordWrapPositionA(1, s, stop, wrap) : stop;
      if (wrapAt <= s) wrapAt = std::min(stop, s + 1);  // a word wider than the sign still moves on
      lines.push_back({s, wrapAt, font->CalcTextSizeA(px, FLT_MAX, 0, s, wrapAt).x});
      s = wrapAt;
      while (s < stop && *s == ' ') ++s;  // the break's spaces start no line
      // Steps over the newline itself. When two newlines follow each other, the second then yields
      // an empty line, which keeps the blank row.
      if (s == stop && stop < end) ++s;
    }
    vertices_.clear();
    // Centres the block vertically: three lines of 20 pixels have their tops at 30, 10 and -10.
    float top = float(lines.size()) * px / 2;
    for (const Line& line : lines) {
      float pen = -line.width / 2;
      for (const char* s = line.begin; s < line.end;) {
        unsigned int c = 0;
        s += ImTextCharFromUtf8(&c, s, line.end);
        if (c == 0) break;
        const ImFontGlyph* g = font->FindGlyph(ImWchar(c));
        if (!g) continue;
        if (g->Visible) {
          // Font pixels run downwards; the text's plane runs upwards.
          float x0 = pen + g->X0, x1 = pen + g->X1, y0 = top - g->Y0, y1 = top - g->Y1;
          const float quad[6][5] = {{x0, y0, 0, g->U0, g->V0}, {x1, y0, 0, g->U1, g->V0}, {x1, y1, 0, g->U1, g->V1},
                                    {x0, y0, 0, g->U0, g->V0}, {x1, y1, 0, g->U1, g->V1}, {x0, y1, 0, g->U0, g->V1}};
          for (const auto& v : quad) vertices_.insert(vertices_.end(), v, v + 5);
        }
        // Invisible glyphs such as spaces add no quad but still move the pen.
        pen += g->AdvanceX;
      }
      top -= px;
    }
    if (vertices_.empty()) continue;
    if (!bound) {
      glUseProgram(program_);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(font->ContainerAtlas->TexID)));
      glUniform1i(uAtlas_, 0);
      glBindVertexArray(vao_);
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      // With depth writes on, the transparent parts of a quad could hide things drawn later behind
      // them.
      glDepthMask(GL_FALSE);
      bound = true;
    }
    const float k = t->characterSize / px;  // font pixels to the object's units
    // Read from the right: glyphs are scaled and moved to the front face in the object's own
    // units, then follow the object's transform, then the camera.
    Mat4 mvp = viewProj * TranslateRotateScale(o.position(), o.rotation(), o.lossyScale()) *
               TranslateRotateScale({0, 0, front}, Quat::Identity(), {k, k, k});
    glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m.data());
    glUniform4f(uColor_, t->color.r, t->color.g, t->color.b, t->color.a);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size() / 5));
  }
  if (bound) {
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }
}

}  // namespace recess::window
