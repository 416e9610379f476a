/*
 * Draws skinned meshes with OpenGL ES 3 and fills the depth maps from which shadows are looked up.
 * InitGl builds a colour program and a depth program that share one skinning function. LoadModels
 * then checks the wardrobe against its model files and uploads both into a single mesh list,
 * people first and worn or held items from itemBase_ on. In a frame, Pose turns an animation state
 * into joint matrices, the shadow passes run between a Begin call and EndShadows, and Draw or
 * DrawItem paints with a Lighting that carries the shadow texture. A zero GL name means the thing
 * was not made, and the shadow methods test for it.
 */
#include "app/window/draw_models.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdio>

#include "app/window/draw_scene.h"

namespace recess::window {

// The glUniform calls act on the program in use, so `program` must already be current. Locations
// are looked up by name; one the shader lacks comes back as -1, which GL ignores, so a shader may
// declare only part of this set. The model shader, for one, has no shadow uniforms.
void ApplyLighting(unsigned program, const Lighting& l) {
  auto loc = [&](const char* n) { return glGetUniformLocation(program, n); };
  glUniform3f(loc("uTowardSun"), l.towardSun.x, l.towardSun.y, l.towardSun.z);
  glUniform3f(loc("uSun"), l.sun.r, l.sun.g, l.sun.b);
  glUniform3f(loc("uSky"), l.sky.r, l.sky.g, l.sky.b);
  // The model shader blends ground and sky by the normal's height: straight up takes the sky
  // alone, straight down the ground alone. With the default 0.5 sky and 0.3 ground, a wall gets
  // 0.4.
  glUniform3f(loc("uGround"), l.ground.r, l.ground.g, l.ground.b);
  glUniform3f(loc("uFog"), l.fog.r, l.fog.g, l.fog.b);
  // The model shader squares the fog's share, so it comes in gently. With the default range of 30
  // to 120, a point at depth 75 is halfway, 0.5, and takes 0.25 of the fog colour.
  glUniform2f(loc("uFogRange"), l.fogStart, l.fogEnd);
  glUniformMatrix4fv(loc("uShadowViewProj"), 1, GL_FALSE, l.shadowViewProj.m.data());
  glUniformMatrix4fv(loc("uView"), 1, GL_FALSE, l.view.m.data());
  glUniform1f(loc("uShadowOn"), l.shadowTexture ? 1.0f : 0.0f);
  glUniform1i(loc("uShadow"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, l.shadowTexture);
  // Unit 0 is made active again because callers bind their own texture next, and it would
  // otherwise replace the shadow map on unit 1.
  glActiveTexture(GL_TEXTURE0);
}

namespace {

// Shared by the colour and depth programs, so a model's shadow follows the same pose as its
// picture. Skin() sums four joint matrices by weight, so the weights should add up to 1, and joint
// indices must stay below 32. The attribute locations are the ones Upload sets.
#define RECESS_SKINNING                                                                      \
  "uniform mat4 uViewProj;\n"                                                                \
  "uniform mat4 uModel;\n"                                                                   \
  "uniform mat4 uJoints[32];\n"                                                              \
  "layout(location = 0) in vec3 aPos;\n"                                                     \
  "layout(location = 1) in vec3 aNormal;\n"                                                  \
  "layout(location = 2) in vec2 aUv;\n"                                                      \
  "layout(location = 3) in uvec4 aJoints;\n"                                                 \
  "layout(location = 4) in vec4 aWeights;\n"                                                 \
  "mat4 Skin() {\n"                                                                          \
  "  return uJoints[aJoints.x] * aWeights.x + uJoints[aJoints.y] * aWeights.y +\n"           \
  "         uJoints[aJoints.z] * aWeights.z + uJoints[aJoints.w] * aWeights.w;\n"            \
  "}\n"

// Each face has one palette cell and one normal, so its colour, its light and its fog are the
// same at its three corners: the vertex shader reads the palette and lights it, and the pixels
// only copy a colour (what a software rasteriser pays for, and a model near the camera covers
// much of the screen).
const char* kModelVertex = "#version 300 es\n" RECESS_SKINNING R"(
uniform mat4 uView;
uniform sampler2D uTexture;
uniform vec3 uTowardSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFog;
uniform vec2 uFogRange;
flat out vec3 vColor;
void main() {
  mat4 world = uModel * Skin();
  vec4 p = world * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(world) * aNormal);
  vec3 base = textureLod(uTexture, aUv, 0.0).rgb;
  vec3 c = base * (mix(uGround, uSky, n.y * 0.5 + 0.5) + uSun * max(dot(n, uTowardSun), 0.0));
  float f = clamp(((uView * p).z - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = mix(c, uFog, f * f);
  gl_Position = uViewProj * p;
}
)";

const char* kModelFragment = R"(#version 300 es
precision mediump float;
flat in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Places a vertex exactly as the model shader does, but through the uViewProj of the sun's view.
const char* kDepthVertex = "#version 300 es\n" RECESS_SKINNING R"(
void main() { gl_Position = uViewProj * (uModel * Skin() * vec4(aPos, 1.0)); }
)";
// Writes no colour: the pass is run only for the depth that the rasteriser stores by itself.
const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

}  // namespace

// The GL context must still be current here.
ModelDrawer::~ModelDrawer() {
  for (GpuMesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  // Meshes of one file share its palette, so textures are deleted once here and not per mesh.
  if (texture_) glDeleteTextures(1, &texture_);
  if (itemTexture_) glDeleteTextures(1, &itemTexture_);
  if (shadowTex_) glDeleteTextures(1, &shadowTex_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (stillTex_) glDeleteTextures(1, &stillTex_);
  if (stillFbo_) glDeleteFramebuffers(1, &stillFbo_);
  if (program_) glDeleteProgram(program_);
  if (depthProgram_) glDeleteProgram(depthProgram_);
}

// Only a shader failure makes this return false. When the shadow map cannot be made its names stay
// 0, and the shadow methods return without drawing.
bool ModelDrawer::InitGl(std::string& error) {
  program_ = LinkProgram(kModelVertex, kModelFragment, error);
  if (!program_) return false;
  depthProgram_ = LinkProgram(kDepthVertex, kDepthFragment, error);
  if (!depthProgram_) return false;
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uJoints_ = glGetUniformLocation(program_, "uJoints");
  uDepthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
  uDepthModel_ = glGetUniformLocation(depthProgram_, "uModel");
  uDepthJoints_ = glGetUniformLocation(depthProgram_, "uJoints");

  // One map the frame draws, one kept for the still scenery that the frame's starts from.
  auto make = [](unsigned& tex, unsigned& fbo) {
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a compared depth texture weighs the four nearest texels' answers: the
    // shadow's edge fades over a texel instead of showing the map's squares, in one lookup.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a lookup return the result of a comparison instead of a depth: with LEQUAL, a point no
    // farther from the sun than the stored depth counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // The framebuffer has a depth attachment and no colour, so colour writes and reads are turned
    // off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Both names go back to 0 on failure, which is what the later checks rely on.
    if (!complete) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteTextures(1, &tex);
      fbo = tex = 0;
    }
  };
  make(shadowTex_, shadowFbo_);
  // No shadows on this GL, but models still draw; without the kept map the scenery casts none.
  if (shadowFbo_) make(stillTex_, stillFbo_);
  return true;
}

// The texture returned belongs to the caller; the meshes only keep its name. `first` becomes the
// index of the file's first mesh, and list entries from there on are dropped before the new ones
// are added.
unsigned ModelDrawer::Upload(const ModelFile& file, int first) {
  // The palette: cells of flat colour, so no filtering between them.
  unsigned texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const ModelImage& im = file.baseColour;
  const uint8_t white[4] = {255, 255, 255, 255};
  // A model without an image gets one white texel, so its faces show the light's colour alone.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, im.width ? im.width : 1, im.width ? im.height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               im.width ? im.rgba.data() : white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  meshes_.resize(size_t(first));
  for (const ModelMesh& m : file.meshes) {
    GpuMesh g;
    g.texture = texture;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.vertices.size() * sizeof(SkinnedVertex)), m.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(SkinnedVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SkinnedVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SkinnedVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(SkinnedVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const void*>(offsetof(SkinnedVertex, joints)));
    glEnableVertexAttribArray(4);
    // Weights are normalised bytes: 255 arrives as 1.0 and 51 as 0.2.
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offsetof(SkinnedVertex, weights)));
    // The vertex array object records this index buffer binding, so it has to be made while g.vao
    // is bound. Drawing later needs only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.count = int(m.indices.size());
    meshes_.push_back(g);
  }
  return texture;
}

