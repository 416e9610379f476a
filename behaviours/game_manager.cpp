/*
 * Turns each frame's input into stepping through, placing or removing objects. Keys call Step and
 * Place directly, while a click is first projected into the world and routed by the name of the
 * object it hits. Both paths share index_fx, which Step moves and Label and Place read after a
 * range check, since the authored value may name no effect.
 */
#include "behaviours/game_manager.h"

#include <cstdint>

#include "platform/input/input.h"
#include "platform/ui/layout.h"

namespace recess {

// Shows the index from one: 2 gives "[3] " plus the name. A bad index or dead reference leaves the
// name blank. Widening to 64 bits keeps the +1 from overflowing.
std::string GameManager::Label() const {
  std::string name;
  if (index_fx >= 0 && static_cast<size_t>(index_fx) < fx_prefabs.size())
    if (SceneObject* fx = fx_prefabs[static_cast<size_t>(index_fx)].get()) name = fx->name();
  return "[" + std::to_string(int64_t{index_fx} + 1) + "] " + name;
}

bool GameManager::HasEffects() {
  if (!fx_prefabs.empty()) return true;
  noEffects_.Write(world().log(), "GameManager: " + gameObject().path() + ": fx_prefabs is empty, nothing to browse");
  return false;
}

void GameManager::SetLabel() {
  if (TextMesh* t = text_fx_name.get()) t->SetText(Label());
}

void GameManager::Start() {
  // Called only for its log message; the result is not needed here.
  HasEffects();
  SetLabel();
}

void GameManager::Update() {
  Input& in = world().Get<Input>();
  if (in.pointerDown()) Click();
  if (in.GetKeyDown("z") || in.GetKeyDown("left")) Step(world().Find("UI-arrow-left"), -1);
  if (in.GetKeyDown("x") || in.GetKeyDown("right")) Step(world().Find("UI-arrow-right"), +1);
  if (in.GetKeyDown("space")) Place(Vec3::Zero());
}

void GameManager::Click() {
  Camera* cam = Camera::Current(world());
  if (!cam) {
    noCamera_.Write(world().log(), "GameManager: " + gameObject().path() + ": no camera to click through");
    return;
  }
  // Pointer positions are in UI units; the camera wants pixels.
  const Input& in = world().Get<Input>();
  int w = in.screenWidth(), h = in.screenHeight();
  Vec3 pixels = in.pointerPosition() * CanvasScale(kUiReference, float(w), float(h));
  ray = cam->ScreenPointToRay(pixels, w, h);
  // Only the ray origin's x and y matter: the probe is a point on the flat plane, not a cast along
  // the ray.
  ray_cast_hit = Physics2D::Of(world()).OverlapPoint({ray.origin.x, ray.origin.y, 0});
  if (!ray_cast_hit) return;
  SceneObject& hit = ray_cast_hit.collider->gameObject();
  const std::string& name = hit.name();
  if (name == "BG") Place({ray.origin.x, ray.origin.y, 0});
  else if (name == "UI-arrow-right") Step(&hit, +1);
  else if (name == "UI-arrow-left") Step(&hit, -1);
  else if (name == "Instructions") world().Destroy(&hit);
}

// Only the sign of `delta` counts. With three effects, index 2 stepped by +1 wraps to 0, and a
// stray 7 stepped by -1 becomes 2. "Go" is sent even when the list is empty.
void GameManager::Step(SceneObject* arrow, int delta) {
  if (arrow) SendMessage(*arrow, "Go");
  if (!HasEffects()) return;
  int n = static_cast<int>(fx_prefabs.size());
  // index_fx is authored: one that names no effect starts again at the first or the last.
  if (index_fx < 0 || index_fx >= n) index_fx = delta > 0 ? 0 : n - 1;
  else if (delta > 0) index_fx = index_fx + 1 >= n ? 0 : index_fx + 1;
  else index_fx = index_fx - 1 < 0 ? n - 1 : index_fx - 1;
  SetLabel();
}

void GameManager::Place(Vec3 at) {
  if (!HasEffects()) return;
  // Space or a click can arrive before any Step has corrected the index.
  bool inRange = index_fx >= 0 && static_cast<size_t>(index_fx) < fx_prefabs.size();
  SceneObject* fx = inRange ? fx_prefabs[static_cast<size_t>(index_fx)].get() : nullptr;
  if (!fx) {
    noTemplate_.Write(world().log(), "GameManager: " + gameObject().path() + ": effect " + std::to_string(int64_t{index_fx} + 1) + " is missing");
    return;
  }
  world().Instantiate(*fx, at, Quat::Identity());
}

}  // namespace recess
