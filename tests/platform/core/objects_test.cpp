/*
 * Checks how a world finds, copies, places and removes its objects, along with the random numbers,
 * class-wide values, subsystems and events that go with it. Tests that need a world build their
 * own and compare what its lookups return with the exact objects they made, often in creation
 * order. Destroying takes effect when a frame runs, so a test calls Destroy and then Frame before
 * it expects an object to be gone. Linker carries references through copies by way of VisitFields,
 * the Animal family serves lookups by type, and Creator makes Late appear in the middle of a
 * frame.
 */
#include <gtest/gtest.h>

#include "tests/support/param_name.h"
#include "platform/storage/stores.h"
#include "probe.h"

namespace recess::test {
namespace {

// Holds a reference to an object, one to a component, a list of references and a plain value, so a
// single copy shows how each of them is carried over.
class Linker : public ComponentOf<Linker> {
 public:
  static constexpr std::string_view kTypeName = "Linker";
  Ref<SceneObject> target;
  Ref<Linker> peer;
  std::vector<Ref<SceneObject>> list;
  int value = 0;
  std::string runtimeOnly;  // not a declared field: not copied
  // What is named here is what a copy receives, and references are pointed at the copied objects
  // on the way. A member left out starts at its default in the copy.
  void VisitFields(FieldVisitor& v) override {
    Field(v, "target", target);
    Field(v, "peer", peer);
    Field(v, "list", list);
    Field(v, "value", value);
  }
};

// A small family of types: lookups by a base type find every kind derived from it.
class Animal : public ComponentOf<Animal> {
 public:
  static constexpr std::string_view kTypeName = "Animal";
};
// Answers Type() with the derived type. Used twice in a chain, it makes a Puppy a Dog and an
// Animal as well, each with its own type.
template <class Derived, class Base>
class KindOf : public Base {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
};
class Dog : public KindOf<Dog, Animal> {
 public:
  static constexpr std::string_view kTypeName = "Dog";
};
class Puppy : public KindOf<Puppy, Dog> {
 public:
  static constexpr std::string_view kTypeName = "Puppy";
};
class Stone : public ComponentOf<Stone> {
 public:
  static constexpr std::string_view kTypeName = "Stone";
};

// Components go on "a" in the order Stone, Puppy, Animal. The order matters: a lookup for Animal
// must give the Puppy, being the first that qualifies, not the exact match after it.
TEST(Lookup, ByTypeFindsTheTypeAndItsKindsAndNothingElse) {
  World w;
  auto& a = w.CreateObject("a");
  Stone* stone = a.AddComponent<Stone>();
  Puppy* puppy = a.AddComponent<Puppy>();
  Animal* animal = a.AddComponent<Animal>();
  auto& b = w.CreateObject("b", &a);
  Dog* dog = b.AddComponent<Dog>();
  // Asked twice, in both orders of first use, the answers hold.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a.GetComponent<Animal>(), puppy) << "the first component that is an Animal";
    EXPECT_EQ(a.GetComponent<Dog>(), puppy);
    EXPECT_EQ(a.GetComponent<Puppy>(), puppy);
    EXPECT_EQ(a.GetComponent<Stone>(), stone);
    EXPECT_EQ(b.GetComponent<Puppy>(), nullptr) << "a base is not its kind";
    EXPECT_EQ(b.GetComponent<Stone>(), nullptr);
    EXPECT_EQ(a.GetComponents<Animal>(), (std::vector<Animal*>{puppy, animal}));
    // The search includes the object it starts from: the Puppy is on "a" itself and the Dog on its
    // child.
    EXPECT_EQ(a.GetComponentsInChildren<Dog>(), (std::vector<Dog*>{puppy, dog}));
    EXPECT_EQ(w.FindComponents<Animal>(), (std::vector<Animal*>{puppy, animal, dog}));
    // All four components derive from Component, the Stone included, so asking for the base counts
    // every one.
    EXPECT_EQ(w.FindComponents<Component>().size(), 4u);
    EXPECT_EQ(b.GetComponentInParent<Stone>(), stone);
    // The cast to Component hides the static type, so As has to decide by the type the object
    // reports at run time.
    EXPECT_EQ(static_cast<Component*>(stone)->As<Animal>(), nullptr);
    EXPECT_EQ(static_cast<Component*>(dog)->As<Animal>(), dog);
  }
}

TEST(Find, ByNameAndTagOnlyActiveInCreationOrder) {
  World w;
  auto& a = w.CreateObject("enemy");
  auto& b = w.CreateObject("enemy");
  a.SetTag("Enemy");
  b.SetTag("Enemy");
  auto& c = w.CreateObject("other");
  c.SetTag("Enemy");
  EXPECT_EQ(w.Find("enemy"), &a);
  EXPECT_EQ(w.FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&a, &b, &c}));

  // Hiding the first "enemy" must let the second one answer for the name, and hidden objects drop
  // out of tag lists too.
  a.SetActive(false);
  EXPECT_EQ(w.Find("enemy"), &b);
  EXPECT_EQ(w.FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&b, &c}));

  // Renaming and retagging must also remove the old entry: "c" leaves "Enemy" here, and "enemy"
  // then finds nothing because "a" is still hidden.
  c.SetTag("Player");
  b.SetName("renamed");
  EXPECT_EQ(w.Find("enemy"), nullptr);
  EXPECT_EQ(w.Find("renamed"), &b);
  EXPECT_EQ(w.FindWithTag("Player"), &c);

  w.Destroy(&b);
  w.Frame();
  // Nothing is left under the tag: "a" is hidden, "b" is destroyed and "c" now has another one.
  EXPECT_TRUE(w.FindAllWithTag("Enemy").empty());
  EXPECT_EQ(w.Find("renamed"), nullptr);

  auto& t = w.CreateTemplate("enemy");
  t.SetTag("Enemy");
  a.SetActive(true);
  EXPECT_EQ(w.FindAllWithTag("Enemy"), (std::vector<SceneObject*>{&a})) << "templates are never found";
}