// Turns a position in the items file into one in the common mesh list: with itemBase_ at 12, the
// file's third mesh is 14. With no items loaded the loop has nothing to search and the result is
// -1.
int ModelDrawer::ItemMesh(std::string_view name) const {
  for (size_t i = 0; i < items_.meshes.size(); ++i)
    if (items_.meshes[i].name == name) return itemBase_ + int(i);
  return -1;
}

Vec3 ModelDrawer::RestOrigin(int joint) const {
  return joint >= 0 && size_t(joint) < restOrigins_.size() ? restOrigins_[size_t(joint)] : Vec3{};
}

int ModelDrawer::DrawItem(int mesh, const Mat4& world, const Lighting& light) {
  // Turns away people's meshes, which lie below itemBase_, as well as the -1 that ItemMesh gives
  // for an unknown name.
  if (mesh < itemBase_ || itemBase_ < 0) return 0;
  // Unskinned: every vertex follows joint 0, here the object's whole transform.
  ModelInstance m;
  m.mesh = mesh;
  m.skin.assign(1, world);
  return Draw(m, light);
}

// Names in the wardrobe are checked against each model file before that file is uploaded, so a
// misspelt mesh or bone is reported at load time with the entry that names it.
bool ModelDrawer::LoadModels(const std::string& dir, std::string& error) {
  auto wardrobe = Wardrobe::Load(dir + "/wears.map", error);
  if (!wardrobe) return false;
  auto file = LoadModelFile(dir + "/" + wardrobe->model, error);
  if (!file) return false;
  for (const WearRule& r : wardrobe->rules)
    for (const std::string& m : r.meshes)
      if (!file->Mesh(m)) {
        error = dir + "/wears.map: mesh \"" + m + "\" is not in " + wardrobe->model;
        return false;
      }
  wardrobe_ = std::move(*wardrobe);
  file_ = std::move(*file);
  for (const ModelClip& c : file_.clips) lengths_.seconds[c.name] = c.length;

  std::vector<Mat4> rest;
  for (const Joint& j : file_.joints) {
    const Mat4 own = PoseMatrix(j.rest);
    // A joint's rest matrix is its parent's times its own, which works in one pass only if parents
    // come before their children. A joint whose parent is missing or comes later is treated as a
    // root.
    rest.push_back(j.parent >= 0 && size_t(j.parent) < rest.size() ? rest[size_t(j.parent)] * own : own);
    // The fourth column of the matrix is its translation, that is, where the joint stands.
    restOrigins_.push_back({rest.back().at(0, 3), rest.back().at(1, 3), rest.back().at(2, 3)});
  }
  texture_ = Upload(file_, 0);
  if (!wardrobe_.itemsModel.empty()) {
    auto items = LoadModelFile(dir + "/" + wardrobe_.itemsModel, error);
    if (!items) return false;
    // An empty mesh name is valid and skipped: it marks a part that is not drawn by itself.
    for (const auto& [object, mesh] : wardrobe_.items)
      if (!mesh.empty() && !items->Mesh(mesh)) {
        error = dir + "/wears.map: item mesh \"" + mesh + "\" (for \"" + object + "\") is not in " + wardrobe_.itemsModel;
        return false;
      }
    for (const auto& [clip, h] : wardrobe_.held) {
      if (!items->Mesh(h.mesh)) {
        error = dir + "/wears.map: held mesh \"" + h.mesh + "\" (for \"" + clip + "\") is not in " + wardrobe_.itemsModel;
        return false;
      }
      // The bone is looked up in the people's model, not in the items file, because the item hangs
      // from the character's skeleton.
      if (file_.JointIndex(h.bone) < 0) {
        error = dir + "/wears.map: held bone \"" + h.bone + "\" (for \"" + clip + "\") is not in " + wardrobe_.model;
        return false;
      }
    }
    items_ = std::move(*items);
    // Taken before Upload adds to the list, so it is the index the first item mesh will get.
    itemBase_ = int(meshes_.size());
    itemTexture_ = Upload(items_, itemBase_);
  }
  return true;
}

