#include "platform/physics/physics2d.h"

#include <algorithm>
#include <cmath>

namespace recess {

bool Collider2D::OverlapPoint(Vec3 worldPoint) const {
  const SceneObject& o = gameObject();
  // Into the object's own axes; a flattened scale axis would divide by zero, so it holds nothing.
  Vec3 scale = o.lossyScale();
  if (std::fabs(scale.x) < 1e-9f || std::fabs(scale.y) < 1e-9f) return false;
  Vec3 p{worldPoint.x, worldPoint.y, o.position().z};
  Vec3 local = o.InverseTransformPoint(p);
  return ContainsLocal(local.x - offset.x, local.y - offset.y);
}

void Collider2D::OnEnable() { Physics2D::Of(world()).Add(*this); }
void Collider2D::OnDisable() {
  if (auto* p = world().TryGet<Physics2D>()) p->Remove(*this);
}

bool BoxCollider2D::ContainsLocal(float x, float y) const {
  return std::fabs(x) <= std::fabs(size.x) * 0.5f && std::fabs(y) <= std::fabs(size.y) * 0.5f;
}

bool CircleCollider2D::ContainsLocal(float x, float y) const { return x * x + y * y <= radius * radius; }

void Physics2D::Add(Collider2D& c) { colliders_.push_back(&c); }

void Physics2D::Remove(Collider2D& c) { std::erase(colliders_, &c); }

RaycastHit2D Physics2D::OverlapPoint(Vec3 point) const {
  RaycastHit2D best;
  float bestZ = 0;
  for (Collider2D* c : colliders_) {
    if (!c->OverlapPoint(point)) continue;
    float z = c->gameObject().position().z;
    // Enabled order is the list order, so a strictly lower z is the only reason to switch.
    if (!best.collider || z < bestZ) {
      best.collider = c;
      bestZ = z;
    }
  }
  if (best.collider) best.point = {point.x, point.y, 0};
  return best;
}

}  // namespace recess
