// Feeds arbitrary bytes to the scene loader, as a template and as a scene. Beyond not
// crashing: a rejected file has a message and leaves no object behind, and an accepted one
// dumps to JSON that loads into a fresh world and dumps the same again.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_io/scene_io.h"

namespace recess {

enum class FuzzKind { A, B };
template <>
struct EnumNames<FuzzKind> {
  static constexpr std::array<std::string_view, 2> names{"A", "B"};
};

namespace {

// A record that is no component, visited through Fields. FuzzAll holds it singly and in a list, so
// a reference and a vector are also met one level down.
struct FuzzRecord {
  int n = 0;
  Vec3 at;
  Ref<SceneObject> link;
  void Fields(FieldVisitor& v) {
    Field(v, "n", n);
    Field(v, "at", at);
    Field(v, "link", link);
  }
};

// Has a field of each shape the round trip should cover: scalars, text, an enum, references to an
// object and to its own type, lists, a list of lists, and records. A new member has to be added to
// VisitFields as well, or no visitor sees it.
class FuzzAll : public ComponentOf<FuzzAll> {
 public:
  static constexpr std::string_view kTypeName = "FuzzAll";
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  Vec3 v;
  Color c;
  FuzzKind k = FuzzKind::A;
  Ref<SceneObject> obj;
  Ref<FuzzAll> same;
  std::vector<int> ints;
  std::vector<FuzzRecord> records;
  std::vector<std::vector<float>> grid;
  FuzzRecord one;
  void VisitFields(FieldVisitor& vis) override {
    Field(vis, "b", b);
    Field(vis, "i", i);
    Field(vis, "f", f);
    Field(vis, "s", s);
    Field(vis, "v", v);
    Field(vis, "c", c);
    Field(vis, "k", k);
    Field(vis, "obj", obj);
    Field(vis, "same", same);
    Field(vis, "ints", ints);
    Field(vis, "records", records);
    Field(vis, "grid", grid);
    Field(vis, "one", one);
  }
};

// The opposite case to FuzzAll, a component that adds no fields at all.
class FuzzEmpty : public ComponentOf<FuzzEmpty> {
 public:
  static constexpr std::string_view kTypeName = "FuzzEmpty";
};

// NewWorld loads this before the input, so both worlds of a round trip start with the same
// template.
constexpr const char* kFixedTemplate =
    R"({"template": "Fx", "root": {"name": "Fx", "components": [{"type": "FuzzAll"}], "children": [{"name": "c"}]}})";

// Traps instead of using assert, so the checks also run in builds with NDEBUG.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Needs three numbers in the array; Same checks the length before calling.
Quat Rotation(const SceneJson& a) {
  return Quat::Euler(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
}

// Equal, except that a rotation may come back as other Euler angles for the same turn (float
// noise, or yaw and roll trading places when looking straight up).
bool Same(const SceneJson& a, const SceneJson& b, bool rotation = false) {
  if (rotation && a.is_array() && b.is_array() && a.size() == 3 && b.size() == 3) {
    // Where forward and up land fixes the whole turn, so two directions are enough. Comparing
    // quaternion parts would not do, since q and -q are the same turn.
    Quat qa = Rotation(a), qb = Rotation(b);
    return Distance(qa * Vec3::Forward(), qb * Vec3::Forward()) < 1e-3f &&
           Distance(qa * Vec3::Up(), qb * Vec3::Up()) < 1e-3f;
  }
  // Equal numbers may differ in type, as an integer 1 and a float 1.0 do, so == decides here
  // instead of a plain false.
  if (a.type() != b.type() || a.size() != b.size()) return a == b;
  if (a.is_object()) {
    // The sizes are equal by now, so ib cannot run past its end. Members are compared in order,
    // and only the value directly under a "rotation" key gets the tolerant comparison.
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !Same(ia.value(), ib.value(), ia.key() == "rotation")) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t n = 0; n < a.size(); ++n)
      if (!Same(a[n], b[n])) return false;
    return true;
  }
  return a == b;
}

// Puts a new world in the slot and destroys the one it held, so references into the old world end
// here.
World& NewWorld(std::unique_ptr<World>& slot) {
  slot = std::make_unique<World>();
  slot->log().SetEcho(false);
  Check(static_cast<bool>(slot->Get<SceneLoader>().LoadTemplateText(kFixedTemplate, "Fx.json")));
  return *slot;
}

}  // namespace
}  // namespace recess

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace recess;
  // The fuzzer calls this function many times in one process; the static initialiser registers the
  // types once.
  static const bool registered = [] {
    Components().Register<FuzzAll>();
    Components().Register<FuzzEmpty>();
    return true;
  }();
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::unique_ptr<World> w1, w2;
  {
    World& w = NewWorld(w1);
    // Counted after the fixed template is in, so a refused input must bring the count back to
    // exactly this.
    size_t before = w.ObjectCount();
    SceneLoadResult r = w.Get<SceneLoader>().LoadTemplateText(text, "fuzz.json");
    if (!r) {
      Check(!r.error.empty() && w.ObjectCount() == before && w.Get<SceneLoader>().FindTemplate(r.name) == nullptr);
    } else {
      Check(r.roots.size() == 1 && r.roots[0]->IsTemplate());
      SceneJson first = DumpTemplate(r.name, *r.roots[0]);
      World& fresh = NewWorld(w2);
      SceneLoadResult again = fresh.Get<SceneLoader>().LoadTemplateText(first.dump(), "dumped.json");
      Check(static_cast<bool>(again));
      // Compares dump with dump, not with the input, which may be written differently and still
      // load to the same objects.
      Check(Same(DumpTemplate(again.name, *again.roots[0]), first));
      w.Instantiate(*r.roots[0]);
    }
  }
  {
    World& w = NewWorld(w1);
    size_t before = w.ObjectCount();
    SceneLoadResult r = w.Get<SceneLoader>().LoadSceneText(text, "fuzz.json");
    if (!r) {
      Check(!r.error.empty() && w.ObjectCount() == before);
    } else {
      SceneJson first = DumpScene(r.name, r.buildIndex, r.roots);
      World& fresh = NewWorld(w2);
      SceneLoadResult again = fresh.Get<SceneLoader>().LoadSceneText(first.dump(), "dumped.json");
      Check(static_cast<bool>(again));
      Check(Same(DumpScene(again.name, again.buildIndex, again.roots), first));
      // Runs after the dump is taken, since a frame may change the objects.
      w.Frame();
    }
  }
  return 0;
}
