// Trigger exits say whether the other side walked out or was taken out of play: a volume that
// reacts to things leaving it must not react to deaths and clean-ups.

#include <gtest/gtest.h>

#include "scene.h"

namespace recess::test {
namespace {

const char* Name(TriggerExitCause c) { return c == TriggerExitCause::MovedOut ? "moved out" : "went away"; }

// Records "hearer exit other: cause" for every exit the object hears.
void NoteExits(SceneObject& o, Events& out) {
  o.GetComponent<TriggerLog>()->react = [&out](TriggerLog& me, const char* what, Collider& other) {
    if (std::string(what) == "exit")
      out.push_back(me.label + " exit " + other.gameObject().name() + ": " + Name(other.exitCause()));
  };
}

TEST(TriggerExitCause, TellsMovingOutFromGoingAway) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject& a, SceneObject& b)> act;
    Events expected;  ///< exits heard, with their cause
  };
  const Case cases[] = {
      {"b moves out", [](World&, SceneObject&, SceneObject& b) { b.SetPosition({5, 0, 0}); },
       {"a exit b: moved out", "b exit a: moved out"}},
      {"the volume moves off b", [](World&, SceneObject& a, SceneObject&) { a.SetPosition({-5, 0, 0}); },
       {"a exit b: moved out", "b exit a: moved out"}},
      {"b's collider disabled", [](World&, SceneObject&, SceneObject& b) { b.GetComponent<Collider>()->SetEnabled(false); },
       {"a exit b: went away"}},
      {"b deactivated", [](World&, SceneObject&, SceneObject& b) { b.SetActive(false); }, {"a exit b: went away"}},
      {"b destroyed", [](World& w, SceneObject&, SceneObject& b) { w.Destroy(&b); }, {"a exit b: went away"}},
      // Destruction waits for the end of the frame, so the step before it still sees b walk out.
      {"b moves out and is destroyed in the same frame", [](World& w, SceneObject&, SceneObject& b) {
         b.SetPosition({5, 0, 0});
         w.Destroy(&b);
       },
       {"a exit b: moved out", "b exit a: moved out"}},
      {"the volume destroyed", [](World& w, SceneObject& a, SceneObject&) { w.Destroy(&a); }, {"b exit a: went away"}},
      {"b switched off and on", [](World&, SceneObject&, SceneObject& b) {
         b.SetActive(false);
         b.SetActive(true);
       },
       {"a exit b: went away", "b exit a: went away"}},
      {"the volume switched off and on", [](World&, SceneObject& a, SceneObject&) {
         a.SetActive(false);
         a.SetActive(true);
       },
       {"a exit b: went away", "b exit a: went away"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Events events, exits;
    {
      World w;
      SceneObject& a = SphereAt(w, events, "a", {0, 0, 0}, 0.5f, true);
      SceneObject& b = SphereAt(w, events, "b", {0.5f, 0, 0}, 0.5f, false);
      NoteExits(a, exits);
      NoteExits(b, exits);
      w.RunFrames(3);
      ASSERT_TRUE(exits.empty());
      c.act(w, a, b);
      w.RunFrames(3);
      EXPECT_EQ(exits, c.expected);
    }
  }
}

TEST(TriggerExitCause, IsPerPairWithinOneStep) {
  Events events, exits;
  World w;
  SceneObject& volume = SphereAt(w, events, "volume", {0, 0, 0}, 2, true);
  SceneObject& walker = SphereAt(w, events, "walker", {1, 0, 0}, 0.5f, false);
  SceneObject& dying = SphereAt(w, events, "dying", {-1, 0, 0}, 0.5f, false);
  NoteExits(volume, exits);
  w.RunFrames(3);
  walker.SetPosition({10, 0, 0});
  dying.SetActive(false);
  w.RunFrames(2);
  EXPECT_EQ(exits, (Events{"volume exit walker: moved out", "volume exit dying: went away"}));
}

}  // namespace
}  // namespace recess::test
