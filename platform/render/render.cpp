#include "platform/render/render.h"

namespace recess {

Camera* Camera::Current(World& world) {
  Camera* first = nullptr;
  for (Camera* c : world.FindComponents<Camera>()) {
    if (!c->enabled()) continue;
    if (c->gameObject().tag() == "MainCamera") return c;
    if (!first) first = c;
  }
  return first;
}

void RegisterRenderComponents() {
  Components().Register<Renderer>();
  Components().Register<Camera>();
}

}  // namespace recess
