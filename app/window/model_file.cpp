/*
 * Reads a glTF binary into plain meshes, joints, clips and one image, then turns a clip into
 * matrices for skinning. LoadModelFile builds the skeleton first, because vertices and clip
 * channels are both translated through its joint tables, and ReadFloats checks the accessor data
 * it copies out. To animate, SampleClip fills a list of local poses, BlendPoses can mix in a
 * second list, and SkinMatrices multiplies the result down the skeleton. The x axis is mirrored
 * during loading, so these later steps need no axis handling, but they do rely on parents standing
 * before their children.
 */
#include "app/window/model_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// stb_image's and stb_image_write's bodies come from Debian's libstb, which the window links.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#pragma GCC diagnostic pop

namespace recess::window {

const ModelMesh* ModelFile::Mesh(std::string_view name) const {
  for (const ModelMesh& m : meshes)
    if (m.name == name) return &m;
  return nullptr;
}

int ModelFile::Clip(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return int(i);
  return -1;
}

int ModelFile::JointIndex(std::string_view name) const {
  for (size_t i = 0; i < joints.size(); ++i)
    if (joints[i].name == name) return int(i);
  return -1;
}

Mat4 PoseMatrix(const JointPose& p) { return TranslateRotateScale(p.translation, p.rotation, p.scale); }

namespace {

// glTF is right-handed, the engine left-handed: x is mirrored. For a transform that is
// mirror * T * mirror: the translation's x flips, and a rotation keeps its angle about a
// mirrored axis (its y and z parts flip).
Vec3 MirrorPoint(Vec3 p) { return {-p.x, p.y, p.z}; }
Quat MirrorRotation(Quat q) { return {q.w, q.x, -q.y, -q.z}; }
Mat4 MirrorMatrix(Mat4 m) {
  // The mirror negates row 0 and then column 0, so an entry in just one of them changes sign,
  // while the corner (0, 0) is negated twice and keeps its own. The x translation flips, for
  // example, and a scale along x does not.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if ((r == 0) != (c == 0)) m.at(r, c) = -m.at(r, c);
  return m;
}

// The floats of accessor `index`, `width` of them an element (normalised integers to 0..1).
bool ReadFloats(const tinygltf::Model& g, int index, int width, std::vector<float>& out, std::string& why) {
  // An absent attribute or index list arrives here as -1 and fails; the caller decides whether
  // that ends the load. The comma sets the reason and gives false in one return.
  if (index < 0 || size_t(index) >= g.accessors.size()) return why = "no such accessor", false;
  const tinygltf::Accessor& a = g.accessors[size_t(index)];
  if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size()) return why = "accessor without data", false;
  const tinygltf::BufferView& v = g.bufferViews[size_t(a.bufferView)];
  if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) return why = "buffer view without buffer", false;
  const std::vector<unsigned char>& data = g.buffers[size_t(v.buffer)].data;
  const int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
  const int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
  if (components != width || size <= 0) return why = "accessor of the wrong shape", false;
  const int stride = a.ByteStride(v);
  if (stride <= 0) return why = "accessor with a bad stride", false;
  const size_t start = v.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a whole stride: three elements of 12 bytes at
  // stride 16 end at 16 * 2 + 12 = 44, not 48. The end must lie inside both the view and the
  // buffer. A count of 0 is passed over, since count - 1 would wrap round.
  if (a.count > 0 && start + size_t(stride) * (a.count - 1) + size_t(size * width) > std::min(data.size(), v.byteOffset + v.byteLength))
    return why = "accessor past its buffer", false;
  out.resize(a.count * size_t(width));
  for (size_t k = 0; k < a.count; ++k) {
    const unsigned char* e = data.data() + start + k * size_t(stride);
    for (int c = 0; c < width; ++c) {
      float f = 0;
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&f, e + c * 4, 4); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: f = a.normalized ? e[c] / 255.0f : e[c]; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          uint16_t s;
          std::memcpy(&s, e + c * 2, 2);
          f = a.normalized ? s / 65535.0f : s;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
          uint32_t s;
          std::memcpy(&s, e + c * 4, 4);
          f = float(s);
          break;
        }
        default: return why = "accessor of an unsupported component type", false;
      }
      // A NaN would pass the later range test on joints and the order test on key times, as
      // comparisons with it are false.
      if (!std::isfinite(f)) return why = "a value that is not a number", false;
      out[k * size_t(width) + size_t(c)] = f;
    }
  }
  return true;
}

