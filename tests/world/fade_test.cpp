// The UI controller's fade is started as a routine of whoever needs it (a race's finish line,
// the player, a street car); its full-screen cover must come down however that routine ends,
// or the game stays hidden behind it with nothing left that would lift it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/physics/physics.h"
#include "player/player_controller.h"
#include "tests/support/play_fixture.h"
#include "world/car_move.h"
#include "world/race_handler.h"

namespace recess {
namespace {

using test::PlayScene;

// A level in play with one owner of each kind: the finish line inside the race course, the
// player, and a street car.
struct FadeScene : PlayScene {
  PlayerController* pc = nullptr;
  SceneObject* course = nullptr;
  RaceHandler* finish = nullptr;
  CarMove* car = nullptr;

  FadeScene() {
    w.RegisterScene("Menu", [](World&) { return true; });
    w.RegisterScene("School", [](World&) { return true; });
    w.LoadScene("School");
    w.Frame();
    AddGui();
    w.MarkPersistent(gui->gameObject());
    AddGamePlay({Level("L1"), Level("L2")}, 2, [&](GamePlay&) {
      player->AddComponent<CharacterCollider>();
      pc = player->AddComponent<PlayerController>();
    });
    EXPECT_GT(FramesUntil([&] { return Playing(); }, 400), 0);
    w.BeginBatch();
    course = &w.CreateObject("Course");
    SceneObject& line = w.CreateObject("FinishLine", course);
    line.AddComponent<BoxCollider>()->isTrigger = true;
    finish = line.AddComponent<RaceHandler>();
    car = w.CreateObject("StreetCar").AddComponent<CarMove>();
    w.EndBatch();
    w.Frame();
  }

  bool Covered() const { return fadeInOut->activeSelf(); }
};

TEST(Fade, TheCoverComesDownWhenItsOwnerStopsInTheMiddle) {
  struct Owner {
    const char* name;
    std::function<Component*(FadeScene&)> of;
  };
  const Owner owners[] = {
      {"race finish line", [](FadeScene& s) -> Component* { return s.finish; }},
      {"player", [](FadeScene& s) -> Component* { return s.pc; }},
      {"street car", [](FadeScene& s) -> Component* { return s.car; }},
  };
  struct Stop {
    const char* name;
    std::function<void(FadeScene&, Component&)> apply;
  };
  const Stop stops[] = {
      {"its object switched off", [](FadeScene&, Component& c) { c.gameObject().SetActive(false); }},
      {"its object destroyed", [](FadeScene& s, Component& c) { s.w.Destroy(&c.gameObject()); }},
      {"the race course switched off", [](FadeScene& s, Component& c) {
         // Only the finish line stands under the course; the others stop their own way.
         if (&c == s.finish) s.course->SetActive(false);
         else c.gameObject().SetActive(false);
       }},
      {"the scene switched", [](FadeScene& s, Component&) { s.w.LoadScene("Menu"); }},
  };
  for (const Owner& owner : owners) {
    for (const Stop& stop : stops) {
      SCOPED_TRACE(std::string(owner.name) + ", " + stop.name);
      FadeScene s;
      Component* c = owner.of(s);
      ASSERT_NE(c, nullptr);
      c->StartRoutine(s.gui->iFadeInOut());
      ASSERT_TRUE(s.Covered());
      s.w.RunFrames(30);
      ASSERT_TRUE(s.Covered()) << "half-way through the fade";
      stop.apply(s, *c);
      s.w.Frame();
      EXPECT_FALSE(s.Covered()) << "lifted in the frame its owner stopped";
      s.w.RunFrames(120);
      EXPECT_FALSE(s.Covered());
    }
  }
}

TEST(Fade, AnOwnerThatLastsKeepsTheCoverUpForItsSecond) {
  FadeScene s;
  s.finish->StartRoutine(s.gui->iFadeInOut());
  EXPECT_EQ(s.FramesUntil([&] { return !s.Covered(); }, 200), 60);
}

}  // namespace
}  // namespace recess
