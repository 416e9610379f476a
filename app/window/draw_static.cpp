/*
 * Draws the scenery: static meshes chosen per object by the rules of a map file, with their sun
 * shadows and additive glows. Load merges the model files' meshes into one vertex and one index
 * buffer and uploads them; Prepare then turns a frame's instances into placed_, a list of meshes
 * with world matrices and boxes. Draw, the two caster passes and DrawGlows read that list, so
 * Prepare must come first in each frame, and InitGl must have linked the programs. Prepare also
 * saves the previous matrices in last_, which the caster passes compare with the new ones to split
 * resting things, recorded in kept_, from moving ones.
 */
#include "app/window/draw_static.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/window/draw_scene.h"
#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess::window {

namespace {

// Texture rows from here down (glTF's v) hold the palette's light cells: drawn unlit.
constexpr float kLightRowsFrom = 0.875f;

// The same vertex stage for the lit pass and the shadowed one, so both give the same depth and
// the second can test for equality. Faces are flat, one palette cell each: light and colour
// are worked out per vertex, the pixels only interpolate the fog.
#define RECESS_STATIC_VERTEX                                                                       \
  "#version 300 es\n"                                                                              \
  "uniform mat4 uViewProj;\n"                                                                      \
  "uniform mat4 uModel;\n"                                                                         \
  "uniform mat4 uView;\n"                                                                          \
  "uniform mat4 uShadowViewProj;\n"                                                                \
  "uniform sampler2D uTexture;\n"                                                                  \
  "uniform vec3 uTowardSun;\n"                                                                     \
  "uniform vec3 uSun;\n"                                                                           \
  "uniform vec3 uSky;\n"                                                                           \
  "uniform vec3 uGround;\n"                                                                        \
  "uniform vec3 uFog;\n"                                                                           \
  "uniform vec2 uFogRange;\n"                                                                      \
  "uniform float uLightFrom;\n"                                                                    \
  "layout(location = 0) in vec3 aPos;\n"                                                           \
  "layout(location = 1) in vec3 aNormal;\n"                                                        \
  "layout(location = 2) in vec2 aUv;\n"                                                            \
  "out vec3 vColor;\n"                                                                             \
  "flat out vec3 vShade;\n"                                                                        \
  "out vec4 vShadow;\n"                                                                            \
  "void main() {\n"                                                                                \
  "  vec4 p = uModel * vec4(aPos, 1.0);\n"                                                         \
  "  vec3 n = normalize(mat3(uModel) * aNormal);\n"                                                \
  "  vec3 base = textureLod(uTexture, aUv, 0.0).rgb;\n"                                            \
  "  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);\n"                                        \
  "  vec3 lit = ambient + uSun * max(dot(n, uTowardSun), 0.0);\n"                                  \
  "  float own = step(uLightFrom, aUv.y);\n"                                                       \
  "  lit = mix(lit, vec3(1.0), own);\n"                                                            \
  "  float f = clamp(((uView * p).z - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);\n"   \
  "  vColor = mix(base * lit, uFog, f * f);\n"                                                     \
  "  vShade = mix(ambient / max(lit, vec3(0.001)), vec3(1.0), own);\n"                             \
  "  vShadow = uShadowViewProj * p;\n"                                                             \
  "  gl_Position = uViewProj * p;\n"                                                               \
  "}\n"

// vShade is the part of a face's light that is left when the sun is blocked: ambient 0.4 out of
// lit 1.0 gives 0.4. For the palette's light rows `own` is 1, which forces both the light and
// vShade to 1, so those cells keep their full colour in shadow too.
const char* kStaticVertex = RECESS_STATIC_VERTEX;

const char* kStaticFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
flat in vec3 vShade;
in vec4 vShadow;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Where the sun is hidden, a face keeps only its ambient share of the light.
const char* kShadowedFragment = R"(#version 300 es
precision mediump float;
uniform highp sampler2DShadow uShadow;
in vec3 vColor;
flat in vec3 vShade;
in vec4 vShadow;
out vec4 fragColor;
void main() {
  highp vec3 s = vShadow.xyz * 0.5 + 0.5;
  float share = texture(uShadow, vec3(s.xy, s.z - 0.0015));
  fragColor = vec4(vColor * mix(vShade, vec3(1.0), share), 1.0);
}
)";