JointPose NodePose(const tinygltf::Node& n) {
  JointPose p;
  if (n.translation.size() == 3) p.translation = {float(n.translation[0]), float(n.translation[1]), float(n.translation[2])};
  // glTF keeps a quaternion as x, y, z, w, while Quat takes w first. A part the node leaves out
  // keeps the default of JointPose.
  if (n.rotation.size() == 4)
    p.rotation = Quat{float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])}.Normalized();
  if (n.scale.size() == 3) p.scale = {float(n.scale[0]), float(n.scale[1]), float(n.scale[2])};
  p.translation = MirrorPoint(p.translation);
  p.rotation = MirrorRotation(p.rotation);
  return p;
}

}  // namespace

std::optional<ModelFile> LoadModelFile(const std::string& path, std::string& error) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model g;
  std::string err, warn;
  auto fail = [&](const std::string& why) {
    error = path + ": " + why;
    return std::nullopt;
  };
  if (!reader.LoadBinaryFromFile(&g, &err, &warn, path)) return fail(err.empty() ? "not a glTF binary" : err);
  ModelFile out;

  // The skeleton: the first skin's joints, parents first.
  std::map<int, int> jointOfNode;
  std::vector<int> jointOfSkinIndex;  ///< a vertex's joint numbers count in the skin's own order
  std::vector<int> parentNode(g.nodes.size(), -1);
  for (size_t i = 0; i < g.nodes.size(); ++i)
    for (int c : g.nodes[i].children)
      if (c >= 0 && size_t(c) < g.nodes.size()) parentNode[size_t(c)] = int(i);
  if (!g.skins.empty()) {
    const tinygltf::Skin& skin = g.skins[0];
    if (skin.joints.size() > size_t(kMaxJoints)) return fail("more than " + std::to_string(kMaxJoints) + " joints");
    std::vector<float> ibm;
    if (skin.inverseBindMatrices >= 0) {
      std::string why;
      if (!ReadFloats(g, skin.inverseBindMatrices, 16, ibm, why)) return fail("inverse bind matrices: " + why);
      if (ibm.size() != skin.joints.size() * 16) return fail("inverse bind matrices: wrong count");
    }
    // Parents before children: order the joints by depth in the node tree.
    std::vector<int> nodes = skin.joints;
    auto depth = [&](int n) {
      int d = 0;
      // The limit of 1000 ends the walk if the nodes' links form a ring.
      for (int p = parentNode[size_t(n)]; p >= 0 && d < 1000; p = parentNode[size_t(p)]) ++d;
      return d;
    };
    // Must come before the sort, whose depth() indexes parentNode with these numbers.
    for (int n : nodes)
      if (n < 0 || size_t(n) >= g.nodes.size()) return fail("a joint that is no node");
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so joints of equal depth keep the skin's order. If the skin lists hand, then arm,
    // and arm is the parent of hand, order is {1, 0}: arm becomes joint 0, hand joint 1, and
    // jointOfSkinIndex is {1, 0}.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(nodes[a]) < depth(nodes[b]); });
    for (size_t k : order) jointOfNode[nodes[k]] = int(out.joints.size()), out.joints.emplace_back();
    for (int n : nodes) jointOfSkinIndex.push_back(jointOfNode[n]);
    for (size_t k : order) {
      Joint& j = out.joints[size_t(jointOfNode[nodes[k]])];
      const tinygltf::Node& n = g.nodes[size_t(nodes[k])];
      j.name = n.name;
      j.rest = NodePose(n);
      // A joint becomes a root when its node has no parent or the parent is not a joint of the
      // skin.
      auto p = jointOfNode.find(parentNode[size_t(nodes[k])]);
      j.parent = p == jointOfNode.end() ? -1 : p->second;
      if (!ibm.empty()) {
        // The matrices come in the skin's order, so k, the place in the skin, selects them and not
        // the sorted joint number: k = 2 copies floats 32 to 47.
        std::copy(ibm.begin() + long(k * 16), ibm.begin() + long(k * 16 + 16), j.inverseBind.m.begin());
        j.inverseBind = MirrorMatrix(j.inverseBind);
      }
    }
  }

  // Meshes: every triangle primitive of a mesh in one list.
  for (const tinygltf::Mesh& gm : g.meshes) {
    ModelMesh m;
    m.name = gm.name;
    for (const tinygltf::Primitive& p : gm.primitives) {
      if (p.mode != TINYGLTF_MODE_TRIANGLES) return fail("mesh \"" + gm.name + "\" is not triangles");
      auto attr = [&](const char* name) {
        auto it = p.attributes.find(name);
        return it == p.attributes.end() ? -1 : it->second;
      };
      std::vector<float> pos, nor, uv, jo, we, idx;
      std::string why;
      if (!ReadFloats(g, attr("POSITION"), 3, pos, why)) return fail("mesh \"" + gm.name + "\" positions: " + why);
      const size_t count = pos.size() / 3;
      if (!ReadFloats(g, attr("NORMAL"), 3, nor, why) || nor.size() != count * 3) nor.assign(count * 3, 0), nor[1] = 1;
      if (!ReadFloats(g, attr("TEXCOORD_0"), 2, uv, why) || uv.size() != count * 2) uv.assign(count * 2, 0.5f);
      const bool skinned = attr("JOINTS_0") >= 0;
      if (skinned) {
        if (!ReadFloats(g, attr("JOINTS_0"), 4, jo, why) || jo.size() != count * 4) return fail("mesh \"" + gm.name + "\" joints: " + why);
        if (!ReadFloats(g, attr("WEIGHTS_0"), 4, we, why) || we.size() != count * 4) return fail("mesh \"" + gm.name + "\" weights: " + why);
      }
      // Indices are required: a primitive without them has -1 here and ends the load.
      if (!ReadFloats(g, p.indices, 1, idx, why)) return fail("mesh \"" + gm.name + "\" indices: " + why);
      if (idx.size() % 3) return fail("mesh \"" + gm.name + "\" has a broken triangle list");
      // Indices count within their primitive, while the mesh has one vertex list. After a first
      // primitive of 100 vertices, index 5 of the second becomes 105.
      const uint32_t base = uint32_t(m.vertices.size());
      for (size_t v = 0; v < count; ++v) {
        SkinnedVertex sv{};
        const Vec3 at = MirrorPoint({pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]});
        const Vec3 n = MirrorPoint({nor[v * 3], nor[v * 3 + 1], nor[v * 3 + 2]});
        sv.position[0] = at.x, sv.position[1] = at.y, sv.position[2] = at.z;
        sv.normal[0] = n.x, sv.normal[1] = n.y, sv.normal[2] = n.z;
        sv.uv[0] = uv[v * 2], sv.uv[1] = uv[v * 2 + 1];
        float sum = 0;
        for (int k = 0; k < kJointsPerVertex; ++k) sum += skinned ? we[v * 4 + size_t(k)] : 0;
        int given = 0;
        for (int k = 0; k < kJointsPerVertex; ++k) {
          const float joint = skinned ? jo[v * 4 + size_t(k)] : 0;
          // Tested before the cast and lookup, even for a slot of zero weight. In a file without a
          // skin the table is empty, so a skinned mesh fails here.
          if (skinned && (joint < 0 || joint >= float(jointOfSkinIndex.size())))
            return fail("mesh \"" + gm.name + "\" names a joint the skeleton has not");
          sv.joints[k] = skinned ? uint8_t(jointOfSkinIndex[size_t(joint)]) : 0;
          // Weights are scaled to add up to 255, and the clamp stops the rounded ones from passing
          // it: 0.5, 0.25, 0.25, 0 round to 128, 64, 64, 0, and the third is cut to 63. A sum of
          // 0, as in an unskinned mesh, gives slot 0 the full 255 without reading we.
          const int w = sum > 0 ? int(std::lround(we[v * 4 + size_t(k)] / sum * 255)) : (k == 0 ? 255 : 0);
          sv.weights[k] = uint8_t(std::clamp(w, 0, 255 - given));
          given += sv.weights[k];
        }
        sv.weights[0] = uint8_t(sv.weights[0] + (255 - given));  // rounding: the sum stays 255
        // The bounds start from the mesh's first vertex, not from zero, which would pull the
        // origin into them. A later primitive finds vertices present and widens the same bounds.
        if (v == 0 && m.vertices.empty()) m.low = m.high = at;
        m.low = {std::min(m.low.x, at.x), std::min(m.low.y, at.y), std::min(m.low.z, at.z)};
        m.high = {std::max(m.high.x, at.x), std::max(m.high.y, at.y), std::max(m.high.z, at.z)};
        m.vertices.push_back(sv);
      }
      for (size_t t = 0; t < idx.size(); t += 3) {
        // Mirrored, a triangle turns the other way round: two corners swap to keep its front.
        const uint32_t a = uint32_t(idx[t]), b = uint32_t(idx[t + 2]), c = uint32_t(idx[t + 1]);
        // Compared with this primitive's own count before base is added, so a triangle cannot
        // reach into another primitive's vertices.
        if (a >= count || b >= count || c >= count) return fail("mesh \"" + gm.name + "\" has an index out of range");
        m.indices.insert(m.indices.end(), {base + a, base + b, base + c});
      }
    }
    out.meshes.push_back(std::move(m));
  }

  // Clips: channels on joints only (the rig's own node, if animated, is not part of a pose).
  for (const tinygltf::Animation& ga : g.animations) {
    ModelClip clip;
    clip.name = ga.name;
    for (const tinygltf::AnimationChannel& ch : ga.channels) {
      auto j = jointOfNode.find(ch.target_node);
      if (j == jointOfNode.end() || ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) continue;
      const tinygltf::AnimationSampler& s = ga.samplers[size_t(ch.sampler)];
      ClipChannel c;
      c.joint = j->second;
      int width = 3;
      if (ch.target_path == "rotation") c.path = ClipChannel::Rotation, width = 4;
      else if (ch.target_path == "translation") c.path = ClipChannel::Translation;
      else if (ch.target_path == "scale") c.path = ClipChannel::Scale;
      else continue;
      std::string why;
      // One value of the right width is needed for each key. Cubic spline output, which carries
      // three values a key, is therefore refused.
      if (!ReadFloats(g, s.input, 1, c.times, why) || !ReadFloats(g, s.output, width, c.values, why) ||
          c.values.size() != c.times.size() * size_t(width) || c.times.empty())
        return fail("clip \"" + ga.name + "\": " + (why.empty() ? "keys and values disagree" : why));
      for (size_t k = 1; k < c.times.size(); ++k)
        if (c.times[k] < c.times[k - 1]) return fail("clip \"" + ga.name + "\": key times go back");
      for (size_t k = 0; k < c.times.size(); ++k) {
        float* v = &c.values[k * size_t(width)];
        // The same mirror as for the rest pose, applied to the raw keys; scale keys need no
        // change, since the mirror cancels out for them.
        if (c.path == ClipChannel::Translation) v[0] = -v[0];
        if (c.path == ClipChannel::Rotation) v[1] = -v[1], v[2] = -v[2];  // x y z w
      }
      clip.length = std::max(clip.length, c.times.back());
      clip.channels.push_back(std::move(c));
    }
    out.clips.push_back(std::move(clip));
  }

  // The base colour: the first material's texture, decoded to RGBA.
  if (!g.materials.empty()) {
    int tex = g.materials[0].pbrMetallicRoughness.baseColorTexture.index;
    if (tex >= 0 && size_t(tex) < g.textures.size()) {
      int source = g.textures[size_t(tex)].source;
      if (source >= 0 && size_t(source) < g.images.size()) {
        const tinygltf::Image& im = g.images[size_t(source)];
        // An image in another layout leaves baseColour empty, and the load still succeeds.
        if (im.component == 4 && im.bits == 8 && im.width > 0 && im.height > 0 &&
            im.image.size() == size_t(im.width) * size_t(im.height) * 4)
          out.baseColour = {im.width, im.height, im.image};
      }
    }
  }
  return out;
}