// poseA_ receives the blended pose and poseB_ is scratch space. Both are members reused from call
// to call, so two calls must not overlap.
void ModelDrawer::Pose(const CharacterAnim& anim, std::vector<Mat4>& skin) {
  PoseOf(file_, anim, poseA_, poseB_);
  SkinMatrices(file_, poseA_, skin);
}

namespace {
// Draws into a shadow map: all but its edge texels, which keep the cleared depth so that a
// lookup beyond the map (clamped to its edge) finds nothing in the way.
void ShadowPass(unsigned fbo) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_SCISSOR_TEST);
  // Leaves a border one texel wide: of texels 0 to 1023, only 1 to 1022 can be written.
  glScissor(1, 1, kShadowMapSize - 2, kShadowMapSize - 2);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the sun, more on steep faces, so that a lit surface
  // does not shadow itself through rounding. This and the scissor stay on until EndShadows.
  glPolygonOffset(2, 4);
}
}  // namespace

void ModelDrawer::BeginShadows(bool overStill) {
  if (!shadowFbo_) return;
  glDisable(GL_SCISSOR_TEST);  // a blit and a clear are cut by it
  // Without a kept map the request falls back to an empty one. The copy replaces the whole depth,
  // so no clear is needed, and it works because both maps were made with the same size and format.
  if (overStill && stillFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    glBlitFramebuffer(0, 0, kShadowMapSize, kShadowMapSize, 0, 0, kShadowMapSize, kShadowMapSize, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // A clear obeys the depth mask, so writing must be on or the old shadows would remain.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  ShadowPass(shadowFbo_);
}

// Casters drawn after this go into the kept map until another Begin call or EndShadows changes the
// target. Fill it before BeginShadows(true), which copies it.
void ModelDrawer::BeginStillShadows() {
  if (!stillFbo_) return;
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  ShadowPass(stillFbo_);
}

// Draws into whichever map the last Begin call bound, so the same method serves the kept map and
// the frame's. Casters with a mesh index outside the list are skipped and not counted.
int ModelDrawer::DrawShadowCasters(const std::vector<ModelInstance>& casters, const Mat4& shadowViewProj) {
  if (!shadowFbo_) return 0;
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(uDepthViewProj_, 1, GL_FALSE, shadowViewProj.m.data());
  int calls = 0;
  for (const ModelInstance& m : casters) {
    if (m.mesh < 0 || size_t(m.mesh) >= meshes_.size()) continue;
    glUniformMatrix4fv(uDepthModel_, 1, GL_FALSE, m.model.m.data());
    glUniformMatrix4fv(uDepthJoints_, GLsizei(m.skin.size()), GL_FALSE, m.skin.empty() ? nullptr : m.skin[0].m.data());
    glBindVertexArray(meshes_[size_t(m.mesh)].vao);
    glDrawElements(GL_TRIANGLES, meshes_[size_t(m.mesh)].count, GL_UNSIGNED_INT, nullptr);
    ++calls;
  }
  glBindVertexArray(0);
  return calls;
}

// Undoes what would spoil the visible scene: the depth offset, the scissor that would cut the
// picture to the map's size, and the map's own viewport. Drawing returns to the default
// framebuffer.
void ModelDrawer::EndShadows(int width, int height) {
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

// The whole sequence in one call, starting from an empty map and ignoring the kept one.
int ModelDrawer::DrawShadows(const std::vector<ModelInstance>& casters, const Mat4& shadowViewProj, int width, int height) {
  if (!shadowFbo_) return 0;
  BeginShadows(false);
  const int calls = DrawShadowCasters(casters, shadowViewProj);
  EndShadows(width, height);
  return calls;
}

int ModelDrawer::Draw(const ModelInstance& m, const Lighting& light) {
  // An instance without matrices is not drawn, since the shader places each vertex through uJoints
  // and the upload below reads skin[0].
  if (m.mesh < 0 || size_t(m.mesh) >= meshes_.size() || m.skin.empty()) return 0;
  glUseProgram(program_);
  ApplyLighting(program_, light);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, light.viewProj.m.data());
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, m.model.m.data());
  // Sends all matrices in one call from the first one's address, so they must lie back to back in
  // memory.
  glUniformMatrix4fv(uJoints_, GLsizei(m.skin.size()), GL_FALSE, m.skin[0].m.data());
  // The palette is read from unit 0, while ApplyLighting keeps the shadow map on unit 1.
  glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  const GpuMesh& g = meshes_[size_t(m.mesh)];
  glBindTexture(GL_TEXTURE_2D, g.texture);
  glBindVertexArray(g.vao);
  glDrawElements(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
  // Three indices make a triangle, so 36 indices count as 12.
  return g.count / 3;
}

}  // namespace recess::window