// Only depth, for the sun's shadow map.
const char* kDepthVertex = R"(#version 300 es
uniform mat4 uViewProj;
uniform mat4 uModel;
layout(location = 0) in vec3 aPos;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); }
)";
// No colour output is needed: the depth value is written by the pipeline itself.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// How far a piece must rise off the floor to cast a shadow, metres.
constexpr float kCastsFrom = 0.3f;

// A glow: a soft round halo and a four-pointed sparkle that turns and twinkles, added to what
// is behind it. `aCorner` runs -1..1 across the square.
const char* kGlowVertex = R"(#version 300 es
uniform mat4 uViewProj;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec3 aColour;
out vec2 vCorner;
out vec3 vColour;
void main() {
  vCorner = aCorner;
  vColour = aColour;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
// The halo has faded to about 0.002 at r = 1 (0.85 * exp(-6)), so the square's edges do not show.
// A ray reaches zero 1/18 of the half-width from its axis, and the factor 1 - r ends it at the
// circle. Black means no change, because the result is added to the picture.
const char* kGlowFragment = R"(#version 300 es
precision mediump float;
uniform float uTime;
in vec2 vCorner;
in vec3 vColour;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  float halo = exp(-r * r * 6.0) * 0.85;
  float a = uTime * 0.8;
  vec2 u = vec2(cos(a), sin(a));
  vec2 v = vec2(-u.y, u.x);
  float rays = max(0.0, 1.0 - abs(dot(vCorner, u)) * 18.0) + max(0.0, 1.0 - abs(dot(vCorner, v)) * 18.0);
  float twinkle = 0.55 + 0.45 * sin(uTime * 6.0);
  float sparkle = rays * max(0.0, 1.0 - r) * twinkle;
  fragColor = vec4(vColour * (halo + sparkle * 0.9) + vec3(sparkle * 0.5), 1.0);
}
)";

Vec3 MeshCentre(const StaticMesh& m) { return (m.low + m.high) * 0.5f; }

// The world box of a mesh placed by `model`.
void WorldBounds(const Mat4& model, const StaticMesh& m, Vec3& low, Vec3& high) {
  // The three bits of k choose low or high per axis: k = 5 takes high x, low y and high z. All
  // eight corners are needed because a turn can make any of them the outermost. The box encloses
  // the turned box of the mesh, so it can be larger than the mesh itself.
  for (int k = 0; k < 8; ++k) {
    const Vec3 c{k & 1 ? m.high.x : m.low.x, k & 2 ? m.high.y : m.low.y, k & 4 ? m.high.z : m.low.z};
    const Vec4 w = Transform(model, c);
    const Vec3 p{w.x, w.y, w.z};
    // The first corner replaces whatever the caller's low and high held, so they need no starting
    // values.
    if (k == 0) low = high = p;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
}

}  // namespace

