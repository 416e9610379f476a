#include "app/window/draw_scene.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/world.h"
#include "platform/packages/camera.h"
#include "platform/packages/character.h"
#include "platform/packages/melee.h"
#include "platform/render/render.h"

namespace recess::window {

namespace {

// Every face of a mesh has one normal, so its light from the sky and the sun, and the fog by its
// depth, are worked out per vertex; the pixels only interpolate (what a software rasteriser
// pays for). The sun's shadow is laid over afterwards, only where shadows can fall.
const char* kVertexShader = R"(#version 300 es
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec4 uColor;
uniform mat4 uView;
uniform vec3 uTowardSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFog;
uniform vec2 uFogRange;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
out vec4 vColor;
void main() {
  vec4 p = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormal * aNormal);
  vec3 c = uColor.rgb * (mix(uGround, uSky, n.y * 0.5 + 0.5) + uSun * max(dot(n, uTowardSun), 0.0));
  float f = clamp(((uView * p).z - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = vec4(mix(c, uFog, f * f), uColor.a);
  gl_Position = uViewProj * p;
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The same, for faces where a character's shadow may fall: the sun's share of the light, looked
// up in its shadow map per pixel, takes the face down to its ambient light where it is hidden.
const char* kShadowedVertex = R"(#version 300 es
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec4 uColor;
uniform mat4 uView;
uniform mat4 uShadowViewProj;
uniform vec3 uTowardSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uFog;
uniform vec2 uFogRange;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
out vec4 vColor;
flat out vec3 vShade;
out vec4 vShadow;
void main() {
  vec4 p = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormal * aNormal);
  vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
  vec3 lit = ambient + uSun * max(dot(n, uTowardSun), 0.0);
  float f = clamp(((uView * p).z - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  vColor = vec4(mix(uColor.rgb * lit, uFog, f * f), uColor.a);
  vShade = ambient / max(lit, vec3(0.001));
  vShadow = uShadowViewProj * p;
  gl_Position = uViewProj * p;
}
)";
const char* kShadowedFragment = R"(#version 300 es
precision mediump float;
uniform highp sampler2DShadow uShadow;
in vec4 vColor;
flat in vec3 vShade;
in vec4 vShadow;
out vec4 fragColor;
void main() {
  highp vec3 s = vShadow.xyz * 0.5 + 0.5;
  float share = texture(uShadow, vec3(s.xy, s.z - 0.0015));
  fragColor = vec4(vColor.rgb * mix(vShade, vec3(1.0), share), vColor.a);
}
)";

// The sky: bands across the screen on the far plane, drawn after the opaque shapes so only
// the pixels nothing covers are filled. Each band's edge takes the gradient's colour at its
// height (darker and deeper blue towards the top); pixels only interpolate. Below the
// gradient's start the sky is the horizon's colour, which the clear gives for nothing.
const char* kSkyVertex = R"(#version 300 es
uniform vec3 uTop;
uniform vec3 uHorizon;
layout(location = 0) in vec2 aPos;
out vec3 vColor;
void main() {
  vColor = mix(uHorizon, uTop, smoothstep(0.35, 1.0, aPos.y * 0.5 + 0.5));
  gl_Position = vec4(aPos, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision mediump float;
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Shapes whose vertices carry their final colour (the ground marks of every character, in one
// buffer and one draw).
const char* kPaintedVertex = R"(#version 300 es
uniform mat4 uViewProj;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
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
  for (Renderer* r : world.Live<Renderer>()) out.push_back(r);
  return out;
}


// Towards the sun: high, over the camera's shoulder.
const Vec3 kLight = Vec3{0.4f, 0.8f, -0.45f}.Normalized();

// Where the sky's gradient starts, in clip space (smoothstep's lower edge in the shader).
constexpr float kSkyFrom = -0.3f;

// How much of a thing in the way of the play camera is drawn over what it would hide.
constexpr float kSeeThrough = 0.3f;

// How far from the player (or what the camera looks at) characters cast shadows, metres.
constexpr float kShadowReach = 12;
// The sun's shadow map over the scenery: half its width, how far ahead of the player its middle
// lies, the steps its middle moves in, and how far up the sun's line it is seen from (metres).
constexpr float kShadowHalf = 28;
constexpr float kShadowAhead = 8;
constexpr float kShadowStep = 8;
constexpr float kSunDistance = 60;

constexpr double kSwingSeconds = 0.3;
constexpr float kFallSeconds = 0.45;  // from standing to flat on the ground
constexpr float kShoulderY = 1.56f;  // of the plain body, from its feet

// Who a figure is, by the game's own tags and names.
enum Kind { kStudent, kKid, kBully, kCompanion, kAdult };

// Proportions of each kind against the content's plain body (a capsule 1.8 high, 0.7 wide,
// the head above it at 1.95).
struct Build {
  float height;     ///< the whole character, head and what it wears included
  float width, depth;  ///< of the torso
  float limb;       ///< arm and leg thickness
  float coat;       ///< where the torso ends downwards (a coat reaches the knees)
  bool cap;
  float shoulderX() const { return 0.31f * width + 0.07f * limb; }
};
constexpr Build kBuilds[] = {
    /* student   */ {1.0f, 1.0f, 1.0f, 1.0f, 0.8f, false},
    /* kid       */ {0.96f, 0.95f, 0.95f, 0.95f, 0.8f, false},
    /* bully     */ {1.07f, 1.45f, 1.3f, 1.55f, 0.8f, false},
    /* companion */ {0.86f, 0.85f, 0.9f, 0.9f, 0.8f, true},
    /* adult     */ {1.16f, 1.0f, 0.95f, 1.0f, 0.42f, false},
};

bool NameHas(const std::string& name, std::string_view word) {
  auto it = std::search(name.begin(), name.end(), word.begin(), word.end(),
                        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  return it != name.end();
}

// A person's body: a capsule on the character itself or on its child "Body".
const Renderer* CapsuleBody(const SceneObject& o) {
  auto capsule = [](const SceneObject& s) -> const Renderer* {
    const Renderer* r = s.GetComponent<Renderer>();
    return r && r->enabled() && r->shape == MeshShape::Capsule ? r : nullptr;
  };
  if (const Renderer* r = capsule(o)) return r;
  for (const SceneObject* c : o.children())
    if (c->name() == "Body" && c->activeSelf()) return capsule(*c);
  return nullptr;
}

bool HasHead(const SceneObject& o) {
  for (const SceneObject* c : o.children())
    if (c->name() == "Head") return true;
  return false;
}

bool IsCharacter(const SceneObject& o) {
  const std::string& tag = o.tag();
  if (o.GetComponent<HealthController>() || tag == "Player" || tag == "Enemy" || tag == "CompanionAI") return true;
  return CapsuleBody(o) && HasHead(o);  // someone standing about: a teacher, a kid
}

int FigureKind(const SceneObject& o) {
  if (!CapsuleBody(o)) return -1;
  const std::string& tag = o.tag();
  if (tag == "Player") return kStudent;
  // A bully is one who fights for the other side; an opponent who only races is a kid.
  if (NameHas(o.name(), "bully") || (tag == "Enemy" && o.GetComponent<MeleeManager>())) return kBully;
  if (tag == "CompanionAI") return kCompanion;
  if (NameHas(o.name(), "teacher") || NameHas(o.name(), "librarian")) return kAdult;
  return kKid;
}

uint64_t KeyOf(const SceneObject& o) { return (uint64_t{o.id().index} << 32) | o.id().generation; }

}  // namespace

unsigned LinkProgram(const char* vsText, const char* fsText, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vsText, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("shader link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

namespace {

// Where the segment from `a` to `b` first enters a box renderer, as a share of its length
// (1: it does not).
float EntersBox(const Renderer& r, Vec3 a, Vec3 b) {
  const SceneObject& o = r.gameObject();
  Vec3 scale = Scale(o.lossyScale(), r.size);
  if (std::fabs(scale.x) < 1e-4f || std::fabs(scale.y) < 1e-4f || std::fabs(scale.z) < 1e-4f) return 1;
  Quat back = o.rotation().Inverse();
  Vec3 centre = o.position() + o.rotation() * Scale(o.lossyScale(), r.offset);
  Vec3 la = back * (a - centre), lb = back * (b - centre);
  float from = 0, to = 1;
  const float p0[3] = {la.x, la.y, la.z}, p1[3] = {lb.x, lb.y, lb.z}, half[3] = {std::fabs(scale.x) / 2, std::fabs(scale.y) / 2, std::fabs(scale.z) / 2};
  for (int i = 0; i < 3; ++i) {
    float d = p1[i] - p0[i];
    if (std::fabs(d) < 1e-6f) {
      if (std::fabs(p0[i]) > half[i]) return 1;
      continue;
    }
    float t0 = (-half[i] - p0[i]) / d, t1 = (half[i] - p0[i]) / d;
    if (t0 > t1) std::swap(t0, t1);
    from = std::max(from, t0);
    to = std::min(to, t1);
    if (from > to) return 1;
  }
  return from;
}

// How near a camera kept out of a wall may come to the head it follows before it rises, and how
// much of the turn of its line to the head it tilts by as it does.
constexpr float kNear = 2.4f;
constexpr float kTilt = 0.75f;

// A camera that follows a character (its child) is kept on the character's side of walls: it
// comes in along the line from the character's head until nothing opaque stands between. Come
// in close (a wall just behind), it would sit at the back of the head, which then hides the
// view; so it also rises, on the near side of the wall, until it is kNear from the head again,
// and tilts down by most of the turn of its line to the head: the player looks down over the
// character's head, the character a little lower on the screen than before and what lies ahead
// above it, as in a third-person game.
Pose KeptOutOfWalls(World& world, const SceneObject& camera, const SceneObject& character) {
  const Pose given{camera.position(), camera.rotation()};
  const Vec3 head = character.position() + Vec3{0, 1.6f, 0};
  const Vec3 eye = given.position;
  const float length = (eye - head).Length();
  if (length < 0.5f) return given;
  std::vector<const Renderer*> walls;
  for (Renderer* r : world.FindComponents<Renderer>()) {
    if (r->shape != MeshShape::Box || r->color.a < 1 || !r->isActiveAndEnabled()) continue;
    bool own = false;
    for (const SceneObject* s = &r->gameObject(); s && !own; s = s->parent()) own = s == &character;
    // A wall the head is in (the character pressed into it) would pull the camera into the head.
    if (!own && EntersBox(*r, head, head) > 0) walls.push_back(r);
  }
  // Where the segment from `a` to `b` first meets a wall, as a share of its length.
  auto reach = [&](Vec3 a, Vec3 b) {
    float nearest = 1;
    for (const Renderer* r : walls) nearest = std::min(nearest, EntersBox(*r, a, b));
    return nearest;
  };
  const float clear = reach(head, eye);
  if (clear >= 1) return given;
  const float keep = std::max(0.0f, clear - 0.25f / length);  // a little short of the wall
  const Vec3 in = head + (eye - head) * keep;
  const float closest = std::min(kNear, length);
  const float now = keep * length;
  if (now >= closest) return {in, given.rotation};
  // How far up, straight over `in`, the camera is `closest` from the head.
  const Vec3 off = in - head;
  const float across = std::sqrt(off.x * off.x + off.z * off.z);
  const float up = std::sqrt(std::max(0.0f, closest * closest - across * across)) - off.y;
  if (up <= 0) return {in, given.rotation};
  const float room = reach(in, in + Vec3{0, up + 0.25f, 0}) * (up + 0.25f) - 0.25f;  // short of what is overhead
  const float rise = std::clamp(room, 0.0f, up);
  const Vec3 at = in + Vec3{0, rise, 0};
  if (reach(head, at) < 1) return {in, given.rotation};  // something over the head: stay low
  // Tilt the camera with its line to the head.
  const Vec3 from = (head - eye).Normalized(), to = (head - at).Normalized();
  const Vec3 axis = Cross(from, to);
  const float turn = std::acos(std::clamp(Dot(from, to), -1.0f, 1.0f)) * 57.29578f;
  if (axis.Length() < 1e-5f || turn < 0.01f) return {at, given.rotation};
  return {at, Quat::AngleAxis(turn * kTilt, axis) * given.rotation};
}

}  // namespace

ViewSetup ChooseView(World& world) {
  ViewSetup v;
  if (Camera* cam = Camera::Current(world)) {
    v.pose = {cam->gameObject().position(), cam->gameObject().rotation()};
    if (auto* orbit = cam->gameObject().GetComponent<ThirdPersonCamera>(); orbit && orbit->isActiveAndEnabled()) {
      // The game's play camera keeps itself out of walls; the window only shows it.
      for (SceneObject* o : orbit->Occluders()) v.seeThrough.push_back(o);
    } else {
      for (const SceneObject* o = cam->gameObject().parent(); o; o = o->parent())
        if (IsCharacter(*o)) {
          v.pose = KeptOutOfWalls(world, cam->gameObject(), *o);
          break;
        }
    }
    v.fieldOfView = cam->fieldOfView;
    v.nearClip = cam->nearClip;
    v.farClip = cam->farClip;
    v.orthographic = cam->orthographic;
    v.orthographicSize = cam->orthographicSize;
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

Mat4 ViewProjection(const ViewSetup& view, int width, int height) {
  const float aspect = width > 0 && height > 0 ? float(width) / float(height) : 1;
  const Mat4 projection = view.orthographic ? Orthographic(view.orthographicSize, aspect, view.nearClip, view.farClip)
                                            : Perspective(view.fieldOfView, aspect, view.nearClip, view.farClip);
  return projection * ViewFromPose(view.pose.position, view.pose.rotation);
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
  if (shadowProgram_) glDeleteProgram(shadowProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
  if (skyVbo_) glDeleteBuffers(1, &skyVbo_);
  if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
  if (paintedProgram_) glDeleteProgram(paintedProgram_);
  if (paintedVbo_) glDeleteBuffers(1, &paintedVbo_);
  if (paintedVao_) glDeleteVertexArrays(1, &paintedVao_);
}

bool SceneDrawer::Init(std::string& error, const std::string& modelsDir) {
  program_ = LinkProgram(kVertexShader, kFragmentShader, error);
  if (!program_) return false;
  shadowProgram_ = LinkProgram(kShadowedVertex, kShadowedFragment, error);
  if (!shadowProgram_) return false;
  uShadowModel_ = glGetUniformLocation(shadowProgram_, "uModel");
  uShadowNormal_ = glGetUniformLocation(shadowProgram_, "uNormal");
  uShadowViewProj_ = glGetUniformLocation(shadowProgram_, "uViewProj");
  uShadowColor_ = glGetUniformLocation(shadowProgram_, "uColor");
  if (!program_) return false;
  skyProgram_ = LinkProgram(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;
  uSkyTop_ = glGetUniformLocation(skyProgram_, "uTop");
  uSkyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
  // From the gradient's start (kSkyFrom) up, thin bands where it bends.
  std::vector<float> bands;
  const float edges[] = {kSkyFrom, -0.1f, 0.1f, 0.3f, 0.5f, 0.7f, 0.85f, 1};
  for (size_t i = 0; i + 1 < std::size(edges); ++i) {
    float y0 = edges[i], y1 = edges[i + 1];
    bands.insert(bands.end(), {-1, y0, 1, y0, -1, y1, -1, y1, 1, y0, 1, y1});
  }
  skyCount_ = int(bands.size() / 2);
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &skyVbo_);
  glBindVertexArray(skyVao_);
  glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bands.size() * sizeof(float)), bands.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glBindVertexArray(0);
  paintedProgram_ = LinkProgram(kPaintedVertex, kFragmentShader, error);
  if (!paintedProgram_) return false;
  uPaintedViewProj_ = glGetUniformLocation(paintedProgram_, "uViewProj");
  glGenVertexArrays(1, &paintedVao_);
  glGenBuffers(1, &paintedVbo_);
  glBindVertexArray(paintedVao_);
  glBindBuffer(GL_ARRAY_BUFFER, paintedVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PaintedVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PaintedVertex),
                        reinterpret_cast<const void*>(offsetof(PaintedVertex, rgba)));
  glBindVertexArray(0);
  uViewProj_ = glGetUniformLocation(program_, "uViewProj");
  uModel_ = glGetUniformLocation(program_, "uModel");
  uNormal_ = glGetUniformLocation(program_, "uNormal");
  uColor_ = glGetUniformLocation(program_, "uColor");
  box_ = Upload(BuildBox());
  sphere_ = Upload(BuildSphere());
  plane_ = Upload(BuildPlane());
  if (!models_.InitGl(error)) return false;
  if (!modelsDir.empty()) {
    std::string why;
    if (!models_.LoadModels(modelsDir, why))
      std::fprintf(stderr, "recess: %s; characters are drawn as plain figures\n", why.c_str());
  }
  if (!statics_.InitGl(error)) return false;
  if (!modelsDir.empty()) {
    std::string why;
    if (!statics_.Load(modelsDir, why)) std::fprintf(stderr, "recess: %s; places are drawn as plain shapes\n", why.c_str());
  }
  return text_.Init(error);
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

namespace {
Color SkyHorizon(const Color& h) {
  return {std::min(1.0f, h.r * 1.1f + 0.05f), std::min(1.0f, h.g * 1.08f + 0.04f), std::min(1.0f, h.b * 1.02f), 1};
}
}  // namespace

void SceneDrawer::DrawSky(const ViewSetup& view) {
  if (!skyProgram_) return;
  const Color& h = view.background;
  const Color horizon = SkyHorizon(h);
  glDepthMask(GL_FALSE);  // on the far plane, behind everything already drawn
  glUseProgram(skyProgram_);
  glUniform3f(uSkyHorizon_, horizon.r, horizon.g, horizon.b);
  glUniform3f(uSkyTop_, h.r * 0.45f, h.g * 0.6f, std::min(1.0f, h.b * 0.95f + 0.05f));
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, skyCount_);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glUseProgram(program_);
}

void SceneDrawer::DrawMesh(const Mesh& mesh, const Mat4& model, const Mat3& normal, Color c, bool shadowed) {
  ++stats_.drawCalls;
  const bool useShadowed = shadowed && shadowProgram_;
  if (useShadowed != shadowedInUse_) {
    glUseProgram(useShadowed ? shadowProgram_ : program_);
    shadowedInUse_ = useShadowed;
  }
  glUniformMatrix4fv(useShadowed ? uShadowModel_ : uModel_, 1, GL_FALSE, model.m.data());
  glUniformMatrix3fv(useShadowed ? uShadowNormal_ : uNormal_, 1, GL_FALSE, normal.m.data());
  glUniform4f(useShadowed ? uShadowColor_ : uColor_, c.r, c.g, c.b, c.a);
  glBindVertexArray(mesh.vao);
  glDrawArrays(GL_TRIANGLES, 0, mesh.count);
}

// How far along its walk a character is (a step every 0.45 m), and where its attack swing is.
SceneDrawer::Pose3 SceneDrawer::CharacterPose(SceneObject& c, double now, float dt) {
  Motion& m = motion_[KeyOf(c)];
  Vec3 p = c.position();
  Vec3 d = p - m.last;
  d.y = 0;
  float moved = m.seen ? d.Length() : 0;
  m.last = p;
  m.seen = true;
  float speed = dt > 0 ? moved / dt : 0;
  if (moved < 2) m.phase += moved * (3.14159265f / 0.45f);  // a jump (a teleport) is no step
  float target = speed > 0.3f ? std::min(1.0f, speed / 2.5f) : 0.0f;
  m.bob += (target - m.bob) * std::min(1.0f, dt * 10);
  // The dead fall over backwards and stay down; one revived gets up again.
  const auto* health = c.GetComponent<HealthController>();
  const bool dead = health && health->isDead;
  m.fall = std::clamp(m.fall + (dead ? dt : -dt) / kFallSeconds, 0.0f, 1.0f);
  if (dead) m.bob = 0;
  float lift = std::fabs(std::sin(m.phase)) * 0.08f * m.bob;
  if (auto* melee = c.GetComponent<MeleeManager>(); melee && melee->attackCount() != m.attacks) {
    if (melee->attackCount() > m.attacks) m.swingStart = now;
    m.attacks = melee->attackCount();
  }
  Pose3 pose;
  pose.kind = FigureKind(c);
  pose.stride = std::sin(m.phase) * 30 * m.bob;
  // The swing: up and forward fast, back down a little slower.
  float swing = 0;
  if (m.swingStart >= 0 && now - m.swingStart < kSwingSeconds) {
    float t = float((now - m.swingStart) / kSwingSeconds);
    swing = t < 0.4f ? std::sin(t / 0.4f * 1.5707963f) : std::cos((t - 0.4f) / 0.6f * 1.5707963f);
  }
  if (dead) swing = 0;
  const Build& build = kBuilds[pose.kind >= 0 ? pose.kind : kStudent];
  const float height = pose.kind >= 0 ? build.height : 1.0f;
  const Renderer* body = CapsuleBody(c);
  const float unit = body ? std::max(body->size.y, 0.1f) / 1.8f : 1.0f;
  // Falling turns the character about its heels, speeding up as it goes; flat, its back rests
  // on the ground, so it is lifted by half the torso's depth.
  pose.fallen = m.fall * m.fall;
  const Quat fall = c.rotation() * Quat::Euler(-90 * pose.fallen, 0, 0) * c.rotation().Inverse();
  lift += pose.fallen * 0.24f * build.depth * unit * height * c.lossyScale().y;
  // Around the feet: lifted by the bob, grown or shrunk to the build.
  pose.extra = TranslateRotateScale(p + Vec3{0, lift, 0}, fall, Vec3::One() * height) *
               TranslateRotateScale(p * -1.0f, Quat::Identity(), Vec3::One());
  pose.restsAt = p + fall * Vec3{0, 0.9f * unit * height * c.lossyScale().y, 0} * pose.fallen;
  pose.restsAt.y = p.y;
  // The right arm turns about its shoulder around the character's own x axis: forward and up
  // in a swing, to and fro with the stride. What the right hand holds turns with it.
  pose.rightArmAngle = -95 * swing - pose.stride * 0.7f * (1 - swing);
  const Vec3 shoulder = p + c.rotation() * Scale(c.lossyScale(), Vec3{build.shoulderX(), kShoulderY, 0} * unit);
  const Quat turn = c.rotation() * Quat::Euler(pose.rightArmAngle, 0, 0) * c.rotation().Inverse();
  pose.rightArm = TranslateRotateScale(shoulder, turn, Vec3::One()) *
                  TranslateRotateScale(shoulder * -1.0f, Quat::Identity(), Vec3::One());
  return pose;
}

// The figure that stands for a capsule body: legs, a torso, arms with hands, and for some a
// cap; in the body's colour, trousers darker, in the character's own frame.
void SceneDrawer::DrawFigure(const SceneObject& c, const Renderer& body, const Pose3& pose) {
  const Build& b = kBuilds[pose.kind];
  const float unit = std::max(body.size.y, 0.1f) / 1.8f;  // a body authored taller or shorter
  const Vec3 scale = c.lossyScale();
  const Quat rot = c.rotation();
  const Mat4 object = pose.extra * TranslateRotateScale(c.position(), rot, scale * unit);
  const Color skin{0.95f, 0.8f, 0.65f, body.color.a};
  const Color cloth = body.color;
  const Color trousers{cloth.r * 0.5f, cloth.g * 0.5f, cloth.b * 0.55f + 0.05f, cloth.a};
  const Color sleeve{cloth.r * 0.85f, cloth.g * 0.85f, cloth.b * 0.85f, cloth.a};
  // A part: a capsule, box or sphere of `size` centred at `at`, turned about `pivot` by `angle`
  // degrees around the character's x axis (forward is negative), under `frame`.
  auto part = [&](const Mat4& frame, MeshShape shape, Vec3 at, Vec3 size, Color color, Vec3 pivot = {}, float angle = 0) {
    Quat turn = Quat::Euler(angle, 0, 0);
    Mat4 local = TranslateRotateScale(pivot, turn, Vec3::One()) * TranslateRotateScale(at - pivot, Quat::Identity(), MeshScale(shape, size));
    Mat3 normal = NormalMatrix(rot * turn, Scale(scale, MeshScale(shape, size)));
    DrawMesh(MeshFor(shape, size), frame * local, normal, color);
  };
  const float limb = 0.2f * b.limb, legX = limb * 0.66f + 0.01f;  // a gap between the legs
  const float hip = 0.88f, torsoTop = 1.7f, torsoBottom = b.coat;
  for (float side : {-1.0f, 1.0f}) {
    part(object, MeshShape::Capsule, {side * legX, hip / 2, 0}, {limb * 1.1f, hip, limb * 1.1f}, trousers, {0, hip, 0},
         side * pose.stride);
  }
  const Vec3 torso{0.62f * b.width, torsoTop - torsoBottom, 0.42f * b.depth};
  part(object, MeshShape::Capsule, {0, (torsoTop + torsoBottom) / 2, 0}, torso, cloth);
  if (b.width > 1.2f)  // broad shoulders, square across the top
    part(object, MeshShape::Box, {0, kShoulderY - 0.02f, 0}, {2 * b.shoulderX(), 0.26f, torso.z * 0.85f}, cloth);
  const float armLength = 0.72f;
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 shoulder{side * b.shoulderX(), kShoulderY, 0};
    part(object, MeshShape::Sphere, shoulder + Vec3{-side * limb * 0.15f, 0, 0}, Vec3::One() * (limb * 1.35f), sleeve);
    const float angle = side > 0 ? pose.rightArmAngle : pose.stride * 0.7f;
    part(object, MeshShape::Capsule, shoulder + Vec3{0, -armLength / 2 + limb / 2, 0}, {limb, armLength, limb}, sleeve,
         shoulder, angle);
    part(object, MeshShape::Sphere, shoulder + Vec3{0, -armLength + limb * 0.2f, 0}, Vec3::One() * (limb * 1.25f), skin,
         shoulder, angle);
  }
  if (b.cap) {  // a cap with its peak forward, over the head
    part(object, MeshShape::Sphere, {0, 2.08f, 0}, {0.5f, 0.28f, 0.5f}, sleeve);
    part(object, MeshShape::Box, {0, 2.06f, 0.26f}, {0.36f, 0.04f, 0.26f}, sleeve);
  }
}

namespace {

// Layers of colour blended one over another, as one layer: the same picture in one pass.
struct Layer {
  float r = 0, g = 0, b = 0, a = 0;
};
Layer Over(Layer below, Layer above) {
  Layer out;
  out.a = above.a + below.a * (1 - above.a);
  if (out.a <= 0) return out;
  auto mix = [&](float top, float under) { return (top * above.a + under * below.a * (1 - above.a)) / out.a; };
  out.r = mix(above.r, below.r);
  out.g = mix(above.g, below.g);
  out.b = mix(above.b, below.b);
  return out;
}

// A flat disc seen as lit shapes see it: its upper face lit from above, then its lower face
// (unlit) over it, as a flattened sphere of the two drew them.
Layer Disc(Layer below, Color c, float lit) {
  below = Over(below, {c.r * lit, c.g * lit, c.b * lit, c.a});
  return Over(below, {c.r * 0.4f, c.g * 0.4f, c.b * 0.4f, c.a});
}

}  // namespace

// Under every character: a soft dark blob, and a thin ring in its side's colour (blue for the
// player, green for a companion, red for an opponent), so the sides read at a glance. The
// fallen have no side any more: only the blob, under the middle of the body. The blob is three
// discs, smaller and darker towards the middle (a soft edge); all of it is composed here into
// rings of one colour each, so every pixel is blended once, and every character's marks go
// in one buffer and one draw.
void SceneDrawer::DrawGroundMarks(const Mat4& viewProj, const std::vector<SceneObject*>& characters,
                                  const std::map<const SceneObject*, Pose3>& poses, bool blobs) {
  constexpr int kSides = 12;  // the outline of the sphere these marks once were
  constexpr float kRing = 0.475f, kBlobs[3] = {0.41f, 0.31f, 0.21f};  // radii, metres
  const float lit = 0.4f + 0.6f * std::max(kLight.y, 0.0f);            // a face turned to the sky
  marks_.clear();
  auto corner = [](Vec3 at, float radius, int i) {
    const float a = 2 * 3.14159265f * float(i % kSides) / kSides;
    return Vec3{at.x + radius * std::cos(a), at.y, at.z + radius * std::sin(a)};
  };
  for (SceneObject* c : characters) {
    const Pose3& pose = poses.at(c);
    const Vec3 p = pose.restsAt + Vec3{0, 0.03f, 0};
    const std::string& tag = c->tag();
    Color ring = tag == "Player" ? Color{0.25f, 0.6f, 1, 0.85f}
                 : tag == "CompanionAI" ? Color{0.3f, 0.9f, 0.4f, 0.85f}
                 : tag == "Enemy" ? Color{1, 0.3f, 0.25f, 0.85f}
                                  : Color{1, 1, 1, 0};
    const bool ringShown = ring.a > 0 && pose.fallen < 0.5f;
    // The shadow map shades the ground under characters; the blob is for when there is none.
    if (!blobs && !ringShown) continue;
    // From the rim inwards: the ring alone, then one blob more in each band.
    float outer = ringShown ? kRing : kBlobs[0];
    for (int band = ringShown ? 0 : 1; band <= (blobs ? 3 : 0); ++band) {
      Layer colour = ringShown ? Disc({}, ring, lit) : Layer{};
      for (int b = 0; b < band; ++b) colour = Disc(colour, {0, 0, 0, 0.2f}, lit);
      const float inner = band < 3 ? kBlobs[band] : 0;
      auto u8 = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
      const PaintedVertex base{0, 0, 0, {u8(colour.r), u8(colour.g), u8(colour.b), u8(colour.a)}};
      auto put = [&](Vec3 v) {
        PaintedVertex out = base;
        out.x = v.x, out.y = v.y, out.z = v.z;
        marks_.push_back(out);
      };
      for (int i = 0; i < kSides; ++i) {
        const Vec3 o0 = corner(p, outer, i), o1 = corner(p, outer, i + 1);
        if (inner <= 0) {
          put(p), put(o0), put(o1);
          continue;
        }
        const Vec3 i0 = corner(p, inner, i), i1 = corner(p, inner, i + 1);
        put(i0), put(o0), put(o1);
        put(i0), put(o1), put(i1);
      }
      outer = inner;
    }
  }
  if (marks_.empty() || !paintedProgram_) return;
  glDepthMask(GL_FALSE);
  glUseProgram(paintedProgram_);
  glUniformMatrix4fv(uPaintedViewProj_, 1, GL_FALSE, viewProj.m.data());
  glBindVertexArray(paintedVao_);
  glBindBuffer(GL_ARRAY_BUFFER, paintedVbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(marks_.size() * sizeof(PaintedVertex)), marks_.data(), GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(marks_.size()));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glUseProgram(program_);
}

struct SceneDrawer::Worn {
  ModelInstance instance;
  Mat4 restInverse = Mat4::Identity();  ///< world to the character's frame, as its plain body stands
};

namespace {

// The bone a worn or held thing follows, by the names of the objects between it and the
// character (the scenes group them: "RightHand", "Hats", ...); -1: none, it stays upright.
int BoneFor(const ModelFile& file, const SceneObject& thing, const SceneObject& character) {
  for (const SceneObject* o = &thing; o && o != &character; o = o->parent()) {
    const std::string& n = o->name();
    if (n == "GuideArrow") return -1;
    if (n == "RightHand" || n == "Broom" || n == "StonePos") return file.JointIndex("hand.R");
    if (n == "LeftHand") return file.JointIndex("hand.L");
    if (n == "Watches") return file.JointIndex("forearm.L");
    if (n == "Hats" || n == "Head") return file.JointIndex("head");
    if (n == "Backpack") return file.JointIndex("chest");
  }
  return file.JointIndex("hips");
}

Mat4 InverseTrs(Vec3 position, Quat rotation, Vec3 scale) {
  auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1 / v : 1.0f; };
  return TranslateRotateScale({}, Quat::Identity(), {inv(scale.x), inv(scale.y), inv(scale.z)}) *
         TranslateRotateScale({}, rotation.Inverse(), Vec3::One()) *
         TranslateRotateScale(position * -1.0f, Quat::Identity(), Vec3::One());
}

}  // namespace

bool SceneDrawer::Dress(SceneObject& c, float dt, Worn& out) {
  if (!models_.hasModels()) return false;
  const WearRule* rule = models_.wardrobe().Match(c);
  if (!rule || rule->meshes.empty()) return false;
  const std::string& meshName = rule->meshes[c.id().index % rule->meshes.size()];
  const ModelFile& file = models_.file();
  int mesh = -1;
  for (size_t i = 0; i < file.meshes.size(); ++i)
    if (file.meshes[i].name == meshName) mesh = int(i);
  if (mesh < 0) return false;
  animator_->Update(c, rule->clip, models_.lengths(), dt);
  const CharacterAnim* anim = animator_->StateOf(c);
  const Renderer* body = CapsuleBody(c);
  const float unit = body ? std::max(body->size.y, 0.1f) / 1.8f : 1.0f;
  out.instance.mesh = mesh;
  out.instance.model = TranslateRotateScale(c.position(), c.rotation(), c.lossyScale() * (unit * rule->scale));
  out.restInverse = InverseTrs(c.position(), c.rotation(), c.lossyScale() * unit);
  if (anim) models_.Pose(*anim, out.instance.skin);
  return !out.instance.skin.empty();
}

bool SceneDrawer::HeldItem(const Renderer& r, const std::map<const SceneObject*, Worn>& worn, int& mesh, Mat4& at) const {
  const SceneObject& o = r.gameObject();
  for (const SceneObject* a = o.parent(); a; a = a->parent()) {
    auto w = worn.find(a);
    if (w == worn.end()) {
      if (IsCharacter(*a)) return false;  // a figure's: it keeps its shape
      continue;
    }
    const std::string* item = models_.wardrobe().ItemFor(o.name());
    if (!item || item->empty()) return false;
    mesh = models_.ItemMesh(*item);
    if (mesh < 0) return false;
    Mat4 extra = Mat4::Identity();
    const int bone = BoneFor(models_.file(), o, *a);
    if (bone >= 0 && size_t(bone) < w->second.instance.skin.size())
      extra = w->second.instance.model * w->second.instance.skin[size_t(bone)] * w->second.restInverse;
    at = extra * TranslateRotateScale(o.position(), o.rotation(), o.lossyScale());
    return true;
  }
  return false;
}

void SceneDrawer::InTheHand(const std::map<const SceneObject*, Worn>& worn, std::vector<ModelInstance>& out) const {
  out.clear();
  if (!animator_) return;
  for (const auto& [o, w] : worn) {
    const CharacterAnim* anim = animator_->StateOf(*o);
    const Wardrobe::Held* held = anim ? models_.wardrobe().HeldFor(anim->clip) : nullptr;
    if (!held) continue;
    // One of its own objects already shows that mesh (a scene that gives the player a brush).
    bool own = false;
    std::vector<const SceneObject*> open{o};
    while (!open.empty() && !own) {
      const SceneObject* s = open.back();
      open.pop_back();
      for (const SceneObject* k : s->children()) {
        const std::string* item = k->activeSelf() ? models_.wardrobe().ItemFor(k->name()) : nullptr;
        own |= item && *item == held->mesh;
        if (k->activeSelf()) open.push_back(k);
      }
    }
    const int mesh = models_.ItemMesh(held->mesh), bone = models_.file().JointIndex(held->bone);
    if (own || mesh < 0 || bone < 0 || size_t(bone) >= w.instance.skin.size()) continue;
    const Mat4 at = w.instance.model * w.instance.skin[size_t(bone)] *
                    TranslateRotateScale(models_.RestOrigin(bone), Quat::Identity(), Vec3::One());
    out.push_back({mesh, Mat4::Identity(), {at}});
  }
}

void SceneDrawer::Draw(World& world, int width, int height, const ImFont* font, Vec3 shake) {
  stats_ = {};
  if (!animator_) animator_ = std::make_unique<CharacterAnimator>(world);
  ViewSetup view = ChooseView(world);
  view.pose.position = view.pose.position + view.pose.rotation * shake;
  const double now = world.time().unscaledTime();
  const float dt = lastDraw_ >= 0 ? float(std::clamp(now - lastDraw_, 0.0, 0.25)) : 0.0f;
  lastDraw_ = now;
  std::vector<Renderer*> renderers = VisibleRenderers(world);
  // Each renderer moves with the character it belongs to (its nearest character ancestor).
  std::map<const SceneObject*, Pose3> poses;
  std::map<const SceneObject*, Worn> worn;
  std::vector<SceneObject*> characters;
  for (Renderer* r : renderers) {
    for (SceneObject* o = &r->gameObject(); o; o = o->parent()) {
      if (!IsCharacter(*o)) continue;
      if (!poses.count(o)) {
        poses[o] = CharacterPose(*o, now, dt);
        characters.push_back(o);
        Worn w;
        if (poses[o].kind >= 0 && Dress(*o, dt, w)) worn.emplace(o, std::move(w));
      }
      break;
    }
  }
  animator_->EndFrame();
  // The places and things that stand as models, and the shapes they stand for.
  if (statics_.loaded()) statics_.matcher().Gather(renderers, IsCharacter, staticFrame_);
  else staticFrame_ = {};

  // The sun's light, and its shadow map around the player (or what the camera looks at).
  Lighting light;
  light.towardSun = kLight;
  light.sun = {0.62f, 0.58f, 0.5f, 1};
  light.sky = {0.5f, 0.52f, 0.58f, 1};
  light.ground = {0.36f, 0.33f, 0.3f, 1};
  light.fog = skyProgram_ ? SkyHorizon(view.background) : view.background;
  light.fogStart = 35;
  light.fogEnd = std::max(60.0f, std::min(view.farClip, 160.0f));
  light.view = ViewFromPose(view.pose.position, view.pose.rotation);
  light.viewProj = ViewProjection(view, width, height);
  std::vector<ModelInstance> casters, inHand;
  for (auto& [o, w] : worn) casters.push_back(w.instance);
  InTheHand(worn, inHand);
  const double gameSeconds = world.time().time();
  statics_.Prepare(staticFrame_, gameSeconds, view.pose.position);
  if (models_.shadowTexture() && (!casters.empty() || statics_.loaded())) {
    Vec3 focus = view.pose.position + view.pose.rotation * Vec3::Forward() * 10.0f;
    for (SceneObject* c : characters)
      if (c->tag() == "Player") focus = c->position();
    const Quat toward = Quat::LookRotation(kLight * -1.0f);
    const bool scenery = statics_.loaded() && models_.hasStillShadows();
    if (scenery) {
      // The map spans the ground around the player, more of it ahead, where the camera looks.
      // Its place moves in whole steps, so the still scenery's shadows are drawn again only
      // when the player has walked on a step, and stand still meanwhile.
      Vec3 ahead = view.pose.rotation * Vec3::Forward();
      ahead.y = 0;
      if (ahead.Length() > 1e-3f) ahead = ahead.Normalized();
      const Vec3 want = focus + ahead * kShadowAhead;
      const Vec3 centre{std::round(want.x / kShadowStep) * kShadowStep, 0, std::round(want.z / kShadowStep) * kShadowStep};
      light.shadowViewProj = Orthographic(kShadowHalf, 1, 1, 2 * kSunDistance) *
                             ViewFromPose(centre + kLight * kSunDistance, toward);
    } else {
      // Only the characters cast: the map covers where those near the focus stand, and their
      // shadows' reach, so a texel is as small as it can be.
      const Mat4 lightView = ViewFromPose(focus + kLight * 40.0f, toward);
      float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
      for (auto& [o, w] : worn) {
        if ((o->position() - focus).Length() > kShadowReach) continue;
        const Vec4 p = Transform(lightView, o->position() + Vec3{0, 1.0f, 0});
        lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
        hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
      }
      const float reach = 2.6f;  // a body's half height and its shadow's length on the ground
      const float half = std::max({hi[0] - lo[0], hi[1] - lo[1], 0.0f}) / 2 + reach;
      const Vec3 middle{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, 0};
      light.shadowViewProj = Orthographic(half, 1, 1, 80) *
                             TranslateRotateScale(middle * -1.0f, Quat::Identity(), Vec3::One()) * lightView;
    }
    casters.clear();
    for (auto& [o, w] : worn) {
      if ((o->position() - focus).Length() > kShadowReach) continue;
      casters.push_back(w.instance);
    }
    // What they wear and hold casts its shadow with them (a bat, a broom, a cap).
    for (Renderer* r : renderers) {
      int mesh = -1;
      Mat4 at;
      if (r->color.a < 1 || !HeldItem(*r, worn, mesh, at)) continue;
      if ((r->gameObject().position() - focus).Length() > kShadowReach + 1) continue;
      casters.push_back({mesh, Mat4::Identity(), {at}});
    }
    for (const ModelInstance& m : inHand)
      if ((Vec3{m.skin[0].at(0, 3), m.skin[0].at(1, 3), m.skin[0].at(2, 3)} - focus).Length() <= kShadowReach + 1)
        casters.push_back(m);
    stats_.shadowCasters = int(casters.size());
    if (scenery && statics_.StillShadowsStale(light.shadowViewProj)) {
      models_.BeginStillShadows();
      stats_.drawCalls += statics_.DrawStillCasters(light.shadowViewProj);
      stats_.stillShadowsDrawn = true;
    }
    models_.BeginShadows(scenery);
    stats_.drawCalls += models_.DrawShadowCasters(casters, light.shadowViewProj);
    if (scenery) {
      const int moving = statics_.DrawMovingCasters(light.shadowViewProj);
      stats_.drawCalls += moving;
      stats_.sceneryShadowCasters = statics_.stillCasters() + moving;
    }
    models_.EndShadows(width, height);
    light.shadowTexture = models_.shadowTexture();
  }

  glViewport(0, 0, width, height);
  // The sky's lower part is the horizon's colour: the clear paints it, the sky only the rest.
  const Color under = skyProgram_ ? SkyHorizon(view.background) : view.background;
  glClearColor(under.r, under.g, under.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!program_) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // planes are seen from both sides
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // The models first: they stand nearest the camera, and the depth test then spares the pixels
  // they hide.
  auto faded = [&](const SceneObject& o) {
    for (const SceneObject* a = &o; a; a = a->parent())
      if (std::find(view.seeThrough.begin(), view.seeThrough.end(), a) != view.seeThrough.end()) return true;
    return false;
  };
  for (auto& [o, w] : worn) {
    if (faded(*o)) continue;  // drawn over the rest, see-through, at the end
    stats_.triangles += models_.Draw(w.instance, light);
    ++stats_.drawCalls;
    ++stats_.modelCharacters;
  }
  for (const ModelInstance& m : inHand) {
    stats_.triangles += models_.Draw(m, light);
    ++stats_.drawCalls;
  }
  stats_.staticModels = statics_.Draw(light, stats_.triangles);
  stats_.drawCalls += stats_.staticModels;
  const Mat4 viewMatrix = light.view;
  const Mat4 viewProj = light.viewProj;
  if (light.shadowTexture) {
    glUseProgram(shadowProgram_);
    ApplyLighting(shadowProgram_, light);
    glUniformMatrix4fv(uShadowViewProj_, 1, GL_FALSE, viewProj.m.data());
  }
  glUseProgram(program_);
  ApplyLighting(program_, light);
  glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, viewProj.m.data());
  shadowedInUse_ = false;
  struct Item {
    const Renderer* r;
    float depth;  ///< of the object's origin, in front of the camera
  };
  std::vector<Item> opaque, clear;
  for (Renderer* r : renderers) {
    if (staticFrame_.covered.count(r)) continue;  // a model stands there
    float depth = Transform(viewMatrix, r->gameObject().position()).z;
    (r->color.a >= 1 && !faded(r->gameObject()) ? opaque : clear).push_back({r, depth});
  }
  // Near to far, so the depth test spares the pixels hidden behind what is already drawn (a
  // software rasteriser shades nothing it rejects); see-through shapes far to near, blended
  // over the finished picture.
  std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
  std::stable_sort(clear.begin(), clear.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
  auto draw = [&](const Renderer& r, bool mayShade) {
    const SceneObject& o = r.gameObject();
    Mat4 extra = Mat4::Identity();
    bool inRightHand = false, carried = false;
    for (const SceneObject* a = &o; a; a = a->parent()) {
      carried |= poses.count(a) > 0;
      if (auto w = worn.find(a); w != worn.end()) {
        // A model wears this character: its plain body and head are not drawn; what it wears
        // follows its bone.
        if (&r == CapsuleBody(*a) || (o.name() == "Head" && o.parent() == a && r.shape == MeshShape::Sphere)) return;
        const int bone = BoneFor(models_.file(), o, *a);
        if (bone >= 0 && size_t(bone) < w->second.instance.skin.size())
          extra = w->second.instance.model * w->second.instance.skin[size_t(bone)] * w->second.restInverse;
        // A worn or held thing with a model of its own: that, in the object's frame (the shape's
        // size and offset are the primitive's, not the model's); a part of one is in it already.
        if (const std::string* item = models_.wardrobe().ItemFor(o.name())) {
          if (item->empty()) return;
          int mesh = -1;
          if (Mat4 at; HeldItem(r, worn, mesh, at)) {
            stats_.triangles += models_.DrawItem(mesh, at, light);
            ++stats_.drawCalls;
            glUseProgram(program_);
            shadowedInUse_ = false;
            return;
          }
        }
        break;
      }
      auto it = poses.find(a);
      if (it == poses.end()) {
        inRightHand |= a->name() == "RightHand";
        continue;
      }
      const Pose3& pose = it->second;
      if (pose.kind >= 0 && &r == CapsuleBody(*a)) {
        DrawFigure(*a, r, pose);
        return;
      }
      extra = inRightHand ? pose.extra * pose.rightArm : pose.extra;
      break;
    }
    Vec3 scale = o.lossyScale();
    Quat rotation = o.rotation();
    Mat4 model = extra * RendererModel(o.position(), rotation, scale, r.offset, r.shape, r.size);
    Mat3 normal = NormalMatrix(rotation, Scale(scale, MeshScale(r.shape, r.size)));
    // What characters carry moves with them: only what stands still takes shadows.
    Color c = r.color;
    if (faded(o)) c.a *= kSeeThrough;
    DrawMesh(MeshFor(r.shape, r.size), model, normal, c, mayShade && !carried && light.shadowTexture);
    ++stats_.shapeObjects;
  };
  for (const Item& i : opaque) draw(*i.r, true);
  for (SceneObject* c : characters)
    if (poses[c].kind >= 0 && !worn.count(c)) ++stats_.figureCharacters;
  DrawSky(view);
  glEnable(GL_BLEND);
  DrawGroundMarks(viewProj, characters, poses, light.shadowTexture == 0);
  text_.Draw(world, viewProj, font);
  glUseProgram(program_);
  ApplyLighting(program_, light);  // the text may have taken the texture units
  shadowedInUse_ = false;
  for (const Item& i : clear) draw(*i.r, false);
  stats_.drawCalls += statics_.DrawGlows(light, gameSeconds);
  // Models in the way of the play camera: blended over what they would hide, depth kept.
  glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
  glBlendColor(0, 0, 0, kSeeThrough);
  glDepthMask(GL_FALSE);
  for (auto& [o, w] : worn) {
    if (!faded(*o)) continue;
    stats_.triangles += models_.Draw(w.instance, light);
    ++stats_.drawCalls;
    ++stats_.modelCharacters;
  }
  glDepthMask(GL_TRUE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  // Forget characters that are gone.
  for (auto it = motion_.begin(); it != motion_.end();) {
    bool live = std::any_of(characters.begin(), characters.end(), [&](SceneObject* c) { return KeyOf(*c) == it->first; });
    it = live ? std::next(it) : motion_.erase(it);
  }
  glBindVertexArray(0);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace recess::window
