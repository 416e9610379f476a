#pragma once
// The level test scene with a playable character: the player controller, an upright capsule,
// the action handler and two drawn body parts; zones and action spots built on demand; and a
// timeline recorder that notes the first frame each observation holds.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/play_fixture.h"
#include "platform/packages/actions.h"
#include "platform/physics/collider.h"
#include "platform/render/render.h"
#include "player/player_controller.h"

namespace recess::test {

struct PlayerScene : PlayScene {
  PlayerController* pc = nullptr;
  ActionHandler* handler = nullptr;
  Renderer* body = nullptr;
  Renderer* hair = nullptr;
  SceneObject* winGameOver = nullptr;
  SceneObject* outsideSpot = nullptr;  ///< where the player stands on leaving the class room
  int levelUps = 0;  ///< level-up screens reached (the reward was paid)

  PlayerScene() {
    w.AddEventListener([this](const EngineEvent& e) {
      if (e.kind == EventKind::LevelOutcome && e.outcome == LevelOutcome::Up) ++levelUps;
    });
  }

  /// UI controller, level controller and player; `configure` sees the level controller
  /// before anything wakes. Then plays until the player is placed and started.
  void Build(std::vector<Levels> levels, int storedLevel, const std::function<void(GamePlay&)>& configure = {},
             bool withGui = true) {
    if (withGui) {
      AddGui();
      winGameOver = &w.CreateObject("winGameOver");
      winGameOver->SetActive(false);
      gui->gamePlayUI.winGameOver = winGameOver;
    }
    AddGamePlay(std::move(levels), storedLevel, [&](GamePlay& g) {
      player->AddComponent<CharacterCollider>();
      body = player->AddComponent<Renderer>();
      hair = w.CreateObject("hair", player).AddComponent<Renderer>();
      handler = player->AddComponent<ActionHandler>();
      pc = player->AddComponent<PlayerController>();
      outsideSpot = &w.CreateObject("_3dScenePlayerPos");
      outsideSpot->SetPosition({-8, 0, 3});
      outsideSpot->SetEulerAngles({0, 90, 0});
      g._3dScenePlayerPos = outsideSpot;
      if (configure) configure(g);
    });
    ASSERT_GT(FramesUntil([&] { return Playing(); }, 200), 0);
    w.Frame();  // the player's first frame: its start-up ran
  }

  /// A level record; the stored level 2 is used so that a won level pays its reward.
  Levels Record(const std::string& name, LevelFunction fun = LevelFunction::Fight) {
    Levels l = Level(name);
    l.lvlFun = fun;
    return l;
  }

  /// A zone far from the player.
  SceneObject& Zone(const std::string& name, const std::string& tag = "Untagged") {
    SceneObject& z = w.CreateObject(name);
    z.SetTag(tag);
    z.SetPosition({100, 0, 100});
    z.AddComponent<BoxCollider>()->isTrigger = true;
    return z;
  }

  /// An action spot (tagged "Action") with a trigger of the character package.
  ActionTrigger& Spot(const std::string& name, const std::string& clip, SceneObject* parent = nullptr) {
    SceneObject& z = w.CreateObject(name, parent);
    z.SetTag("Action");
    z.SetPosition({100, 0, 100});
    z.AddComponent<BoxCollider>()->isTrigger = true;
    auto* t = z.AddComponent<ActionTrigger>();
    t->animationClip = clip;
    return *t;
  }

  /// Moves `zone` onto the player and plays until the physics has seen the overlap.
  void Touch(SceneObject& zone) {
    zone.SetPosition(player->position());
    w.RunFrames(2);
  }

  /// Stands in `spot` and presses the action button.
  void Use(ActionTrigger& spot) {
    Touch(spot.gameObject());
    ASSERT_EQ(handler->currentTrigger(), &spot);
    ASSERT_TRUE(handler->DoAction());
  }

  bool Hidden() const { return !body->enabled(); }
  bool Frozen() const { return !input->useHorizontal; }
  bool LevelUpStarted() const { return !winMap->activeSelf(); }  // the level-up screen routine hides the map
};

/// One observation of a timeline and the frame (counted from the start of the recording) at
/// which it first holds; -1: never within the recording.
struct Mark {
  std::string what;
  std::function<bool()> seen;
  int frame;
};

/// Plays `frames` frames and checks that each mark first holds at its frame.
inline void ExpectTimeline(PlayScene& s, const std::vector<Mark>& marks, int frames) {
  std::vector<int> first(marks.size(), -1);
  for (int f = 1; f <= frames; ++f) {
    s.w.Frame();
    for (size_t i = 0; i < marks.size(); ++i)
      if (first[i] < 0 && marks[i].seen()) first[i] = f;
  }
  for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(first[i], marks[i].frame) << marks[i].what;
}

}  // namespace recess::test