// Joins the meshes of the map's model files into shared vertex and index arrays, and checks that
// the rules can be met. Rules refer to meshes by name alone, so a name may occur only once across
// the files. Any failure gives up the whole set: a partly filled result is never returned.
std::optional<StaticModels> StaticModels::Load(const std::string& dir, const StaticMap& map, std::string& error) {
  StaticModels out;
  for (const std::string& name : map.models) {
    auto file = LoadModelFile(dir + "/" + name, error);
    if (!file) return std::nullopt;
    // Taken before the push, so it is the index this file's image is about to get. All meshes of
    // one file share that image.
    const unsigned texture = unsigned(out.textures.size());
    out.textures.push_back(file->baseColour);
    for (const ModelMesh& m : file->meshes) {
      if (out.Find(m.name) >= 0) {
        error = dir + "/" + name + ": mesh \"" + m.name + "\" is in an earlier scenery file too";
        return std::nullopt;
      }
      StaticMesh s;
      s.name = m.name;
      // Counted in indices, not bytes; the draw calls multiply it by 4 for the byte offset.
      s.first = unsigned(out.indices.size());
      s.count = unsigned(m.indices.size());
      s.texture = texture;
      s.low = m.low;
      s.high = m.high;
      // Indices in the file count from the mesh's own first vertex. With 100 vertices already
      // stored, index 3 becomes 103 in the shared array.
      const uint32_t base = uint32_t(out.vertices.size());
      for (const SkinnedVertex& v : m.vertices) {
        Vertex o;
        std::copy(std::begin(v.position), std::end(v.position), o.position);
        std::copy(std::begin(v.normal), std::end(v.normal), o.normal);
        std::copy(std::begin(v.uv), std::end(v.uv), o.uv);
        out.vertices.push_back(o);
      }
      for (uint32_t i : m.indices) out.indices.push_back(base + i);
      out.meshes.push_back(std::move(s));
    }
  }
  // Meshes are looked up again by name while drawing, where an unknown one is silently skipped.
  // Checking here turns a misspelt name into a load error that tells which rule holds it.
  for (size_t i = 0; i < map.rules.size(); ++i) {
    std::vector<std::string> named = map.rules[i].with;
    if (!map.rules[i].mesh.empty()) named.push_back(map.rules[i].mesh);
    for (const std::string& m : named)
      if (out.Find(m) < 0) {
        error = dir + "/wears.map: places[" + std::to_string(i) + "]: mesh \"" + m + "\" is in none of the scenery files";
        return std::nullopt;
      }
  }
  return out;
}

// A linear search by exact name, giving -1 when there is none. Prepare calls it for each instance
// it places, so its cost grows with both the mesh count and the scene.
int StaticModels::Find(const std::string& name) const {
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i].name == name) return int(i);
  return -1;
}

// The main mesh comes first (k = 0), then the `with` meshes in their order. A rule without a main
// mesh gives no pieces, even if its `with` list is filled.
std::vector<int> StaticModels::Pieces(const StaticRule& rule) const {
  std::vector<int> out;
  if (rule.mesh.empty()) return out;
  for (size_t k = 0; k <= rule.with.size(); ++k)
    if (const int m = Find(k == 0 ? rule.mesh : rule.with[k - 1]); m >= 0) out.push_back(m);
  return out;
}

