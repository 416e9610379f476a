/*
 * Pins down the order in which a World wakes, enables, starts, updates, disables and destroys
 * components, and the moment at which each happens. Most tests attach probes that write their
 * callbacks to a Journal under a short name, then compare its lines after each step. Outside a
 * batch, creating or switching an object calls back at once; inside one, the callbacks wait for
 * EndBatch. Start waits for the next frame, and destruction for the end of a frame. Two small
 * components make changes from inside their own callbacks, to test the world while it is still
 * walking its objects.
 */
#include <gtest/gtest.h>

#include "probe.h"

namespace recess::test {
namespace {

using Lines = std::vector<std::string>;

TEST(Lifecycle, CreationEnableStartThenFrames) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  auto& o = w.CreateObject("a");
  AddProbe(w, o, j, "a");
  EXPECT_EQ(j.lines, (Lines{"a:awake", "a:enable"})) << "Awake and OnEnable run inside the create call";
  w.Frame();
  EXPECT_EQ(j.lines, (Lines{"a:awake", "a:enable", "a:start", "a:update", "a:late"}));
  w.Frame();
  EXPECT_EQ(j.Count("a:start"), 1u);
  EXPECT_EQ(j.Count("a:update"), 2u);
}

TEST(Lifecycle, InactiveObjectWakesWhenFirstShown) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  w.BeginBatch();
  auto& o = w.CreateObject("a");
  // Switched off before the probe is added, so the probe is at no moment on an active object.
  o.SetActive(false);
  AddProbe(w, o, j, "a");
  w.EndBatch();
  w.RunFrames(3);
  EXPECT_TRUE(j.lines.empty()) << "nothing runs on an object that was never active";
  o.SetActive(true);
  // Showing the object wakes it inside the call; Start still waits for the frame below.
  EXPECT_EQ(j.lines, (Lines{"a:awake", "a:enable"}));
  w.Frame();
  EXPECT_TRUE(j.Has("a:start"));
}

TEST(Lifecycle, DisabledComponentWakesButDoesNotStart) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  auto& o = w.CreateObject("a");
  // The batch delays waking until the probe is disabled. Without it, AddProbe would wake and
  // enable the probe at once, and the journal would also hold an enable line.
  w.BeginBatch();
  auto* p = AddProbe(w, o, j, "a");
  p->SetEnabled(false);
  w.EndBatch();
  w.RunFrames(2);
  EXPECT_EQ(j.lines, (Lines{"a:awake"})) << "Awake runs even for a disabled component";
  p->SetEnabled(true);
  EXPECT_EQ(j.lines.back(), "a:enable");
  w.Frame();
  EXPECT_EQ(j.Count("a:start"), 1u);
  // Start and the first update share the frame after enabling; the two frames spent disabled added
  // no updates.
  EXPECT_EQ(p->updates, 1);
}

TEST(Lifecycle, DisableAndEnableFollowParents) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  auto& parent = w.CreateObject("parent");
  auto& child = w.CreateObject("child", &parent);
  auto& grandchild = w.CreateObject("grandchild", &child);
  AddProbe(w, child, j, "c");
  AddProbe(w, grandchild, j, "g");
  // Lets both probes start now, before the journal is cleared, so that the start count of 0 at the
  // end proves Start is not repeated.
  w.Frame();
  j.lines.clear();

  parent.SetActive(false);
  EXPECT_EQ(j.lines, (Lines{"c:disable", "g:disable"})) << "parent first";
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());
  j.lines.clear();
  w.Frame();
  EXPECT_TRUE(j.lines.empty()) << "no updates while a parent is hidden";

  // Hiding the child while the parent is hidden changes nothing now, and keeps it hidden later.
  child.SetActive(false);
  // The child's own flag is now off, so showing the parent reaches neither the child nor the
  // grandchild below it.
  parent.SetActive(true);
  EXPECT_TRUE(j.lines.empty());
  child.SetActive(true);
  // Only enable lines appear: both probes woke when they were added, and Awake does not run again.
  EXPECT_EQ(j.lines, (Lines{"c:enable", "g:enable"}));
  j.lines.clear();
  w.Frame();
  EXPECT_EQ(j.Count("c:start"), 0u) << "Start runs once in a lifetime";
  EXPECT_EQ(j.Count("c:update"), 1u);
}