// Names and tags that come and go: more of them than the lookups keep empty, renamed and
// retagged objects among them, and the survivors still found by what they are called now.
TEST(Find, NamesAndTagsThatComeAndGoInThousands) {
  World w;
  auto& kept = w.CreateObject("kept");
  kept.SetTag("Keeper");
  std::vector<SceneObject*> made;
  for (int i = 0; i < 6000; ++i) {
    auto& o = w.CreateObject("n" + std::to_string(i));
    // With 6000 objects and 5000 tags, "t0" to "t999" are each used twice. "t42" is on objects 42
    // and 5042, so both must go before the tag is empty.
    o.SetTag("t" + std::to_string(i % 5000));
    made.push_back(&o);
  }
  // Object 10 is destroyed under its new name, so that name must be cleared as well. Object 11 is
  // the one survivor, found by its old name and its new tag.
  made[10]->SetName("renamed");
  made[11]->SetTag("Keeper");
  for (size_t i = 0; i < made.size(); ++i)
    if (i != 11) w.Destroy(made[i]);
  w.Frame();
  EXPECT_EQ(w.Find("n42"), nullptr);
  EXPECT_EQ(w.Find("renamed"), nullptr);
  EXPECT_EQ(w.Find("n11"), made[11]);
  EXPECT_EQ(w.FindAllWithTag("Keeper"), (std::vector<SceneObject*>{&kept, made[11]}));
  EXPECT_TRUE(w.FindAllWithTag("t42").empty());
  // A name and tag whose objects have all gone must work again for a new object.
  auto& again = w.CreateObject("n42");
  again.SetTag("t42");
  EXPECT_EQ(w.Find("n42"), &again);
  EXPECT_EQ(w.FindWithTag("t42"), &again);
  // Creation order decides, not the order of naming: "kept" was made before object 11, so it still
  // answers, and object 11 takes over only once "kept" is destroyed.
  made[11]->SetName("kept");
  EXPECT_EQ(w.Find("kept"), &kept) << "the first made of that name";
  w.Destroy(&kept);
  w.Frame();
  EXPECT_EQ(w.Find("kept"), made[11]);
  EXPECT_EQ(w.FindAllWithTag("Keeper"), (std::vector<SceneObject*>{made[11]}));

  // Three of one name going from the front and then the back: the one left is still found.
  auto& a = w.CreateObject("triple");
  auto& b = w.CreateObject("triple");
  auto& c = w.CreateObject("triple");
  w.Destroy(&a);
  w.Frame();
  w.Destroy(&c);
  w.Frame();
  EXPECT_EQ(w.Find("triple"), &b);
  // Renaming the last holder must leave the old name empty, even after others of that name were
  // removed around it.
  b.SetName("single");
  EXPECT_EQ(w.Find("triple"), nullptr);
  EXPECT_EQ(w.Find("single"), &b);
}

