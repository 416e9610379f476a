#include "app/window/draw_scene.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "platform/core/world.h"
#include "platform/render/render.h"

namespace recess::window {

namespace {

const char* kVertexShader = R"(#version 300 es
uniform mat4 uMvp;
uniform mat3 uNormal;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
out vec3 vNormal;
void main() {
  vNormal = uNormal * aNormal;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
uniform vec3 uLight;
in vec3 vNormal;
out vec4 fragColor;
void main() {
  float lambert = max(dot(normalize(vNormal), uLight), 0.0);
  fragColor = vec4(uColor.rgb * (0.4 + 0.6 * lambert), uColor.a);
}
)";

unsigned Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

Vec3 SceneCentre(const std::vector<Renderer*>& renderers, float& radius) {
  if (renderers.empty()) {
    radius = 5;
    return {};
  }
  Vec3 lo = renderers.front()->gameObject().position(), hi = lo;
  for (Renderer* r : renderers) {
    Vec3 p = r->gameObject().position();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  radius = (hi - lo).Length() / 2;
  return (lo + hi) / 2;
}

std::vector<Renderer*> VisibleRenderers(World& world) {
  std::vector<Renderer*> out;
  for (Renderer* r : world.FindComponents<Renderer>())
    if (r->isActiveAndEnabled()) out.push_back(r);
  return out;
}

}  // namespace

ViewSetup ChooseView(World& world) {
  ViewSetup v;
  if (Camera* cam = Camera::Current(world)) {
    v.pose = {cam->gameObject().position(), cam->gameObject().rotation()};
    v.fieldOfView = cam->fieldOfView;
    v.nearClip = cam->nearClip;
    v.farClip = cam->farClip;
    v.background = cam->background;
    v.fromCamera = true;
  } else if (SceneObject* player = world.FindWithTag("Player")) {
    v.pose = ChaseView(player->position(), player->forward());
  } else {
    float radius = 0;
    Vec3 centre = SceneCentre(VisibleRenderers(world), radius);
    v.pose = OverviewView(centre, radius);
  }
  return v;
}

SceneDrawer::~SceneDrawer() {
  auto drop = [](Mesh& m) {
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
  };
  drop(box_);
  drop(sphere_);
  drop(plane_);
  for (auto& [h, m] : capsules_) drop(m);
  if (program_) glDeleteProgram(program_);
}

bool SceneDrawer::Init(std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vs);
  glAttachShader(program_, fs);
  glLinkProgram(program_);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program_, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    return false;
  }
  uMvp_ = glGetUniformLocation(program_, "uMvp");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uColor_ = glGetUniformLocation(program_, "uColor");
  uLight_ = glGetUniformLocation(program_, "uLight");
  box_ = Upload(BuildBox());
  sphere_ = Upload(BuildSphere());
  plane_ = Upload(BuildPlane());
  return true;
}

SceneDrawer::Mesh SceneDrawer::Upload(const MeshData& data) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  std::vector<float> packed;
  packed.reserve(data.vertices.size() * 6);
  for (const MeshVertex& v : data.vertices)
    packed.insert(packed.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z});
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(float)), packed.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  m.count = static_cast<int>(data.vertices.size());
  return m;
}

const SceneDrawer::Mesh& SceneDrawer::MeshFor(MeshShape shape, Vec3 size) {
  switch (shape) {
    case MeshShape::Sphere: return sphere_;
    case MeshShape::Plane: return plane_;
    case MeshShape::Capsule: {
      float h = CapsuleMeshHeight(size);
      auto it = capsules_.find(h);
      if (it == capsules_.end()) it = capsules_.emplace(h, Upload(BuildCapsule(h))).first;
      return it->second;
    }
    case MeshShape::Box: break;
  }
  return box_;
}

void SceneDrawer::Draw(World& world, int width, int height) {
  ViewSetup view = ChooseView(world);
  glViewport(0, 0, width, height);
  glClearColor(view.background.r, view.background.g, view.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!program_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // planes are seen from both sides
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  Mat4 viewProj = Perspective(view.fieldOfView, height > 0 ? float(width) / float(height) : 1, view.nearClip,
                              view.farClip) *
                  ViewFromPose(view.pose.position, view.pose.rotation);
  Vec3 light = Vec3{0.4f, 0.8f, -0.45f}.Normalized();  // towards the sun: high, over the camera's shoulder
  glUseProgram(program_);
  glUniform3f(uLight_, light.x, light.y, light.z);

  std::vector<Renderer*> renderers = VisibleRenderers(world);
  // Opaque shapes first so see-through ones blend over what is behind them.
  std::stable_partition(renderers.begin(), renderers.end(), [](Renderer* r) { return r->color.a >= 1; });
  for (Renderer* r : renderers) {
    const SceneObject& o = r->gameObject();
    Vec3 scale = o.lossyScale();
    Quat rotation = o.rotation();
    Mat4 mvp = viewProj * RendererModel(o.position(), rotation, scale, r->offset, r->shape, r->size);
    Mat3 normal = NormalMatrix(rotation, Scale(scale, MeshScale(r->shape, r->size)));
    glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m.data());
    glUniformMatrix3fv(uNormal_, 1, GL_FALSE, normal.m.data());
    glUniform4f(uColor_, r->color.r, r->color.g, r->color.b, r->color.a);
    const Mesh& mesh = MeshFor(r->shape, r->size);
    glBindVertexArray(mesh.vao);
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace recess::window
