#pragma once
// Small scenes for the physics tests: objects with colliders, and a component that writes
// down every trigger event it hears with the frame and physics step it came in.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace recess::test {

/// "who event other @frame/step", e.g. "a enter b @2/1".
using Events = std::vector<std::string>;

class TriggerLog : public ComponentOf<TriggerLog> {
 public:
  static constexpr std::string_view kTypeName = "TriggerLog";
  Events* out = nullptr;
  std::string label;
  std::function<void(TriggerLog&, const char*, Collider&)> react;

  void OnTriggerEnter(Collider& other) override { Note("enter", other); }
  void OnTriggerStay(Collider& other) override { Note("stay", other); }
  void OnTriggerExit(Collider& other) override { Note("exit", other); }

 private:
  void Note(const char* what, Collider& other) {
    if (out) {
      World& w = world();
      out->push_back(label + " " + what + " " + other.gameObject().name() + " @" +
                     std::to_string(w.time().frameCount()) + "/" +
                     std::to_string(PhysicsWorld::Of(w).stepCount()));
    }
    if (react) react(*this, what, other);
  }
};

/// An object at `pos` with a sphere collider and a log named after the object.
inline SceneObject& SphereAt(World& w, Events& out, std::string name, Vec3 pos, float radius, bool trigger) {
  w.BeginBatch();  // the log is wired before anything wakes
  SceneObject& o = w.CreateObject(name);
  o.SetPosition(pos);
  auto* s = o.AddComponent<SphereCollider>();
  s->radius = radius;
  s->isTrigger = trigger;
  auto* log = o.AddComponent<TriggerLog>();
  log->out = &out;
  log->label = std::move(name);
  w.EndBatch();
  return o;
}

inline Collider& ColliderOfObject(SceneObject& o) { return *o.GetComponent<Collider>(); }

/// Lines that mention `who` as the hearer.
inline Events HeardBy(const Events& all, const std::string& who) {
  Events out;
  for (auto& e : all)
    if (e.rfind(who + " ", 0) == 0) out.push_back(e);
  return out;
}

}  // namespace recess::test