TEST(Find, RootsListsTopLevelObjectsInCreationOrder) {
  World w;
  auto& a = w.CreateObject("a");
  w.CreateObject("child", &a);
  w.CreateTemplate("tpl");
  auto& b = w.CreateObject("b");
  b.SetActive(false);
  EXPECT_EQ(w.Roots(), (std::vector<SceneObject*>{&a, &b})) << "inactive roots count, templates and children do not";
  w.Destroy(&a);
  w.Frame();
  EXPECT_EQ(w.Roots(), (std::vector<SceneObject*>{&b}));
}

TEST(Find, ChildInactiveWhenParentHidden) {
  World w;
  auto& p = w.CreateObject("p");
  auto& c = w.CreateObject("c", &p);
  c.SetTag("T");
  // Only the parent is switched off. The child's own switch stays on, so the world's lookups have
  // to take the parents into account.
  p.SetActive(false);
  EXPECT_EQ(w.Find("c"), nullptr);
  EXPECT_TRUE(w.FindAllWithTag("T").empty());
  EXPECT_EQ(p.Find("c"), &c) << "a path lookup under an object sees inactive children";
}

// Builds a template three levels deep with references inside and outside it, then checks that a
// copy points at its own parts where the template pointed at its own.
TEST(Template, DeepCopyRemapsInternalReferences) {
  Journal j;
  World w;
  auto& outside = w.CreateObject("outside");
  auto& tpl = w.CreateTemplate("Enemy");
  auto& body = w.CreateTemplate("Body", &tpl);
  auto& hand = w.CreateTemplate("Hand", &body);
  // Off in the template, so the copy's hand must be off too, although the rest of the copy is
  // active.
  hand.SetActive(false);
  tpl.SetLocalPosition({1, 2, 3});
  auto* root = tpl.AddComponent<Linker>();
  auto* inner = body.AddComponent<Linker>();
  root->target = Ref<SceneObject>(&hand);
  root->peer = Ref<Linker>(inner);
  // One entry inside the tree and one outside: the first must change to the copied body, the
  // second must stay as it is.
  root->list = {Ref<SceneObject>(&body), Ref<SceneObject>(&outside)};
  root->value = 7;
  root->runtimeOnly = "x";
  inner->target = Ref<SceneObject>(&outside);
  auto* probe = body.AddComponent<Probe>();
  probe->journal = &j;
  EXPECT_TRUE(j.lines.empty()) << "templates never wake";

  // The position given here takes the place of the template's own {1, 2, 3}.
  auto& copy = w.Instantiate(tpl, {5, 0, 0}, Quat::Identity());
  EXPECT_FALSE(copy.IsTemplate());
  EXPECT_EQ(copy.position(), (Vec3{5, 0, 0}));
  auto* croot = copy.GetComponent<Linker>();
  SceneObject* cbody = copy.Find("Body");
  SceneObject* chand = copy.Find("Body/Hand");
  ASSERT_TRUE(croot && cbody && chand);
  EXPECT_EQ(croot->target.get(), chand);
  EXPECT_EQ(croot->peer.get(), cbody->GetComponent<Linker>());
  EXPECT_EQ(croot->list[0].get(), cbody);
  EXPECT_EQ(croot->list[1].get(), &outside) << "references outside the copied tree are kept";
  EXPECT_EQ(cbody->GetComponent<Linker>()->target.get(), &outside);
  EXPECT_EQ(croot->value, 7);
  EXPECT_TRUE(croot->runtimeOnly.empty());
  EXPECT_FALSE(chand->activeSelf());
  // The probe's journal pointer is runtime state, so the copy's probe stays silent; the copy
  // still woke inside the create call:
  EXPECT_TRUE(cbody->GetComponent<Probe>() != nullptr);
  EXPECT_TRUE(copy.activeInHierarchy());

  // Copies are independent of each other.
  auto& second = w.Instantiate(tpl);
  // Were references remapped to an earlier copy, or shared between copies, both would name the
  // same hand.
  EXPECT_NE(second.GetComponent<Linker>()->target.get(), chand);
}

