#include "platform/core/registry.h"

namespace recess {

bool ComponentType::Call(Component& c, std::string_view op, const OpArg& arg) const {
  auto it = ops.find(op);
  if (it == ops.end()) return false;
  return it->second(c, arg);
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() const {
  std::vector<const ComponentType*> out;
  for (auto& [_, t] : byName_) out.push_back(t);
  return out;
}

int SendMessage(SceneObject& obj, std::string_view op, const OpArg& arg) {
  int taken = 0;
  // Snapshot: an operation may add components.
  std::vector<Component*> comps;
  for (auto& c : obj.components()) comps.push_back(c.get());
  for (Component* c : comps)
    if (c->Type().Call(*c, op, arg)) ++taken;
  return taken;
}

ComponentRegistry& Components() {
  static ComponentRegistry registry;
  return registry;
}

}  // namespace recess