void SampleClip(const ModelFile& model, const ModelClip& clip, float time, bool loop, std::vector<JointPose>& out) {
  out.resize(model.joints.size());
  for (size_t i = 0; i < model.joints.size(); ++i) out[i] = model.joints[i].rest;
  // Looping wraps: in a clip of 2 s, time 5 becomes 1, and time 2 lands on the start again. A
  // negative time counts as 0. A clip of length 0 skips this, as fmod by 0 is NaN.
  if (clip.length > 0) time = loop ? std::fmod(std::max(time, 0.0f), clip.length) : std::clamp(time, 0.0f, clip.length);
  for (const ClipChannel& c : clip.channels) {
    if (c.joint < 0 || size_t(c.joint) >= out.size()) continue;
    const size_t n = c.times.size();
    // k is the first key later than time, so a and b are the keys on either side. With keys at 0,
    // 1 and 2 s, time 1.5 gives k = 2, a = 1, b = 2 and t = 0.5. Before the first key, or from the
    // last one on, a equals b and t is 0, which holds that key. A channel needs at least one key
    // for n - 1 to be valid; the loader refuses one without.
    size_t k = size_t(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin());
    size_t a = k == 0 ? 0 : k - 1, b = std::min(k, n - 1);
    float t = (b == a || c.times[b] <= c.times[a]) ? 0 : (time - c.times[a]) / (c.times[b] - c.times[a]);
    JointPose& p = out[size_t(c.joint)];
    if (c.path == ClipChannel::Rotation) {
      const float* va = &c.values[a * 4];
      const float* vb = &c.values[b * 4];
      p.rotation = Nlerp(Quat{va[3], va[0], va[1], va[2]}, Quat{vb[3], vb[0], vb[1], vb[2]}, t);
    } else {
      const float* va = &c.values[a * 3];
      const float* vb = &c.values[b * 3];
      Vec3 v{va[0] + (vb[0] - va[0]) * t, va[1] + (vb[1] - va[1]) * t, va[2] + (vb[2] - va[2]) * t};
      (c.path == ClipChannel::Translation ? p.translation : p.scale) = v;
    }
  }
}

void BlendPoses(std::vector<JointPose>& a, const std::vector<JointPose>& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Joints present in both lists are mixed; further joints of a keep their pose.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    a[i].translation = a[i].translation + (b[i].translation - a[i].translation) * t;
    a[i].scale = a[i].scale + (b[i].scale - a[i].scale) * t;
    a[i].rotation = Nlerp(a[i].rotation, b[i].rotation, t);
  }
}

void SkinMatrices(const ModelFile& model, const std::vector<JointPose>& local, std::vector<Mat4>& out) {
  const size_t n = model.joints.size();
  out.resize(n);
  std::vector<Mat4> world(n);
  for (size_t i = 0; i < n; ++i) {
    const Mat4 own = PoseMatrix(i < local.size() ? local[i] : model.joints[i].rest);
    const int p = model.joints[i].parent;
    // Parents stand earlier in the list, so world[p] is already final here; another joint order
    // would read a matrix not yet computed.
    world[i] = p >= 0 ? world[size_t(p)] * own : own;
    out[i] = world[i] * model.joints[i].inverseBind;
  }
}

}  // namespace recess::window