// A blueprint is kept and built long after it was recorded: several trees at once, each build
// with its own copies, and a reference outside the trees empty once its object is gone.
TEST(Template, BlueprintBuildsItsTreesAgainAndForgetsObjectsThatWent) {
  World w;
  auto& outside = w.CreateObject("outside");
  auto& a = w.CreateObject("a");
  auto& b = w.CreateObject("b");
  w.CreateObject("b child", &b);
  auto* la = a.AddComponent<Linker>();
  auto* lb = b.AddComponent<Linker>();
  // The two trees refer to each other: "a" names a component on "b", and the list on "b" names
  // "a". Whichever is built first, one reference points at a copy that comes later.
  la->peer = Ref<Linker>(lb);
  la->target = Ref<SceneObject>(&outside);
  lb->list = {Ref<SceneObject>(&a), Ref<SceneObject>(b.GetChild(0))};
  const SceneObject* roots[] = {&a, &b};
  const Blueprint bp = w.Record(roots);
  // Three objects: "a", "b" and the child of "b", which is recorded with its parent though only
  // the two roots were passed.
  EXPECT_EQ(bp.objectCount(), 3u);
  EXPECT_EQ(bp.rootCount(), 2u);

  std::vector<SceneObject*> first = w.Build(bp);
  ASSERT_EQ(first.size(), 2u);
  auto* fa = first[0]->GetComponent<Linker>();
  auto* fb = first[1]->GetComponent<Linker>();
  EXPECT_EQ(fa->peer.get(), fb) << "a reference to another recorded tree points at its copy";
  EXPECT_EQ(fb->list[0].get(), first[0]);
  EXPECT_EQ(fb->list[1].get(), first[1]->GetChild(0));
  EXPECT_EQ(fa->target.get(), &outside);

  // Destroyed between two builds of the same blueprint, so the second build must notice that the
  // recorded reference no longer leads anywhere.
  w.Destroy(&outside);
  w.Frame();
  std::vector<SceneObject*> second = w.Build(bp);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0]->GetComponent<Linker>()->peer.get(), second[1]->GetComponent<Linker>()) << "its own copies";
  EXPECT_EQ(second[0]->GetComponent<Linker>()->target.get(), nullptr) << "the outside object is gone";
  EXPECT_EQ(fa->peer.get(), fb) << "the first copies are untouched";
}

TEST(Transform, HierarchyComposesPositionRotationScale) {
  World w;
  auto& p = w.CreateObject("p");
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 2, 2});
  auto& c = w.CreateObject("c", &p);
  c.SetLocalPosition({0, 0, 1});
  Vec3 wp = c.position();
  // 10 from the parent plus the local 1 scaled by 2 gives 12.
  EXPECT_NEAR(wp.x, 12, 1e-4);  // +z turned 90 degrees about y is +x, scaled by 2
  EXPECT_NEAR(wp.z, 0, 1e-4);
  // Sets a world position under a moved, turned and scaled parent, so the local one has to be
  // worked back: (0 - 10) / 2 puts the child at -5 on its local z. Its rotation must not change.
  c.SetPosition({0, 0, 0});
  EXPECT_NEAR(c.position().x, 0, 1e-4);
  Vec3 e = c.eulerAngles();
  EXPECT_NEAR(e.y, 90, 1e-3);

  // Reparenting keeps the world placement.
  c.SetParent(nullptr);
  EXPECT_NEAR(c.position().x, 0, 1e-4);
  EXPECT_NEAR(c.eulerAngles().y, 90, 1e-3);
}

struct EulerCase {
  Vec3 in;
};
// Found by the test library when it prints a parameter, so a failing case shows its three angles
// instead of raw bytes.
void PrintTo(const EulerCase& c, std::ostream* os) { *os << c.in.x << ", " << c.in.y << ", " << c.in.z; }
class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};
TEST_P(EulerRoundTrip, EulerToQuaternionAndBack) {
  Vec3 in = GetParam().in;
  Quat q = Quat::Euler(in);
  // Goes back to a quaternion before comparing, because different angles can describe one
  // rotation: 270 and -90 degrees about y are the same turn.
  Quat back = Quat::Euler(q.EulerAngles());
  EXPECT_LT(Angle(q, back), 0.1f);
}
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{30, 45, 60}}, EulerCase{{-10, 270, 5}},
                                         EulerCase{{89, 10, 0}}, EulerCase{{0, 180, 0}}, EulerCase{{45, 0, 90}},
                                         // Close to straight up the roll must survive.
                                         EulerCase{{89.5f, 0, 30}}, EulerCase{{-89.7f, 20, 40}}),
                         [](const auto& info) {
                           // Test names may not hold signs or decimal points, so each angle goes
                           // through NumberName before it becomes part of the name.
                           const Vec3& v = info.param.in;
                           return "x" + test_names::NumberName(v.x) + "_y" + test_names::NumberName(v.y) + "_z" +
                                  test_names::NumberName(v.z);
                         });

