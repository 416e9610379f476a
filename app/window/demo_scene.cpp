/*
 * Fills a World with a camera, four coloured shapes and a small canvas, all from code.
 * BuildDemoScene places the 3D objects through Shape, then hands over to BuildUi, which lays out
 * its widgets through Place. Afterwards the scene runs by itself: DemoWalker polls the keys on
 * each update, and the button's listener plays its sound when called.
 */
#include "app/window/demo_scene.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/packages/dialogue.h"
#include "platform/render/render.h"
#include "platform/ui/widgets.h"

namespace recess::window {

namespace {

// Walks its object with the arrow keys (or WASD), so the demo shows that input arrives;
// escape asks the game to quit.
class DemoWalker : public ComponentOf<DemoWalker> {
 public:
  static constexpr std::string_view kTypeName = "DemoWalker";
  float speed = 3;

  void Update() override {
    const Input& in = world().Get<Input>();
    if (in.GetKeyDown("escape")) world().RequestQuit();
    float x = in.KeyAxis("left", "right") + in.KeyAxis("a", "d");
    float z = in.KeyAxis("down", "up") + in.KeyAxis("s", "w");
    Vec3 step = Vec3{x, 0, z} * (speed * world().time().deltaTime());
    // With no key held, or opposite ones cancelling out, the step is zero and the object is left
    // alone.
    if (step.SqrLength() > 0) gameObject().Translate(step);
  }
};

SceneObject& Shape(World& world, const char* name, MeshShape shape, Vec3 position, Vec3 size, Color color) {
  SceneObject& o = world.CreateObject(name);
  o.SetPosition(position);
  auto* r = o.AddComponent<Renderer>();
  r->shape = shape;
  r->size = size;
  r->color = color;
  return o;
}

RectTransform* Place(SceneObject& o, Vec3 anchor, Vec3 position, Vec3 size) {
  auto* rt = o.AddComponent<RectTransform>();
  // One point serves as both anchors and pivot, so an offset runs from a parent's corner or edge
  // to the same spot on the widget: {1, 0, 0} with {-40, 280, 0} puts the button's bottom right
  // corner 40 left of and 280 above the canvas's.
  rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

void BuildUi(World& world) {
  SceneObject& canvas = world.CreateObject("Demo Canvas");
  canvas.AddComponent<Canvas>();

  SceneObject& title = world.CreateObject("Title", &canvas);
  Place(title, {0, 1, 0}, {40, -30, 0}, {900, 80, 0});
  auto* t = title.AddComponent<Text>();
  t->text = "recess demo: arrows move the capsule";
  t->color = Color::White();
  t->fontSize = 32;

  SceneObject& bar = world.CreateObject("Energy Bar", &canvas);
  Place(bar, {0.5f, 1, 0}, {0, -110, 0}, {500, 40, 0});
  auto* img = bar.AddComponent<Image>();
  img->type = ImageType::Filled;
  img->color = {0.95f, 0.6f, 0.1f, 1};
  img->SetFillAmount(0.6f);

  SceneObject& slider = world.CreateObject("Volume", &canvas);
  Place(slider, {1, 1, 0}, {-40, -40, 0}, {400, 40, 0});
  auto* s = slider.AddComponent<Slider>();
  s->SetValueWithoutNotify(0.5f);

  SceneObject& button = world.CreateObject("Ring Button", &canvas);
  Place(button, {1, 0, 0}, {-40, 280, 0}, {300, 90, 0});
  auto* b = button.AddComponent<Button>();
  SceneObject& label = world.CreateObject("Text", &button);
  auto* labelText = label.AddComponent<Text>();
  labelText->text = "Ring the bell";
  labelText->fontSize = 32;
  // The listener runs after this function has returned, so it keeps the World's address; the World
  // must outlive it.
  World* w = &world;
  b->AddListener([w] { w->Get<AudioSystem>().Play("bell", 0.8f, false, "Ring Button"); });

  SceneObject& talk = world.CreateObject("Welcome Talk");
  auto* c = talk.AddComponent<Conversation>();
  c->lines = {{"Coach", "Welcome to recess. Click this box to go on."}, {"Coach", "Off you go!"}};
}

}  // namespace

void BuildDemoScene(World& world) {
  SceneObject& camera = world.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.SetPosition({0, 3, -8});
  // Aims from the camera's position at a point 0.5 above the origin, inside the red box. The
  // position is written out again here, so change both together.
  camera.SetRotation(Quat::LookRotation(Vec3{0, 0.5f, 0} - Vec3{0, 3, -8}));
  auto* cam = camera.AddComponent<Camera>();
  cam->background = {0.55f, 0.75f, 0.95f, 1};

  Shape(world, "Ground", MeshShape::Plane, {0, 0, 0}, {30, 0, 30}, {0.35f, 0.65f, 0.3f, 1});
  // Each solid's y is half its height, so it stands on the ground: 0.75 for 1.5.
  Shape(world, "Red Box", MeshShape::Box, {0, 0.75f, 0}, {1.5f, 1.5f, 1.5f}, {0.9f, 0.1f, 0.1f, 1});
  Shape(world, "Blue Ball", MeshShape::Sphere, {3, 0.75f, 1.5f}, {1.5f, 1.5f, 1.5f}, {0.15f, 0.3f, 0.9f, 1});
  SceneObject& player = Shape(world, "Player", MeshShape::Capsule, {-3, 1, 0}, {1, 2, 1}, {0.95f, 0.85f, 0.2f, 1});
  // The tag makes SceneDrawer draw a walking figure with a blue ring instead of the bare capsule.
  player.SetTag("Player");
  player.AddComponent<DemoWalker>();

  BuildUi(world);
}

}  // namespace recess::window