TEST(Lifecycle, BatchedCreationWakesEverythingBeforeAnyStart) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  w.BeginBatch();
  for (const char* n : {"a", "b", "c"}) AddProbe(w, w.CreateObject(n), j, n);
  EXPECT_TRUE(j.lines.empty());
  w.EndBatch();
  w.Frame();
  // Compares the latest wake with the earliest start, which leaves the order among a, b and c
  // open.
  long lastAwake = std::max({j.IndexOf("a:awake"), j.IndexOf("b:awake"), j.IndexOf("c:awake")});
  long firstStart = std::min({j.IndexOf("a:start"), j.IndexOf("b:start"), j.IndexOf("c:start")});
  EXPECT_LT(lastAwake, firstStart);
}

// Live objects switched off inside a batch are told when the batch ends, whatever else the
// batch made beside them, under them or under their parent.
TEST(Lifecycle, ObjectsSwitchedOffInABatchAreDisabledAtItsEnd) {
  // What else the batch creates, and whether that comes before or after the child is switched off.
  enum class Beside { Nothing, ANewTree, ANewSiblingFirst, ANewChildOfTheParentAfter };
  struct Case {
    const char* name;
    Beside beside;
  };
  const Case cases[] = {
      {"alone", Beside::Nothing},
      {"with a new tree elsewhere made first", Beside::ANewTree},
      {"with a new sibling made first", Beside::ANewSiblingFirst},
      {"with a new child of its parent made after", Beside::ANewChildOfTheParentAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Journal j;
    World w;
    SceneObject& parent = w.CreateObject("parent");
    AddProbe(w, parent, j, "parent");
    SceneObject& child = w.CreateObject("child", &parent);
    AddProbe(w, child, j, "child");
    // Drops the lines from creation, so that the checks below see only what the batch caused.
    j.lines.clear();
    w.BeginBatch();
    // The probe goes on a leaf below the new object, so the end of the batch has new objects on
    // two levels to deal with beside the child.
    auto make = [&](const char* name, SceneObject* under) {
      SceneObject& o = w.CreateObject(name, under);
      AddProbe(w, w.CreateObject(std::string(name) + " leaf", &o), j, name);
    };
    if (c.beside == Beside::ANewTree) make("tree", nullptr);
    if (c.beside == Beside::ANewSiblingFirst) make("sibling", &parent);
    child.SetActive(false);
    if (c.beside == Beside::ANewChildOfTheParentAfter) make("later", &parent);
    EXPECT_FALSE(j.Has("child:disable")) << "not inside the batch";
    w.EndBatch();
    EXPECT_EQ(j.Count("child:disable"), 1u);
    EXPECT_FALSE(j.Has("parent:disable"));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(parent.activeInHierarchy());
  }
}

// Adds a probe from inside its first Update, so that a component appears while the world is
// already running that frame's updates.
class Spawner : public ComponentOf<Spawner> {
 public:
  static constexpr std::string_view kTypeName = "Spawner";
  Journal* journal = nullptr;
  void Update() override {
    if (spawned) return;
    spawned = true;
    AddProbe(world(), world().CreateObject("late"), *journal, "late");
  }
  bool spawned = false;
};

TEST(Lifecycle, ComponentCreatedDuringUpdateStartsNextFrame) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  auto* s = w.CreateObject("spawner").AddComponent<Spawner>();
  s->journal = &j;
  w.Frame();
  EXPECT_EQ(j.lines, (Lines{"late:awake", "late:enable"}))
      << "a component added mid-frame gets no per-frame callbacks before its Start";
  w.Frame();
  // The first update follows Start directly, in the same frame: awake and enable hold places 0 and
  // 1, start 2 and update 3.
  EXPECT_EQ(j.IndexOf("late:start") + 1, j.IndexOf("late:update"));
}

