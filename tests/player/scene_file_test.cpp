// The player's, the side mission's and the arrow's fields as a scene file carries them.

#include <gtest/gtest.h>

#include "behaviours/arrow.h"
#include "behaviours/register.h"
#include "platform/register.h"
#include "platform/scene_io/scene_io.h"
#include "player/player_controller.h"
#include "player/register.h"
#include "world/register.h"
#include "world/side_mission_item.h"

namespace recess {
namespace {

// Fills the fields of a player, a side mission item and an arrow, dumps them as scene text, loads
// that text into a second world and compares the result. The first world is gone by then, so each
// reference has to be rebuilt from the text and can't point at an old object. The component types
// are registered first so that dumping and loading know them. The last checks make sure that
// loaded components also register themselves as the shared instances.
TEST(SceneFile, PlayerSideMissionAndArrowFieldsSurviveARoundTrip) {
  RegisterPlatformComponents();
  RegisterPlayerComponents();
  RegisterWorldComponents();
  RegisterBehaviourComponents();
  std::string text;
  {
    World w;
    w.log().SetEcho(false);
    SceneObject& root = w.CreateObject("Level");
    SceneObject& player = w.CreateObject("Player", &root);
    SceneObject& glove = w.CreateObject("glove", &player);
    SceneObject& mission = w.CreateObject("race start", &root);
    auto* item = mission.AddComponent<vSideMissionItem>();
    item->sideMissionType = vSideMissionItem::SideMissionType::Fight;
    // The line break inside the message checks that the text format escapes and restores it.
    item->sideMissionPlayerWinMsg = "You won!\nWell run.";
    item->rewardedCash = 75;
    item->oponent = &player;
    // The empty second entry must keep its place in the list: the loaded list is expected to have
    // two entries, the second one empty.
    item->playerWayPoints = {&glove, nullptr};
    auto* pc = player.AddComponent<PlayerController>();
    PlayerController::Gloves group;
    group.ID = 3;
    group.weaponSprite = "stones";
    group.weaponObject.push_back({"stone", &glove, nullptr, "", 12.5f, 2});
    pc->weaponParent = {group};
    pc->hat = {{"cap", 1, &glove}};
    // A reference to a component on another object, which the loader has to match up again across
    // the tree.
    pc->vsidemissionitem = item;
    pc->val = {0, 2};
    w.CreateObject("arrow", &root).AddComponent<Arrow>()->pointObjectsUsing = Arrow::Mode::Array;
    SceneObject* roots[] = {&root};
    text = DumpScene("Yard", 3, roots).dump();
  }
  World w;
  w.log().SetEcho(false);
  SceneLoadResult loaded = w.Get<SceneLoader>().LoadSceneText(text, "yard.json");
  ASSERT_TRUE(loaded) << loaded.error;
  auto* item = w.FindComponent<vSideMissionItem>();
  auto* pc = w.FindComponent<PlayerController>();
  auto* arrow = w.FindComponent<Arrow>();
  ASSERT_TRUE(item && pc && arrow);
  EXPECT_EQ(item->sideMissionType, vSideMissionItem::SideMissionType::Fight);
  EXPECT_EQ(item->sideMissionPlayerWinMsg, "You won!\nWell run.");
  EXPECT_EQ(item->rewardedCash, 75);
  EXPECT_EQ(item->oponent.get(), &pc->gameObject());
  ASSERT_EQ(item->playerWayPoints.size(), 2u);
  EXPECT_EQ(item->playerWayPoints[0].get(), pc->gameObject().Find("glove"));
  EXPECT_FALSE(item->playerWayPoints[1]);
  ASSERT_EQ(pc->weaponParent.size(), 1u);
  EXPECT_EQ(pc->weaponParent[0].ID, 3);
  ASSERT_EQ(pc->weaponParent[0].weaponObject.size(), 1u);
  // An exact comparison is fine here, since 12.5 has an exact binary form and loses nothing on the
  // way through text.
  EXPECT_EQ(pc->weaponParent[0].weaponObject[0].stoneSpeed, 12.5f);
  EXPECT_EQ(pc->weaponParent[0].weaponObject[0].weaponObj.get(), pc->gameObject().Find("glove"));
  ASSERT_EQ(pc->hat.size(), 1u);
  EXPECT_EQ(pc->hat[0].ID, 1);
  EXPECT_EQ(pc->vsidemissionitem.get(), item);
  EXPECT_EQ(pc->val, (std::vector<int>{0, 2}));
  EXPECT_EQ(arrow->pointObjectsUsing, Arrow::Mode::Array);
  EXPECT_EQ(vSideMissionItem::ins.ptr(), item) << "the loaded item registers itself";
  EXPECT_EQ(PlayerController::ins.ptr(), pc);
}

}  // namespace
}  // namespace recess
