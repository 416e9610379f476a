// The world's live lists of components by type: what the renderer, the UI and the camera walk
// each frame instead of scanning every object. Each must hold exactly the live components of
// its type (awake, enabled, on an active object) in creation order, through every operation
// that changes what is live. The lists of every component of a type, live or not (World::Every),
// must hold what a scan that includes hidden objects finds, in the same order.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "probe.h"

namespace recess::test {
namespace {

// The kind whose lists are checked throughout. Bird, Clinger and Witness derive from it and so
// belong in its lists too; the label is what the expected results are written in.
class Creature : public ComponentOf<Creature> {
 public:
  static constexpr std::string_view kTypeName = "Creature";
  std::string label;
  // Visiting the label is what carries it into copies: the template's Bird is labelled "copy", and
  // the object made by Instantiate is expected to show up under that same label.
  void VisitFields(FieldVisitor& v) override { Field(v, "label", label); }
};
// Sits between a kind and its base and answers Type() with the derived type. Without the override
// a Bird would inherit Creature's answer, and the world could not keep a list of birds apart from
// creatures.
template <class Derived, class Base>
class KindOf : public Base {
 public:
  const ComponentType& Type() const override { return TypeOf<Derived>(); }
};
class Bird : public KindOf<Bird, Creature> {
 public:
  static constexpr std::string_view kTypeName = "Bird";
};
// Not derived from Creature, so it must stay out of the Creature lists even when it shares an
// object with one, as on "c" below.
class Pebble : public ComponentOf<Pebble> {
 public:
  static constexpr std::string_view kTypeName = "Pebble";
  std::string label;
};

// Switches its own object back on as it is switched off: being destroyed does not stop it.
class Clinger : public KindOf<Clinger, Creature> {
 public:
  static constexpr std::string_view kTypeName = "Clinger";
  // Turns the object back on from within the callback that reports it going off, so the component
  // can count as live again while its object is being destroyed.
  void OnDisable() override { gameObject().SetActive(true); }
};

// What a scan of every object finds live: the lists must agree with it.
template <class T>
std::vector<T*> Scanned(World& w) {
  std::vector<T*> out;
  // The default scan leaves out hidden objects but is not relied on to leave out disabled
  // components, so each result is still tested for being live.
  for (T* c : w.FindComponents<T>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  return out;
}

// Copies the live list into a plain vector for comparing. The walk finishes before the caller does
// anything else, which matters because changing a list during a walk stops the program.
template <class T>
std::vector<T*> Listed(World& w) {
  std::vector<T*> out;
  for (T* c : w.Live<T>()) out.push_back(c);
  return out;
}

// The same copy for the list that also holds hidden and disabled components.
template <class T>
std::vector<T*> Everything(World& w) {
  std::vector<T*> out;
  for (T* c : w.Every<T>()) out.push_back(c);
  return out;
}

// Turns pointers into labels so that an expected order can be written as strings. T needs a label
// member, which Creature and Pebble have.
template <class T>
std::vector<std::string> Labels(const std::vector<T*>& cs) {
  std::vector<std::string> out;
  for (T* c : cs) out.push_back(c->label);
  return out;
}

// Runs a table of steps on one world. The steps build on each other: each starts from what the one
// before left, so moving or removing one changes the expected lists of those after it.
TEST(LiveLists, FollowEachOperationThatChangesWhatIsLive) {
  World w;
  w.RegisterScene("Next", [](World& world) {
    auto& o = world.CreateObject("built");
    o.AddComponent<Creature>()->label = "built";
    return true;
  });
  auto& a = w.CreateObject("a");
  // A child of "a", so hiding "a" must take this object's components out of the list although its
  // own switch is still on.
  auto& b = w.CreateObject("b", &a);
  auto& c = w.CreateObject("c");
  auto& keep = w.CreateObject("keep");
  // Lets "keep" outlive the scene switch in the last step, where the other objects go.
  w.MarkPersistent(keep);
  Creature* ca = a.AddComponent<Creature>();
  ca->label = "a";
  Bird* bb = b.AddComponent<Bird>();
  bb->label = "b";
  Pebble* pc = c.AddComponent<Pebble>();
  pc->label = "stone";
  Creature* cc = c.AddComponent<Creature>();
  cc->label = "c";
  keep.AddComponent<Creature>()->label = "keep";
  SceneObject& tmpl = w.CreateTemplate("template");
  tmpl.AddComponent<Bird>()->label = "copy";
  // Asked for once now, so every step below changes a list the world keeps up to date.
  ASSERT_EQ(Labels(Listed<Creature>(w)), (std::vector<std::string>{"a", "b", "c", "keep"}));

  // Set by the step that creates "d" and read by later ones. The lambdas capture it by reference,
  // so they see its value when they run, not the null it holds while the table is built.
  SceneObject* d = nullptr;
  // One row: a name for the failure trace, the change to make, and the labels expected in the
  // Creature list after it.
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> creatures;
  };
  const Step steps[] = {
      {"disable a component", [&] { ca->SetEnabled(false); }, {"b", "c", "keep"}},
      {"enable it again: back in its place", [&] { ca->SetEnabled(true); }, {"a", "b", "c", "keep"}},
      {"hide a parent: its child goes too", [&] { a.SetActive(false); }, {"c", "keep"}},
      {"show it again", [&] { a.SetActive(true); }, {"a", "b", "c", "keep"}},
      {"hide a child alone", [&] { b.SetActive(false); }, {"a", "c", "keep"}},
      {"add to a hidden object", [&] { b.AddComponent<Creature>()->label = "b2"; }, {"a", "c", "keep"}},
      {"show it: both of its components", [&] { b.SetActive(true); }, {"a", "b", "b2", "c", "keep"}},
      {"add to an earlier object: by object, then by place",
       [&] { a.AddComponent<Bird>()->label = "a2"; },
       {"a", "a2", "b", "b2", "c", "keep"}},
      {"create a disabled one", [&] {
         d = &w.CreateObject("d");
         auto* x = d->AddComponent<Creature>();
         x->label = "d";
         // The component may be live for a moment before this line, so the list must also be right
         // after an add and a removal within one step.
         x->SetEnabled(false);
       }, {"a", "a2", "b", "b2", "c", "keep"}},
      {"enable it", [&] { d->GetComponent<Creature>()->SetEnabled(true); }, {"a", "a2", "b", "b2", "c", "keep", "d"}},
      {"destroy: still there until the frame's end", [&] { w.Destroy(&c); }, {"a", "a2", "b", "b2", "c", "keep", "d"}},
      {"the frame ends", [&] { w.Frame(); }, {"a", "a2", "b", "b2", "keep", "d"}},
      {"destroy later", [&] { w.Destroy(d, 0.5); }, {"a", "a2", "b", "b2", "keep", "d"}},
      {"a frame before it is due", [&] { w.Frame(); }, {"a", "a2", "b", "b2", "keep", "d"}},
      {"once it is due", [&] { w.RunSeconds(0.6); }, {"a", "a2", "b", "b2", "keep"}},
      {"copy a template: the copy only", [&] { w.Instantiate(tmpl); }, {"a", "a2", "b", "b2", "keep", "copy"}},
      {"switch scenes: the persistent one stays, the new scene joins",
       [&] {
         w.LoadScene("Next");
         w.Frame();
       },
       {"keep", "built"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Checked against a list written by hand as well as against the scan below: if the list and
    // the scan went wrong in the same way, comparing them with each other would not show it.
    EXPECT_EQ(Labels(Listed<Creature>(w)), step.creatures);
    EXPECT_EQ(Listed<Creature>(w), Scanned<Creature>(w));
    // After "a2" is added, for example, the Bird list is "a2", "b": the plain creatures "a" and
    // "c" are absent, and "a2" comes first because its object was created first, though the
    // component was added later.
    EXPECT_EQ(Listed<Bird>(w), Scanned<Bird>(w)) << "a list of a derived type holds that kind only";
    EXPECT_EQ(Listed<Pebble>(w), Scanned<Pebble>(w));
  }
}

TEST(LiveLists, AComponentFreedWhileLiveLeavesTheList) {
  World w;
  auto& o = w.CreateObject("clinger");
  o.AddComponent<Clinger>();
  // Asking before the destroy makes the world keep the list from here on, so the last check is of
  // an entry being removed, not of a list built fresh.
  ASSERT_EQ(w.Live<Creature>().size(), 1u);
  w.Destroy(&o);
  w.Frame();
  EXPECT_EQ(w.FindComponents<Creature>().size(), 0u) << "the object is gone";
  EXPECT_EQ(w.Live<Creature>().size(), 0u) << "and so is its entry: nothing left pointing at freed memory";
}

// A long seeded run of random operations; after each, every list (kept from the start, or first
// asked for at the end) holds what a scan finds.
TEST(LiveLists, MatchAScanThroughARandomRun) {
  World w;
  w.RegisterScene("Fresh", [](World& world) {
    world.CreateObject("fresh").AddComponent<Bird>();
    return true;
  });
  // A fixed seed repeats the same run each time, so a failing step number from the trace can be
  // reached again.
  Random rng(11);
  // Holds ids, not pointers, because objects go away through destroyed parents and scene switches
  // as well as directly. An id can still be asked about after that; a pointer could not.
  std::vector<ObjectId> objects;
  SceneObject& tmpl = w.CreateTemplate("template");
  tmpl.AddComponent<Creature>();
  w.CreateObject("child of template", &tmpl).AddComponent<Bird>();
  // Drops the ids of dead objects first, then draws one of the rest. Range leaves out its upper
  // bound, so size() is the right limit. Gives null when nothing is left, which the cases below
  // must allow for.
  auto pick = [&]() -> SceneObject* {
    std::erase_if(objects, [&](ObjectId id) { return !w.IsAlive(id); });
    return objects.empty() ? nullptr : w.Get(objects[static_cast<size_t>(rng.Range(0, static_cast<int>(objects.size())))]);
  };
  (void)w.Live<Creature>();
  (void)w.Live<Bird>();
  (void)w.Every<Creature>();
  (void)w.Every<Bird>();
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    SceneObject* o = pick();
    // Draws 0 to 9. Both 8 and 9 reach the default, so about one step in five runs a frame and
    // several changes usually pile up between frames.
    switch (rng.Range(0, 10)) {
      // Half of the new objects are meant to be children of the picked one; the others, and those
      // made when nothing was picked, are roots.
      case 0: objects.push_back(w.CreateObject("o", rng.Range(0, 2) ? o : nullptr).id()); break;
      case 1:
        if (o) {
          // Half the additions are creatures, a quarter birds and a quarter pebbles.
          if (rng.Range(0, 2)) o->AddComponent<Creature>();
          else if (rng.Range(0, 2)) o->AddComponent<Bird>();
          else o->AddComponent<Pebble>();
        }
        break;
      case 2:
        if (o && !o->components().empty()) {
          Component& c = *o->components()[static_cast<size_t>(rng.Range(0, static_cast<int>(o->components().size())))];
          c.SetEnabled(!c.enabled());
        }
        break;
      case 3:
        if (o) o->SetActive(!o->activeSelf());
        break;
      case 4:
        // Half are due at once and half after 0.05 seconds, so later steps can still change an
        // object that is waiting to go.
        if (o) w.Destroy(o, rng.Range(0, 2) ? 0.0 : 0.05);
        break;
      // Only the copy's root is remembered. Its child with the Bird is never picked itself and
      // changes through its parent.
      case 5: objects.push_back(w.Instantiate(tmpl, o).id()); break;
      case 6:
        if (o) w.MarkPersistent(*o);
        break;
      case 7:
        // One in twenty of these draws, so about one step in 200, or some fifteen scene switches
        // in the whole run. More would keep emptying the world.
        if (rng.Range(0, 20) == 0) w.LoadScene("Fresh");
        break;
      default: w.Frame(); break;
    }
    // Asserts, so the run stops at the first step that differs and the trace names the operation's
    // step rather than a later one.
    ASSERT_EQ(Listed<Creature>(w), Scanned<Creature>(w));
    ASSERT_EQ(Listed<Bird>(w), Scanned<Bird>(w));
    ASSERT_EQ(Everything<Creature>(w), w.FindComponents<Creature>(true));
    ASSERT_EQ(Everything<Bird>(w), w.FindComponents<Bird>(true));
  }
  // Two empty lists would agree with any scan, so the run must end with live creatures for the
  // comparisons to mean something.
  EXPECT_GT(w.Live<Creature>().size(), 0u) << "the run ends with something to compare";
  EXPECT_EQ(Listed<Pebble>(w), Scanned<Pebble>(w)) << "a list first asked for late is built right";
  EXPECT_GT(w.FindComponents<Creature>(true).size(), w.Live<Creature>().size())
      << "the run ends with hidden or disabled ones, which only Every holds";
  EXPECT_EQ(Everything<Pebble>(w), w.FindComponents<Pebble>(true));
}

// As it is destroyed, gives another object a component (when told to), then notes what the
// world still holds of its kind.
class Witness : public KindOf<Witness, Creature> {
 public:
  static constexpr std::string_view kTypeName = "Witness";
  std::vector<std::string>* seen = nullptr;
  SceneObject* giveTo = nullptr;
  // Adds before it walks, both so that a wrongly joined component would be seen and because adding
  // during the walk would change the list being walked. The seen pointer is not checked, so it
  // must be set before the object is destroyed.
  void OnDestroy() override {
    if (giveTo) giveTo->AddComponent<Creature>()->label = "late";
    for (Creature* c : world().Every<Creature>()) seen->push_back(c->label);
  }
};

// The same kind of step table for the lists that ignore hiding and disabling. Only adding,
// copying, destroying, aborting and switching scenes should change the result here.
TEST(EveryLists, HoldWhatAScanOfHiddenObjectsFinds) {
  World w;
  w.RegisterScene("Next", [](World& world) {
    auto& shown = world.CreateObject("built");
    shown.AddComponent<Creature>()->label = "built";
    auto& hidden = world.CreateObject("built hidden");
    // Hidden before it gets its component, so that component is never live and must reach the list
    // without passing through the live one.
    hidden.SetActive(false);
    hidden.AddComponent<Creature>()->label = "built hidden";
    return true;
  });
  auto& a = w.CreateObject("a");
  auto& b = w.CreateObject("b", &a);
  auto& c = w.CreateObject("c");
  auto& keep = w.CreateObject("keep");
  w.MarkPersistent(keep);
  Creature* ca = a.AddComponent<Creature>();
  ca->label = "a";
  b.AddComponent<Bird>()->label = "b";
  c.AddComponent<Pebble>()->label = "stone";
  c.AddComponent<Creature>()->label = "c";
  keep.AddComponent<Creature>()->label = "keep";
  SceneObject& tmpl = w.CreateTemplate("template");
  tmpl.AddComponent<Bird>()->label = "copy";
  w.CreateObject("template child", &tmpl).AddComponent<Creature>()->label = "copy child";
  // Asked for once now, so every step below changes a list the world keeps up to date.
  ASSERT_EQ(Labels(Everything<Creature>(w)), (std::vector<std::string>{"a", "b", "c", "keep"}));

  SceneObject* d = nullptr;
  // Filled by both witness steps in turn and compared once at the end, so those two steps must
  // keep their order.
  std::vector<std::string> seenByWitness;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> creatures;
  };
  const Step steps[] = {
      {"disable a component: it stays", [&] { ca->SetEnabled(false); }, {"a", "b", "c", "keep"}},
      {"hide a parent: it and its child stay", [&] { a.SetActive(false); }, {"a", "b", "c", "keep"}},
      {"add to a hidden object: it joins", [&] { b.AddComponent<Creature>()->label = "b2"; }, {"a", "b", "b2", "c", "keep"}},
      {"add to an earlier object: by object, then by place",
       [&] { a.AddComponent<Bird>()->label = "a2"; },
       {"a", "a2", "b", "b2", "c", "keep"}},
      {"create a hidden one",
       [&] {
         d = &w.CreateObject("d");
         d->SetActive(false);
         d->AddComponent<Creature>()->label = "d";
       },
       {"a", "a2", "b", "b2", "c", "keep", "d"}},
      {"copy a template under a hidden parent: the copies join, hidden",
       [&] { w.Instantiate(tmpl, d); },
       {"a", "a2", "b", "b2", "c", "keep", "d", "copy", "copy child"}},
      {"destroy: still there until the frame's end", [&] { w.Destroy(&c); }, {"a", "a2", "b", "b2", "c", "keep", "d", "copy", "copy child"}},
      {"the frame ends", [&] { w.Frame(); }, {"a", "a2", "b", "b2", "keep", "d", "copy", "copy child"}},
      {"destroy a hidden tree later", [&] { w.Destroy(d, 0.5); }, {"a", "a2", "b", "b2", "keep", "d", "copy", "copy child"}},
      {"once it is due, its copies go with it", [&] { w.RunSeconds(0.6); }, {"a", "a2", "b", "b2", "keep"}},
      {"a load that is aborted leaves nothing behind",
       [&] {
         // Both a shown and a hidden object are made inside the batch. The check follows straight
         // after the abort with no frame run, so the abort itself must take both out of the list.
         w.BeginBatch();
         w.CreateObject("half").AddComponent<Creature>()->label = "half";
         SceneObject& hidden = w.CreateObject("half hidden");
         hidden.SetActive(false);
         hidden.AddComponent<Creature>()->label = "half hidden";
         w.AbortBatch();
       },
       {"a", "a2", "b", "b2", "keep"}},
      {"one being destroyed sees itself and its object gone",
       [&] {
         SceneObject& e = w.CreateObject("e");
         // A plain creature beside the witness: the notes must lack "e" as well as "witness",
         // which shows that the whole object has left the list before the callback runs.
         e.AddComponent<Creature>()->label = "e";
         auto* witness = e.AddComponent<Witness>();
         witness->label = "witness";
         witness->seen = &seenByWitness;
         w.Destroy(&e);
         w.Frame();
       },
       {"a", "a2", "b", "b2", "keep"}},
      {"one added to a child already destroyed (children go first) never joins",
       [&] {
         SceneObject& f = w.CreateObject("f");
         SceneObject& g = w.CreateObject("g", &f);
         g.AddComponent<Creature>()->label = "g";
         auto* witness = f.AddComponent<Witness>();
         witness->label = "witness";
         witness->seen = &seenByWitness;
         // Destroying "f" takes its child "g" first, so by the time the witness adds to "g" that
         // object's components have already gone. The "late" one must not appear in the notes or
         // afterwards.
         witness->giveTo = &g;
         w.Destroy(&f);
         w.Frame();
       },
       {"a", "a2", "b", "b2", "keep"}},
      {"switch scenes: the persistent one stays, the new scene joins, hidden parts too",
       [&] {
         w.LoadScene("Next");
         w.Frame();
       },
       {"keep", "built", "built hidden"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_EQ(Labels(Everything<Creature>(w)), step.creatures);
    EXPECT_EQ(Everything<Creature>(w), w.FindComponents<Creature>(true));
    EXPECT_EQ(Everything<Bird>(w), w.FindComponents<Bird>(true)) << "a list of a derived type holds that kind only";
    EXPECT_EQ(Everything<Pebble>(w), w.FindComponents<Pebble>(true));
  }
  // Five labels from each of the two witnesses, the same both times, since each of those steps
  // leaves the list as it found it.
  EXPECT_EQ(seenByWitness, (std::vector<std::string>{"a", "a2", "b", "b2", "keep", "a", "a2", "b", "b2", "keep"}))
      << "each witness saw neither its own object's components nor what it added to a destroyed one";
}

#if RECESS_ASSERTS_ON
// Built only with asserts on, because the stop it expects comes from one. The world is made inside
// the death statement, so the program that stops owns it and the test's own process is untouched.
TEST(LiveListsDeathTest, ChangingAListWhileWalkingItStops) {
  EXPECT_DEATH(
      {
        World w;
        w.CreateObject("a").AddComponent<Creature>();
        for (Creature* c : w.Live<Creature>()) c->gameObject().AddComponent<Creature>();
      },
      "changed while it was being walked");
}
#endif

}  // namespace
}  // namespace recess::test