TEST(Destruction, DeferredToEndOfFrameThenHandlesReadEmpty) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  auto& parent = w.CreateObject("parent");
  auto& child = w.CreateObject("child", &parent);
  AddProbe(w, parent, j, "p");
  AddProbe(w, child, j, "c");
  // Handles are taken because they can be asked whether their object still exists. The plain
  // references must not be used once the frame has destroyed the objects.
  Ref<SceneObject> pr(&parent), cr(&child);
  Ref<Probe> probe(child.GetComponent<Probe>());
  w.Frame();
  j.lines.clear();

  w.Destroy(&parent);
  w.Destroy(&parent);  // twice is once
  EXPECT_TRUE(pr) << "still there until the end of the frame";
  EXPECT_TRUE(j.lines.empty());
  w.Frame();
  EXPECT_FALSE(pr);
  EXPECT_FALSE(cr);
  EXPECT_FALSE(probe);
  EXPECT_EQ(j.Count("p:destroy"), 1u);
  // The whole tree is disabled before any of it is destroyed: the parent's disable comes ahead of
  // the child's destroy, although the child is destroyed before the parent.
  EXPECT_LT(j.IndexOf("p:disable"), j.IndexOf("c:destroy"));
  EXPECT_LT(j.IndexOf("c:destroy"), j.IndexOf("p:destroy")) << "children are destroyed first";
  EXPECT_EQ(w.Find("child"), nullptr);
  // Only the parent was passed to Destroy, so a count of 0 shows that the child went with it.
  EXPECT_EQ(w.ObjectCount(), 0u);
}

TEST(Destruction, AfterDelayInGameTime) {
  World w;
  auto& o = w.CreateObject("x");
  Ref<SceneObject> r(&o);
  w.Destroy(&o, 1.0);
  // At 1/60 s a frame, 59 frames are about 0.983 s, just short of the delay; the next one reaches
  // 1 s.
  w.RunFrames(59);
  EXPECT_TRUE(r);
  w.Frame();
  EXPECT_FALSE(r) << "gone at the end of the frame where 1 s has passed";
}

TEST(Destruction, ReusedSlotGetsNewGeneration) {
  World w;
  auto& a = w.CreateObject("a");
  Ref<SceneObject> ra(&a);
  w.Destroy(&a);
  // The slot becomes free when the frame ends, so b has to be created after it to take a's place.
  w.Frame();
  auto& b = w.CreateObject("b");
  Ref<SceneObject> rb(&b);
  // With equal indexes, only the generation tells the two objects apart. Without it, the old
  // handle would now lead to b.
  EXPECT_EQ(ra.id().index, rb.id().index);
  EXPECT_FALSE(ra);
  EXPECT_TRUE(rb);
}

// Acts on two other objects, found by name, from inside its own Awake.
class SelfHider : public ComponentOf<SelfHider> {
 public:
  static constexpr std::string_view kTypeName = "SelfHider";
  Journal* journal = nullptr;
  void Awake() override {
    // Hides and destroys siblings while activation is still walking the tree.
    if (auto* other = world().Find("victim")) other->SetActive(false);
    // Destroy only schedules the removal, so 'doomed' still wakes in this walk and goes at the end
    // of the next frame. SetActive above acts at once, which is why 'victim' does not wake.
    if (auto* other = world().Find("doomed")) world().Destroy(other);
  }
};

TEST(Lifecycle, CallbacksMayHideOthersMidWalk) {
  Journal j;  // outlives the world, whose teardown still reports
  World w;
  w.BeginBatch();
  // Created first so that it wakes ahead of the other two. The batch makes sure both already exist
  // by then, or Find would have nothing to return.
  w.CreateObject("hider").AddComponent<SelfHider>();
  AddProbe(w, w.CreateObject("victim"), j, "v");
  AddProbe(w, w.CreateObject("doomed"), j, "d");
  w.EndBatch();
  EXPECT_FALSE(j.Has("v:awake")) << "hidden before its turn: it must not wake";
  EXPECT_TRUE(j.Has("d:awake"));
  w.Frame();
  EXPECT_TRUE(j.Has("d:destroy"));
  EXPECT_EQ(w.Find("doomed"), nullptr);
}

}  // namespace
}  // namespace recess::test
