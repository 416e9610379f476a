// Cash pick-ups: who collects them, how much, how often, and the shop's cash text.

#include <gtest/gtest.h>

#include <climits>

#include "platform/physics/physics.h"
#include "platform/storage/stores.h"
#include "tests/support/play_fixture.h"
#include "world/enemy_cash.h"

namespace recess {
namespace {

using test::PlayScene;

// A world with one cash pick-up at a fixed place, ready to be touched. Touchers are created at the
// same spot, so they overlap it without having to move.
struct Pickup {
  PlayScene s;
  vCashItem* cash = nullptr;

  // The balance is stored before the UI is added, so the cash text starts from it. Without the UI
  // there is no text to refresh.
  Pickup(int64_t saved, int value, bool gui = true) {
    Currency(s.w).Set("coins", saved);
    if (gui) s.AddGui();
    SceneObject& o = s.w.CreateObject("Cash");
    o.SetPosition({0, 1, 0});
    auto* zone = o.AddComponent<SphereCollider>();
    // As a trigger the zone reports bodies that enter it and does not block them.
    zone->isTrigger = true;
    cash = o.AddComponent<vCashItem>();
    cash->value = value;
    s.w.Frame();
  }

  /// A body that walks into the pick-up, with the tag given; under `parent` if set.
  SceneObject& Toucher(const std::string& tag, SceneObject* parent = nullptr) {
    SceneObject& o = s.w.CreateObject("toucher", parent);
    o.SetTag(tag);
    o.SetPosition({0, 1, 0});
    o.AddComponent<CharacterCollider>();
    return o;
  }

  int Saved() { return GlobalHandler::SavedCash(s.w); }
  bool Gone() { return s.w.FindComponent<vCashItem>() == nullptr; }
};

TEST(CashPickUp, ThePlayerCollectsItsValueAndTheShopTextFollows) {
  Pickup p(90, 10);
  p.Toucher("Player");
  p.s.w.RunFrames(3);
  EXPECT_EQ(p.Saved(), 100);
  EXPECT_EQ(p.s.txtCash->text, "100");
  EXPECT_TRUE(p.Gone());
}

TEST(CashPickUp, OnlyTheExactTagCollects) {
  struct Case {
    const char* name;
    std::function<void(Pickup&)> touch;
  };
  const Case cases[] = {
      {"an enemy", [](Pickup& p) { p.Toucher("Enemy"); }},
      {"an untagged part of the player", [](Pickup& p) {
         // The tagged parent stands 50 units away, so only its untagged child touches the pick-up.
         // The tag of the touching object itself decides, not that of its parent.
         SceneObject& player = p.s.w.CreateObject("player");
         player.SetTag("Player");
         player.SetPosition({50, 0, 0});
         p.Toucher("Untagged", &player).SetPosition({0, 1, 0});
       }},
      {"a lower-case tag", [](Pickup& p) { p.Toucher("player"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pickup p(90, 10);
    c.touch(p);
    p.s.w.RunFrames(5);
    EXPECT_EQ(p.Saved(), 90);
    EXPECT_FALSE(p.Gone()) << "it passes through";
  }
}

// One object with two colliders and a second tagged object all overlap the pick-up at once. If
// every contact paid, the balance would be 75, so the first one has to close the pick-up for the
// rest.
TEST(CashPickUp, TwoPlayerCollidersInOneStepCollectOnce) {
  Pickup p(0, 25);
  SceneObject& body = p.Toucher("Player");
  body.AddComponent<SphereCollider>()->radius = 0.3f;  // a second collider of the same player
  SceneObject& twin = p.Toucher("Player");
  (void)twin;
  p.s.w.RunFrames(3);
  EXPECT_EQ(p.Saved(), 25);
  EXPECT_TRUE(p.Gone());
}

TEST(CashPickUp, AmountsSaturateAndNeverGoBelowZero) {
  struct Case {
    const char* name;
    int64_t saved;
    int value;
    int after;
  };
  // INT_MAX - 5 + 10 would overflow and stops at INT_MAX. 20 - 50 would be -30 and stops at 0, as
  // does adding INT_MIN to an empty balance.
  const Case cases[] = {
      {"at the top", INT_MAX - 5, 10, INT_MAX},
      {"a negative value", 20, -50, 0},
      {"the lowest value", 0, INT_MIN, 0},
      {"plain", 7, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pickup p(c.saved, c.value);
    p.Toucher("Player");
    p.s.w.RunFrames(3);
    EXPECT_EQ(p.Saved(), c.after);
    EXPECT_EQ(p.s.txtCash->text, std::to_string(c.after));
  }
}

// The balance is saved without help from the controller, so a missing one must stop neither the
// payment nor the removal.
TEST(CashPickUp, WithoutTheUiTheCashIsStillAdded) {
  Pickup p(5, 10, false);
  p.Toucher("Player");
  p.s.w.RunFrames(3);
  EXPECT_EQ(p.Saved(), 15);
  EXPECT_TRUE(p.Gone());
}

TEST(CashPickUp, ATagFilterOtherThanPlayer) {
  Pickup p(0, 4);
  // The filter replaces the player's tag instead of adding to it. The player's touch must leave
  // the pick-up in place for the companion.
  p.cash->tagFilter = "CompanionAI";
  p.Toucher("Player");
  p.s.w.RunFrames(3);
  EXPECT_EQ(p.Saved(), 0);
  p.Toucher("CompanionAI");
  p.s.w.RunFrames(3);
  EXPECT_EQ(p.Saved(), 4);
}

}  // namespace
}  // namespace recess
