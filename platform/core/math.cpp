/*
 * Builds, converts and blends rotations held as quaternions, taking degrees from callers and
 * working in radians. Euler multiplies three AngleAxis turns and EulerAngles undoes that product,
 * so both must keep the same axis order. The blends treat q and -q as one rotation and take the
 * shorter way; RotateTowards measures with Angle, then hands Slerp a fraction.
 */
#include "platform/core/math.h"

namespace recess {
namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 359.9995f) r = 0;  // keep -0.0001 from printing as 360
  return r;
}
}  // namespace

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  // A quaternion holds half the angle: 90 degrees around up gives w and y of about 0.7071.
  float h = degrees * kDeg * 0.5f;
  float s = std::sin(h);
  return {std::cos(h), n.x * s, n.y * s, n.z * s};
}

Quat Quat::Euler(Vec3 d) {
  return AngleAxis(d.y, Vec3::Up()) * AngleAxis(d.x, Vec3::Right()) * AngleAxis(d.z, Vec3::Forward());
}

Quat Quat::Normalized() const {
  float l = std::sqrt(w * w + x * x + y * y + z * z);
  if (l < 1e-9f) return Identity();
  return {w / l, x / l, y / l, z / l};
}

Vec3 Quat::EulerAngles() const {
  // Inverse of the Y * X * Z composition, in double precision so pitches close to straight up
  // keep their roll.
  double l = std::sqrt(double(w) * w + double(x) * x + double(y) * y + double(z) * z);
  if (l < 1e-12) return {};
  double qw = w / l, qx = x / l, qy = y / l, qz = z / l;
  double sinX = std::clamp(2.0 * (qw * qx - qy * qz), -1.0, 1.0);
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  double ex, ey, ez;
  if (std::fabs(sinX) > 0.9999999) {
    // Here yaw and roll turn about the same axis, so only their combination can be recovered and
    // yaw takes it all: pitch 90, yaw 30, roll 10 comes back as 90, 20, 0.
    ex = std::copysign(90.0, sinX);
    ey = std::atan2(2.0 * (qw * qy - qx * qz), 1.0 - 2.0 * (qy * qy + qz * qz)) * kToDeg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kToDeg;
    ey = std::atan2(2.0 * (qx * qz + qw * qy), 1.0 - 2.0 * (qx * qx + qy * qy)) * kToDeg;
    ez = std::atan2(2.0 * (qx * qy + qw * qz), 1.0 - 2.0 * (qx * qx + qz * qz)) * kToDeg;
  }
  return {Wrap360(static_cast<float>(ex)), Wrap360(static_cast<float>(ey)), Wrap360(static_cast<float>(ez))};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f.SqrLength() < 1e-12f) return Identity();
  Vec3 r = Cross(up, f).Normalized();
  if (r.SqrLength() < 1e-12f) r = Cross(Vec3::Forward(), f).Normalized();
  Vec3 u = Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a component known to be large, so s stays well above zero.
  // Looking along (0, 0, -1) gives a diagonal of -1, 1, -1, hence s = 4 and y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {0.25f * s, (m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {(m21 - m12) / s, 0.25f * s, (m01 + m10) / s, (m02 + m20) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m02 - m20) / s, (m01 + m10) / s, 0.25f * s, (m12 + m21) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m10 - m01) / s, (m02 + m20) / s, (m12 + m21) / s, 0.25f * s};
  }
  return q.Normalized();
}

float Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z);
  // Rounding can push the dot product of equal rotations past 1, where acos gives NaN.
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) / kDeg;
}

Quat Slerp(const Quat& a, const Quat& bIn, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Quat b = bIn;
  float d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
  if (d < 0) { b = {-b.w, -b.x, -b.y, -b.z}; d = -d; }
  // Close to d = 1 the sine below nears zero, so nearly equal rotations are blended linearly
  // instead of divided by it.
  if (d > 0.9995f) {
    Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    return r.Normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}.Normalized();
}

Quat Nlerp(const Quat& a, const Quat& bIn, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Quat b = bIn;
  // For unit inputs the flip also keeps the blend from passing through zero length, so it can be
  // normalised.
  if (a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z < 0) b = {-b.w, -b.x, -b.y, -b.z};
  return Quat{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t}
      .Normalized();
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; the early return keeps the divisor above
  // zero.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace recess