// The rightmost matrix acts first: the mesh is centred and stretched when the rule fits it to a
// shape, then scaled, turned and moved with its object. `shapeSize` may be null, which leaves out
// the fitting. `eye` matters only to rules that face the viewer.
Mat4 PlacedModel(const StaticRule& rule, const SceneObject& o, const StaticMesh& mesh, const Vec3* shapeSize,
                 double seconds, Vec3 shapeOffset, Vec3 eye) {
  Quat turn = o.rotation();
  if (rule.motion == StaticRule::Face) {
    const Vec3 to = eye - o.position();
    // Only the heading follows the eye, so the thing stays upright and its own rotation is
    // replaced: an eye due +x gives 90 degrees. With the eye straight above or below there is no
    // heading to take, and the object's rotation stands.
    if (to.x * to.x + to.z * to.z > 1e-8f) turn = Quat::Euler(0, std::atan2(to.x, to.z) * 57.29578f, 0);
  }
  Mat4 model = TranslateRotateScale(o.position(), turn, o.lossyScale());
  if (rule.fit && shapeSize) {
    // Stretched over the shape's size (a flat extent keeps the mesh's own), centred on it.
    const Vec3 e = mesh.high - mesh.low;
    // A mesh 2 wide in a shape 6 wide gets 3. The 1e-3 limits keep a flat side from dividing by
    // zero or from being squashed to nothing; such an axis stays at 1.
    auto stretch = [](float want, float have) { return have > 1e-3f && want > 1e-3f ? want / have : 1.0f; };
    const Vec3 s{stretch(shapeSize->x, e.x), stretch(shapeSize->y, e.y), stretch(shapeSize->z, e.z)};
    // Moving the mesh's centre to the origin before stretching makes it land on the shape's
    // centre, wherever the model file puts its origin.
    model = model * TranslateRotateScale(shapeOffset, Quat::Identity(), s) *
            TranslateRotateScale(MeshCentre(mesh) * -1.0f, Quat::Identity(), Vec3::One());
  }
  // Wrapping each hour keeps the float precise in long sessions. The wrap does not show: 3600 s is
  // 450 whole turns at 45 degrees a second, 1200 at 120, and a whole number of bobs.
  const float t = float(std::fmod(seconds, 3600.0));
  if (rule.motion == StaticRule::Bob) {
    // A few centimetres up and down once a second, turning slowly.
    const float lift = 0.06f * std::sin(t * 2 * 3.14159265f);
    // The lift is multiplied on the left, so it is in world metres along world y whatever the
    // object's scale or tilt. The turn is on the right and so goes about the mesh's own y axis,
    // once in 8 seconds.
    model = TranslateRotateScale({0, lift, 0}, Quat::Identity(), Vec3::One()) * model *
            TranslateRotateScale({}, Quat::Euler(0, t * 45.0f, 0), Vec3::One());
  } else if (rule.motion == StaticRule::Spin) {
    model = model * TranslateRotateScale({}, Quat::Euler(0, t * 120.0f, 0), Vec3::One());
  }
  return model;
}

// Needs the context that made these names to be current still. A name is zero where InitGl or Load
// did not get that far.
StaticDrawer::~StaticDrawer() {
  for (unsigned t : textures_) glDeleteTextures(1, &t);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (glowVao_) glDeleteVertexArrays(1, &glowVao_);
  if (glowVbo_) glDeleteBuffers(1, &glowVbo_);
  if (program_) glDeleteProgram(program_);
  if (shadowProgram_) glDeleteProgram(shadowProgram_);
  if (glowProgram_) glDeleteProgram(glowProgram_);
  if (depthProgram_) glDeleteProgram(depthProgram_);
}

// Stops at the first program that fails to link; those linked before it stay in their members, and
// the destructor deletes them.
bool StaticDrawer::InitGl(std::string& error) {
  program_ = LinkProgram(kStaticVertex, kStaticFragment, error);
  if (!program_) return false;
  shadowProgram_ = LinkProgram(kStaticVertex, kShadowedFragment, error);
  if (!shadowProgram_) return false;
  glowProgram_ = LinkProgram(kGlowVertex, kGlowFragment, error);
  if (!glowProgram_) return false;
  depthProgram_ = LinkProgram(kDepthVertex, kDepthFragment, error);
  if (!depthProgram_) return false;
  uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
  uDepthModel_ = glGetUniformLocation(depthProgram_, "uModel");
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uModel_ = glGetUniformLocation(program_, "uModel");
  // Locations belong to one program, so the shadowed twin needs its own pair although the vertex
  // source is the same.
  uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProj");
  uShadowModel_ = glGetUniformLocation(shadowProgram_, "uModel");
  uGlowViewProj_ = glGetUniformLocation(glowProgram_, "uViewProj");
  uGlowTime_ = glGetUniformLocation(glowProgram_, "uTime");
  glGenVertexArrays(1, &glowVao_);
  glGenBuffers(1, &glowVbo_);
  glBindVertexArray(glowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, glowVbo_);
  const GLsizei stride = sizeof(GlowVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GlowVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GlowVertex, corner)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(GlowVertex, colour)));
  glBindVertexArray(0);
  return true;
}