TEST(Random, ReproducibleAndWithinBounds) {
  Random a(42), b(42), c(43);
  std::vector<int> sa, sb, sc;
  for (int i = 0; i < 50; ++i) {
    sa.push_back(a.Range(0, 1000));
    sb.push_back(b.Range(0, 1000));
    sc.push_back(c.Range(0, 1000));
  }
  EXPECT_EQ(sa, sb);
  EXPECT_NE(sa, sc);

  Random r(7);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    // Whole-number ranges leave out the upper bound: 100 values, 159 to 258. Over 20000 draws each
    // comes up about 200 times, so both ends should be seen.
    int v = r.Range(159, 259);
    ASSERT_GE(v, 159);
    ASSERT_LT(v, 259);
    sawLow |= v == 159;
    sawHigh |= v == 258;
    float f = r.Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    // The upper end is allowed here, unlike in the whole-number range.
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives its lower bound instead of failing, for whole numbers and for floats.
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(2.5f, 2.5f), 2.5f);
}

struct Counter {
  static inline ClassWide<int> homework{0};
  static inline ClassWide<Ref<SceneObject>> ins{};
};

TEST(ClassWideState, ResetByEveryNewWorld) {
  {
    // The inner scope ends this world before the next is made. The reference set here names one of
    // its objects, so it must be empty afterwards and not still point at the old world.
    World w;
    Counter::homework = 3;
    Counter::ins = Ref<SceneObject>(&w.CreateObject("x"));
    EXPECT_EQ(Counter::homework.get(), 3);
  }
  World w2;
  EXPECT_EQ(Counter::homework.get(), 0);
  EXPECT_FALSE(Counter::ins.get());
}

// Counts the frame starts it receives, which shows the frame from which it takes part.
struct Late : Subsystem {
  explicit Late(World&) {}
  int starts = 0;
  void FrameStart() override { ++starts; }
};
struct Creator : Subsystem {
  explicit Creator(World& w) : world(w) {}
  World& world;
  // The first call makes both subsystems while the world is going through its list; later calls
  // find them already made.
  void FrameStart() override {
    // Creating several forces the subsystem list to grow while it is being walked.
    world.Get<Late>();
    world.Get<Stores>();
  }
  void FrameEnd() override { world.Get<Late>(); }
};

TEST(Subsystems, OneCreatedDuringAFrameJoinsFromTheNextFrame) {
  World w;
  w.Get<Creator>();
  w.Frame();
  // Late was made during this frame's start and must not be called in it. The second frame brings
  // the count to 1, which also shows that Get returns the same one and not a new one.
  EXPECT_EQ(w.Get<Late>().starts, 0);
  w.Frame();
  EXPECT_EQ(w.Get<Late>().starts, 1);
}

TEST(Events, LogLinesQuitAndUrlsAreEmitted) {
  World w;
  std::vector<std::string> seen;
  // Writes each event as its kind, a colon and its text, so order, kind and content are checked in
  // one comparison.
  w.AddEventListener([&](const EngineEvent& e) { seen.push_back(std::string(ToString(e.kind)) + ":" + e.text); });
  w.log().Write("hello");
  w.OpenURL("https://example.invalid/x");
  w.RequestQuit();
  // Asking to quit twice must give one event: the expected list ends with a single "quit:", whose
  // text is empty.
  w.RequestQuit();
  EXPECT_EQ(seen, (std::vector<std::string>{"log:hello", "open_url:https://example.invalid/x", "quit:"}));
  EXPECT_TRUE(w.log().Contains("hello"));
}

}  // namespace
}  // namespace recess::test