// Both the map and the models are read before any member changes, so a failed load leaves the
// drawer as it was. A map without rules is a success with nothing uploaded: Prepare then rejects
// every rule index and places nothing.
bool StaticDrawer::Load(const std::string& dir, std::string& error) {
  auto map = StaticMap::Load(dir + "/wears.map", error);
  if (!map) return false;
  if (map->rules.empty()) return true;
  auto models = StaticModels::Load(dir, *map, error);
  if (!models) return false;
  map_ = std::move(*map);
  // Built from the member, because the local map was moved from on the line before.
  matcher_.emplace(map_);
  models_ = std::move(*models);
  for (const ModelImage& im : models_.textures) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const uint8_t white[4] = {255, 255, 255, 255};
    // A file without an image gets a single white texel, so its meshes show the plain light
    // colour.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, im.width ? im.width : 1, im.width ? im.height : 1, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, im.width ? im.rgba.data() : white);
    // Cells of flat colour: no filtering between them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Kept in the same order as models_.textures, since StaticMesh::texture indexes this list.
    textures_.push_back(t);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(models_.vertices.size() * sizeof(StaticModels::Vertex)),
               models_.vertices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(StaticModels::Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(StaticModels::Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(StaticModels::Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(StaticModels::Vertex, uv)));
  // The vertex array records this binding, so it must be made while vao_ is bound. The draws bind
  // only vao_ and find their indices through it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(models_.indices.size() * sizeof(uint32_t)), models_.indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  // The CPU copies are not needed once uploaded.
  models_.vertices = {};
  // The mesh list stays: its names, boxes and index ranges are used in every frame.
  models_.indices = {};
  for (ModelImage& im : models_.textures) im.rgba = {};
  return true;
}

// Call once per frame, before the drawing methods. A second call in the same frame would copy the
// new matrices into last_, and things in motion would pass for resting ones. It also invalidates
// the pointers in shown_ until Draw fills it again.
void StaticDrawer::Prepare(const StaticFrame& frame, double seconds, Vec3 eye) {
  last_.clear();
  for (const Placed& p : placed_) last_.emplace(Key{p.object, p.mesh}, p.model);
  placed_.clear();
  for (const StaticInstance& s : frame.instances) {
    // Instances with no rule (a negative index) or an index past the end are left out.
    if (s.rule < 0 || size_t(s.rule) >= map_.rules.size()) continue;
    const StaticRule& rule = map_.rules[size_t(s.rule)];
    if (rule.mesh.empty()) continue;
    const int mesh = models_.Find(rule.mesh);
    if (mesh < 0) continue;
    const StaticMesh& m = models_.meshes[size_t(mesh)];
    const Vec3* size = s.shape ? &s.shape->size : nullptr;
    // Worked out from the main mesh and shared by the rule's other pieces, so they stretch and
    // move with it and keep their place relative to it.
    const Mat4 model = PlacedModel(rule, *s.object, m, size, seconds, s.shape ? s.shape->offset : Vec3{}, eye);
    for (const int piece : models_.Pieces(rule)) {
      Placed p{piece, s.rule, model, {}, {}, s.object};
      WorldBounds(p.model, models_.meshes[size_t(piece)], p.low, p.high);
      placed_.push_back(p);
    }
  }
}

// Returns the number of draw calls and adds to `triangles` without resetting it.
int StaticDrawer::Draw(const Lighting& light, int& triangles) {
  shown_.clear();
  if (placed_.empty() || !program_) return 0;
  // With the sun's shadow map, in one pass: every face may be in the shadow of the scenery.
  const bool shadowed = light.shadowTexture && shadowProgram_;
  const unsigned program = shadowed ? shadowProgram_ : program_;
  const int uModel = shadowed ? uShadowModel_ : uModel_;
  glUseProgram(program);
  ApplyLighting(program, light);
  glUniformMatrix4fv(shadowed ? uShadowViewProj_ : uViewProj_, 1, GL_FALSE, light.viewProj.m.data());
  glUniform1f(glGetUniformLocation(program, "uLightFrom"), kLightRowsFrom);
  glUniform1i(glGetUniformLocation(program, "uTexture"), 0);
  // The texture binds in the loop go to the active unit, which must be 0 because uTexture samples
  // from there.
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // Only what the picture shows, nearest first: a software rasteriser transforms every vertex
  // it is given on the calling thread, and shades nothing the depth test already rejects.
  thread_local std::vector<std::pair<float, const Placed*>> order;
  order.clear();
  for (const Placed& p : placed_)
    if (!BoxOutsideView(light.viewProj, p.low, p.high))
      order.push_back({Transform(light.view, (p.low + p.high) * 0.5f).z, &p});
  // The key is the view-space z of the box's centre, which grows away from the eye. Being stable,
  // the sort keeps pieces at equal depth in the same order from frame to frame.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& o : order) shown_.push_back(o.second);
  // No texture index equals this, so the first mesh always binds its own.
  unsigned bound = ~0u;
  int calls = 0;
  for (const Placed* q : shown_) {
    const Placed& p = *q;
    const StaticMesh& m = models_.meshes[size_t(p.mesh)];
    if (m.texture != bound) glBindTexture(GL_TEXTURE_2D, textures_[m.texture]), bound = m.texture;
    glUniformMatrix4fv(uModel, 1, GL_FALSE, p.model.m.data());
    glDrawElements(GL_TRIANGLES, GLsizei(m.count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(size_t(m.first) * 4));
    ++calls;
    triangles += int(m.count / 3);
  }
  glBindVertexArray(0);
  return calls;
}

// The limit applies to the height of the piece's world box, not to how high it stands: a 0.2 m
// piece on a shelf casts nothing. Bobbing, spinning and facing things are excluded because they
// would rarely match their last matrix.
bool StaticDrawer::Casts(const Placed& p) const {
  const StaticRule& rule = map_.rules[size_t(p.rule)];
  return rule.motion == StaticRule::Still && !rule.glow && p.high.y - p.low.y >= kCastsFrom;
}

// Tells whether the kept shadow map must be drawn anew: the sun's view changed, or a kept thing
// moved, vanished or newly came to rest. Matrices are compared exactly, which works because an
// unmoved object yields the same numbers each frame. A thing that first appears in this frame is
// not in last_, so it is drawn as moving now and asks for a redraw in the next frame.
bool StaticDrawer::StillShadowsStale(const Mat4& shadowViewProj) const {
  if (shadowViewProj.m != keptFrom_.m) return true;
  size_t found = 0;
  for (const Placed& p : placed_) {
    const Key key{p.object, p.mesh};
    if (auto k = kept_.find(key); k != kept_.end()) {
      if (k->second.m != p.model.m) return true;  // moved since it was drawn there
      ++found;
      continue;
    }
    // Must be the same test as in DrawCasters. A resting piece that pass would skip never enters
    // kept_, and without this line it would ask for a redraw every frame.
    if (!Casts(p) || BoxOutsideView(shadowViewProj, p.low, p.high)) continue;
    if (auto l = last_.find(key); l != last_.end() && l->second.m == p.model.m) return true;  // come to rest
  }
  return found != kept_.size();  // one has gone
}

// Draws depth only, into whatever target the caller has bound. With `still` it draws the resting
// casters and records them in kept_; without, it draws the casters that kept_ lacks. Together the
// two passes cover each caster once.
int StaticDrawer::DrawCasters(const Mat4& shadowViewProj, bool still) {
  if (placed_.empty() || !depthProgram_) return 0;
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, shadowViewProj.m.data());
  glBindVertexArray(vao_);
  int calls = 0;
  for (const Placed& p : placed_) {
    if (!Casts(p) || BoxOutsideView(shadowViewProj, p.low, p.high)) continue;
    const Key key{p.object, p.mesh};
    if (still) {
      // What moved since the frame before stays out: it is drawn frame by frame.
      auto l = last_.find(key);
      if (l == last_.end() || l->second.m != p.model.m) continue;
      // The matrix is stored with the key so that StillShadowsStale can notice a later move.
      kept_.emplace(key, p.model);
    } else if (kept_.count(key)) {
      continue;
    }
    const StaticMesh& m = models_.meshes[size_t(p.mesh)];
    glUniformMatrix4fv(uDepthModel_, 1, GL_FALSE, p.model.m.data());
    glDrawElements(GL_TRIANGLES, GLsizei(m.count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(size_t(m.first) * 4));
    ++calls;
  }
  glBindVertexArray(0);
  return calls;
}

// kept_ and keptFrom_ are reset even when nothing gets drawn, so an empty scene also counts as up
// to date and is not redrawn each frame. The caller clears the target.
int StaticDrawer::DrawStillCasters(const Mat4& shadowViewProj) {
  kept_.clear();
  keptFrom_ = shadowViewProj;
  return DrawCasters(shadowViewProj, true);
}

// Relies on kept_ describing the still map in use, so in a frame that redraws that map this comes
// after DrawStillCasters.
int StaticDrawer::DrawMovingCasters(const Mat4& shadowViewProj) { return DrawCasters(shadowViewProj, false); }

// Builds one camera-facing square for each placed piece of a glowing rule and draws them all in
// one call; returns the number of calls, 0 or 1. It belongs after the solid scenery, because what
// is drawn later would cover the added light.
int StaticDrawer::DrawGlows(const Lighting& light, double seconds) {
  glows_.clear();
  // The camera's right and up in the world: the view matrix's first two rows.
  const Mat4& v = light.view;
  const Vec3 right{v.at(0, 0), v.at(0, 1), v.at(0, 2)}, up{v.at(1, 0), v.at(1, 1), v.at(1, 2)};
  for (const Placed& p : placed_) {
    const StaticRule& rule = map_.rules[size_t(p.rule)];
    if (!rule.glow) continue;
    const Vec3 centre = (p.low + p.high) * 0.5f;
    const Vec3 e = p.high - p.low;
    // Half the square's side: 1.2 times the longest side of the box, but at least 1 m. A 2 m thing
    // gets 2.4, a 0.5 m one gets 1 and not 0.6.
    const float r = std::max(1.0f, 1.2f * std::max({e.x, e.y, e.z}));
    const float c[3] = {rule.glowColour.r, rule.glowColour.g, rule.glowColour.b};
    auto put = [&](float cx, float cy) {
      const Vec3 at = centre + right * (cx * r) + up * (cy * r);
      glows_.push_back({{at.x, at.y, at.z}, {cx, cy}, {c[0], c[1], c[2]}});
    };
    // Two triangles that share the diagonal from (-1, -1) to (1, 1).
    put(-1, -1), put(1, -1), put(1, 1), put(-1, -1), put(1, 1), put(-1, 1);
  }
  if (glows_.empty() || !glowProgram_) return 0;
  glEnable(GL_BLEND);
  // Adding gives the same sum in any order, so the glows need no sorting. Depth writes go off with
  // it, so that one glow cannot hide another.
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glUseProgram(glowProgram_);
  glUniformMatrix4fv(uGlowViewProj_, 1, GL_FALSE, light.viewProj.m.data());
  glUniform1f(uGlowTime_, float(std::fmod(seconds, 3600.0)));
  glBindVertexArray(glowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, glowVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(glows_.size() * sizeof(GlowVertex)), glows_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(glows_.size()));
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  // Depth writes and the usual alpha blend function are put back for later drawing; blending
  // itself stays enabled.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return 1;
}

}  // namespace recess::window
