// What the player wears and fights with: hats and watches from the equip keys at start-up, the
// weapon cycle, stone throwing, and the on-screen buttons that reach them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "platform/packages/melee.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/stores.h"
#include "player/equipment.h"
#include "player_scene.h"
#include "ui/item_keys.h"

namespace recess {
namespace {

using Group = PlayerController::Gloves;
using Weapon = PlayerController::Gloves::WeaponObject;

// These are the categories used in the equip keys. For weapons the category is the group's ID, not
// its place in the list: the melee weapons have ID 2 but index 3, the stones ID 3 but index 2.
constexpr int kHats = 4, kWatches = 5, kGlovesId = 1, kMeleeId = 2, kStonesId = 3;

// The player with three hats, two watches, the five left-hand pieces and four weapon groups:
// 0 bare hands (ID 0), 1 gloves (ID 1), 2 stones (ID 3), 3 melee weapons (ID 2). Entry 0 of
// every group is the "nothing chosen" placeholder.
struct Equipped : test::PlayerScene {
  std::vector<SceneObject*> hats, watches, pieces;  // pieces: old glove, bracers, collars, glove, punk
  std::vector<std::vector<SceneObject*>> weapons;   // per group, per entry (null: no object)
  SceneObject* stonePos = nullptr;
  Button *btnAttack = nullptr, *btnStoneAttack = nullptr;

  // Marks an item as equipped in the stored preferences. The tests call it before Start, because
  // hats and watches are read from these keys at start-up.
  void Wear(int category, int item) { Prefs(w).SetInt(item_keys::Equip(category, item), 1); }

  SceneObject* Piece(const std::string& name, bool shown = true) {
    SceneObject& o = w.CreateObject(name, player);
    o.SetActive(shown);
    return &o;
  }

  // Does all the wiring inside the callback given to Build. The group IDs can be replaced to get a
  // shorter weapon list, or none at all; hats, watches and buttons are there either way.
  void Start(std::vector<int> groupIds = {0, kGlovesId, kStonesId, kMeleeId}) {
    Build({Record("Fight")}, 1, [&](GamePlay&) {
      btnAttack = Widget<Button>("btnAttack", &gui->gameObject());
      btnStoneAttack = Widget<Button>("btnStoneAttack", &gui->gameObject());
      btnAttack->gameObject().AddComponent<Image>();
      gui->gamePlayUI.btnAttack = btnAttack;
      gui->gamePlayUI.btnStoneAttack = btnStoneAttack;
      // 2 and 4 differ from the values each hat sets, so a test can tell an untouched recovery
      // from a changed one.
      character->healthRecovery = 2;
      character->healthRecoveryDelay = 4;
      for (int id : {1, 2, 3}) {
        // Hats and watches begin shown, so finding one hidden later proves that start-up switched
        // it off. The left-hand pieces begin hidden for the opposite reason.
        hats.push_back(Piece("hat" + std::to_string(id)));
        pc->hat.push_back({"hat", id, hats.back()});
      }
      for (int id : {1, 2}) {
        watches.push_back(Piece("watch" + std::to_string(id)));
        pc->watch.push_back({"watch", id, watches.back()});
      }
      for (const char* n : {"leftGloveOld", "leftBracers", "leftCollars", "leftGlove", "leftPunkBracers"})
        pieces.push_back(Piece(n, false));
      pc->leftGloveOld = pieces[0];
      pc->leftBracers = pieces[1];
      pc->leftCollars = pieces[2];
      pc->leftGlove = pieces[3];
      pc->leftPunkBracers = pieces[4];
      stonePos = Piece("stonePos");
      stonePos->SetLocalPosition({0, 1.5f, 0.5f});
      pc->stonePos = stonePos;
      player->AddComponent<MeleeManager>();
      player->AddComponent<Animator>();
      for (size_t g = 0; g < groupIds.size(); ++g) {
        Group group;
        group.ID = groupIds[g];
        group.weaponSprite = g == 2 ? "" : "sprite" + std::to_string(g);
        weapons.emplace_back();
        // Entry i has ID i, so an item number given to Wear is also the index to look for in val
        // and weapons.
        for (int i = 0; i < 6; ++i) {
          SceneObject* obj = i == 0 ? nullptr : Piece("w" + std::to_string(g) + "_" + std::to_string(i));
          weapons.back().push_back(obj);
          Weapon wpn;
          wpn.ID = i;
          wpn.weaponObj = obj;
          wpn.stoneSpeed = 500;
          group.weaponObject.push_back(wpn);
        }
        pc->weaponParent.push_back(group);
      }
    });
  }

  // Both buttons are checked, here and in StoneButton, so neither is true if the two show together
  // or are both hidden.
  bool MeleeButton() const { return btnAttack->gameObject().activeSelf() && !btnStoneAttack->gameObject().activeSelf(); }
  bool StoneButton() const { return !btnAttack->gameObject().activeSelf() && btnStoneAttack->gameObject().activeSelf(); }
  std::string AttackPicture() const { return btnAttack->GetComponent<Image>()->sprite; }
  int PiecesShown() const {
    int n = 0;
    for (auto* p : pieces) n += p->activeSelf();
    return n;
  }
  // Counts every rigidbody in the world, which works because the scene holds none until a stone is
  // thrown.
  size_t Stones() const { return w.FindComponents<Rigidbody>().size(); }
};

TEST(PlayerEquipment, AFreshInstallShowsNothingAndKeepsTheRecovery) {
  Equipped s;
  s.Start();
  for (auto* h : s.hats) EXPECT_FALSE(h->activeSelf());
  for (auto* wt : s.watches) EXPECT_FALSE(wt->activeSelf());
  EXPECT_FLOAT_EQ(s.character->healthRecovery, 2);
  EXPECT_FLOAT_EQ(s.character->healthRecoveryDelay, 4);
  EXPECT_TRUE(s.MeleeButton());
  EXPECT_EQ(s.AttackPicture(), "sprite0");
  s.pc->ChangeWeapon();
  // val holds the chosen entry of each group, and 0 is the placeholder, so nothing is chosen
  // anywhere.
  EXPECT_EQ(s.pc->val, (std::vector<int>{0, 0, 0, 0}));
}

TEST(PlayerEquipment, TheWornHatSetsTheRecovery) {
  struct Case {
    int hat;
    float rate, delay;
  };
  // Hat 1 slows the recovery from 2 to 1 and lengthens the delay from 4 to 5; hats 2 and 3 set
  // both to 0.
  for (Case c : {Case{1, 1, 5}, Case{2, 0, 0}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.hat);
    Equipped s;
    s.Wear(kHats, c.hat);
    s.Start();
    // Hats before the worn one are switched off, later ones keep their state (shown here).
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.hats[i]->activeSelf(), i + 1 >= c.hat) << i;
    EXPECT_FLOAT_EQ(s.character->healthRecovery, c.rate);
    EXPECT_FLOAT_EQ(s.character->healthRecoveryDelay, c.delay);
  }
}

// The search ends at the first worn hat: hat 1 is switched off on the way, hat 2 stays on, and hat
// 3 is not reached although it is worn too.
TEST(PlayerEquipment, OfTwoWornHatsTheFirstShowsAndLaterOnesAreLeftAlone) {
  Equipped s;
  s.Wear(kHats, 2);
  s.Wear(kHats, 3);
  s.Start();
  EXPECT_FALSE(s.hats[0]->activeSelf());
  EXPECT_TRUE(s.hats[1]->activeSelf());
  EXPECT_TRUE(s.hats[2]->activeSelf());  // after the worn one: not switched off
  EXPECT_FLOAT_EQ(s.character->healthRecovery, 0);
}

TEST(PlayerEquipment, WatchesFollowTheirOwnCategory) {
  Equipped s;
  s.Wear(kWatches, 2);
  // A hat with another number is worn as well, so mixing up the two categories would show the
  // wrong watch.
  s.Wear(kHats, 1);
  s.Start();
  EXPECT_FALSE(s.watches[0]->activeSelf());
  EXPECT_TRUE(s.watches[1]->activeSelf());
  EXPECT_TRUE(s.hats[0]->activeSelf());
}

// The search stops at the worn watch: a later watch keeps the state the scene gave it.
TEST(PlayerEquipment, WatchesAfterTheWornOneAreLeftAlone) {
  struct Case {
    int worn;
    bool first, second;
  };
  for (Case c : {Case{1, true, true}, Case{2, false, true}, Case{0, false, false}}) {
    SCOPED_TRACE(c.worn);
    Equipped s;
    if (c.worn) s.Wear(kWatches, c.worn);
    s.Start();
    EXPECT_EQ(s.watches[0]->activeSelf(), c.first);
    EXPECT_EQ(s.watches[1]->activeSelf(), c.second);
  }
}

// weaponIndex is an authored field; whatever it holds, the next change starts the cycle again
// at the first group (the sanitised build stops on an overflow while raising it).
TEST(WeaponChange, AnIndexOutsideTheGroupsStartsAgainAtTheFirst) {
  for (int index : {std::numeric_limits<int>::min(), -7, -1, 3, 4, 1000, std::numeric_limits<int>::max() - 1,
                    std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(index);
    Equipped s;
    s.Wear(0, 2);
    s.Start();
    s.pc->weaponIndex = index;
    s.pc->ChangeWeapon();
    EXPECT_EQ(s.pc->weaponIndex, 0);
    EXPECT_TRUE(s.weapons[0][2]->activeSelf());
  }
}

// Which button a change leaves, group by group: the stone button only with a stone in hand.
TEST(WeaponChange, TheStoneButtonShowsOnlyWithAStoneInHand) {
  struct Case {
    const char* what;
    int from;                         // weaponIndex before the change
    std::vector<std::pair<int, int>> worn;  // (category, item)
    int group;                        // in hand after the change
    bool stoneButton;
  };
  const Case cases[] = {
      {"a glove", 0, {{kGlovesId, 4}}, 1, false},
      {"a glove, and a stone in the next group", 0, {{kGlovesId, 2}, {kStonesId, 1}}, 1, false},
      {"a melee weapon", 2, {{kMeleeId, 5}}, 3, false},
      {"a melee weapon, and a stone worn", 2, {{kMeleeId, 1}, {kStonesId, 4}}, 3, false},
      {"a stone", 1, {{kStonesId, 5}}, 2, true},
      {"no stone: passed to the melee weapons", 1, {{kMeleeId, 1}}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Equipped s;
    for (auto [category, item] : c.worn) s.Wear(category, item);
    s.Start();
    s.gui->SetAttackButtons(false);  // what an earlier stone left
    s.pc->weaponIndex = c.from;
    s.pc->ChangeWeapon();
    EXPECT_EQ(s.pc->weaponIndex, c.group);
    EXPECT_EQ(s.StoneButton(), c.stoneButton);
    EXPECT_EQ(s.MeleeButton(), !c.stoneButton);
  }
}

TEST(WeaponChange, TheLeftHandGroupShowsItsPieceAndALaterGroupHidesAll) {
  Equipped s;
  s.Wear(kGlovesId, 4);
  s.Wear(kMeleeId, 2);
  s.Start();
  // Goes from group 0 to the gloves at index 1, where item 4 is equipped; the fourth left-hand
  // piece is pieces[3].
  s.pc->ChangeWeapon();
  EXPECT_EQ(s.pc->weaponIndex, 1);
  EXPECT_TRUE(s.pieces[3]->activeSelf());  // leftGlove
  EXPECT_EQ(s.PiecesShown(), 1);
  EXPECT_TRUE(s.weapons[1][4]->activeSelf());
  EXPECT_EQ(s.player->GetComponent<MeleeManager>()->rightHandWeapon.get(), s.weapons[1][4]);
  EXPECT_EQ(s.AttackPicture(), "sprite1");
  EXPECT_TRUE(s.MeleeButton());

  s.pc->ChangeWeapon();  // the stones group has no stone: moves on to the melee weapons
  EXPECT_EQ(s.pc->weaponIndex, 3);
  EXPECT_TRUE(s.MeleeButton());
  EXPECT_EQ(s.PiecesShown(), 0);
  EXPECT_FALSE(s.weapons[1][4]->activeSelf());
  // Passing the stones only moves the index: the melee weapon shows from a change made there.
  EXPECT_FALSE(s.weapons[3][2]->activeSelf());
  // Starting from the stones' index makes the melee group the direct next step, so this change
  // shows its weapon.
  s.pc->weaponIndex = 2;
  s.pc->ChangeWeapon();
  EXPECT_EQ(s.pc->weaponIndex, 3);
  EXPECT_TRUE(s.weapons[3][2]->activeSelf());
  EXPECT_EQ(s.player->GetComponent<MeleeManager>()->rightHandWeapon.get(), s.weapons[3][2]);
  EXPECT_EQ(s.AttackPicture(), "sprite3");
}

TEST(WeaponChange, EachLeftHandIdHasItsPiece) {
  for (int id = 1; id <= 6; ++id) {
    SCOPED_TRACE(id);
    Equipped s;
    s.Wear(kGlovesId, id);
    s.Start();
    s.pc->ChangeWeapon();
    // Indexed by glove ID and giving the index in pieces, with -1 for none: ID 1 gives piece 0, ID
    // 5 gives piece 4, while ID 6 is a valid entry without a left-hand piece.
    const int want[] = {-1, 0, 1, 2, 3, 4, -1};  // ID -> leftGloveOld, leftBracers, leftCollars, leftGlove, punk
    for (int p = 0; p < 5; ++p) EXPECT_EQ(s.pieces[p]->activeSelf(), p == want[id]) << p;
  }
}

TEST(WeaponChange, AStonesGroupWithoutARealStoneIsPassed) {
  for (bool idZero : {false, true}) {
    SCOPED_TRACE(idZero ? "stone with ID 0 equipped" : "no stone equipped");
    Equipped s;
    if (idZero) s.Wear(kStonesId, 0);
    s.Start();
    // An equip key for item 0 now matches an entry that is not the placeholder. The group must
    // still count as having no stone, so the index goes from 1 past 2 to 3.
    s.pc->weaponParent[2].weaponObject[3].ID = 0;  // an ID 0 entry past the placeholder
    s.pc->weaponIndex = 1;
    s.pc->ChangeWeapon();
    EXPECT_EQ(s.pc->weaponIndex, 3);
    EXPECT_TRUE(s.MeleeButton());
  }
}

TEST(WeaponChange, AnEquippedStoneShowsTheThrowButton) {
  Equipped s;
  s.Wear(kStonesId, 1);
  s.Wear(kStonesId, 3);  // several equipped: the last one wins
  s.Start();
  s.pc->weaponIndex = 1;
  s.pc->ChangeWeapon();
  EXPECT_EQ(s.pc->weaponIndex, 2);
  // Items 1 and 3 are both equipped and the later match replaces the earlier one, the reverse of
  // how hats are chosen.
  EXPECT_EQ(s.pc->val[2], 3);
  EXPECT_TRUE(s.StoneButton());
  s.pc->ChangeWeapon();  // leaving the stones brings the melee button back
  EXPECT_TRUE(s.MeleeButton());
}

TEST(WeaponChange, TheCycleWrapsFromTheLastGroupToTheFirst) {
  Equipped s;
  // Category 0 is the bare hands group. Giving it a chosen item keeps it from being passed, so the
  // change from index 3 stops at 0.
  s.Wear(0, 2);
  s.Start();
  s.pc->weaponIndex = 3;
  s.pc->ChangeWeapon();
  EXPECT_EQ(s.pc->weaponIndex, 0);
  EXPECT_TRUE(s.weapons[0][2]->activeSelf());
  EXPECT_EQ(s.AttackPicture(), "sprite0");
}

TEST(WeaponChange, AGroupWithNothingChosenIsPassedWithoutLookingAtTheNext) {
  Equipped s;  // nothing worn: from the last group, group 0 is passed and group 1 taken
  s.Start();
  s.pc->weaponIndex = 3;
  s.pc->ChangeWeapon();
  // Group 1 has nothing chosen either, yet the index rests there: one change passes over one group
  // without testing the next. Nothing is shown for it, so the button keeps its earlier picture.
  EXPECT_EQ(s.pc->weaponIndex, 1);
  EXPECT_EQ(s.PiecesShown(), 0);
  EXPECT_EQ(s.AttackPicture(), "sprite0");
}

TEST(WeaponChange, EmptyGroupsAndAnEmptyListAreSkipped) {
  {
    Equipped s;
    s.Start({0, kGlovesId});
    // A group can be in the list and have no entries at all. Two changes are made so that the
    // cycle both reaches this group and moves on from it.
    s.pc->weaponParent[1].weaponObject.clear();
    s.pc->ChangeWeapon();
    s.pc->ChangeWeapon();
    s.pc->ThrowStone();
    EXPECT_EQ(s.Stones(), 0u);
  }
  {
    Equipped s;
    // With no groups there is no index to wrap around to, so both calls have to return without
    // touching the list.
    s.Start({});
    s.pc->ChangeWeapon();
    s.pc->ThrowStone();
    EXPECT_TRUE(s.pc->val.empty());
    EXPECT_TRUE(s.MeleeButton());
  }
}

TEST(StoneThrow, NothingBeforeTheFirstWeaponChange) {
  Equipped s;
  s.Wear(kStonesId, 2);
  s.Start();
  // The stone is equipped, but the choice is worked out by ChangeWeapon, so until that has run
  // there is nothing to throw.
  s.pc->ThrowStone();
  s.w.Frame();
  EXPECT_EQ(s.Stones(), 0u);
}

TEST(StoneThrow, TheCopyFliesAlongThePlayersFacingAndIsRemovedLater) {
  Equipped s;
  s.Wear(kStonesId, 2);
  s.Start();
  s.player->SetEulerAngles({0, 90, 0});  // facing +x
  // From index 1 the next change lands on the stones at index 2.
  s.pc->weaponIndex = 1;
  s.pc->ChangeWeapon();
  ASSERT_TRUE(s.StoneButton());
  s.pc->ThrowStone();
  ASSERT_EQ(s.Stones(), 1u);
  Rigidbody* body = s.w.FindComponents<Rigidbody>().front();
  // Compared before any frame has run, while the copy is still where it was created.
  EXPECT_LT(Distance(body->gameObject().position(), s.stonePos->position()), 1e-4f);
  EXPECT_TRUE(s.weapons[2][2]->activeSelf());  // the stone in hand shows
  // The throw needs simulated frames before it shows as velocity. With the player turned to +x,
  // the speed must be along x with next to none along z.
  s.w.RunFrames(3);
  EXPECT_GT(body->velocity.x, 5);
  EXPECT_LT(std::abs(body->velocity.z), 1e-3f);
  EXPECT_GT(body->angularVelocity.Length(), 0);
  s.w.RunSeconds(PlayerController::kStoneLifetime + 0.1);
  EXPECT_EQ(s.Stones(), 0u);
  // The timed removal takes the thrown copy; the stone in the hand is a separate object and stays.
  EXPECT_TRUE(s.weapons[2][2]->activeSelf());
}

// ThrowStone throws the stone in hand and nothing else: not a glove, not a melee weapon.
TEST(StoneThrow, OnlyAStoneInHandFlies) {
  struct Case {
    const char* what;
    int from;
    std::pair<int, int> worn;
    size_t copies;
  };
  const Case cases[] = {
      {"a glove in hand", 0, {kGlovesId, 4}, 0},
      {"a melee weapon in hand", 2, {kMeleeId, 2}, 0},
      {"a stone in hand", 1, {kStonesId, 2}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Equipped s;
    s.Wear(c.worn.first, c.worn.second);
    s.Start();
    s.pc->weaponIndex = c.from;
    s.pc->ChangeWeapon();
    s.pc->ThrowStone();
    EXPECT_EQ(s.Stones(), c.copies);
  }
}

// An authored choice list that rests on the stones' "nothing chosen" entry holds no stone.
TEST(StoneThrow, TheStonesPlaceholderIsNotAStone) {
  Equipped s;
  s.Start();
  s.pc->weaponParent[2].weaponObject[0].weaponObj = s.Piece("pebble");
  s.pc->val = {0, 0, 0, 0};
  s.pc->weaponIndex = 2;
  s.pc->ThrowStone();
  EXPECT_EQ(s.Stones(), 0u);
}

// A stone held still in the hand (a kinematic body) still flies once thrown; the one in hand
// stays still.
TEST(StoneThrow, AKinematicStoneInHandFliesWhenThrown) {
  Equipped s;
  s.Wear(kStonesId, 2);
  s.Start();
  auto* held = s.weapons[2][2]->AddComponent<Rigidbody>();
  held->isKinematic = true;
  held->useGravity = false;
  s.player->SetEulerAngles({0, 90, 0});
  s.pc->weaponIndex = 1;
  s.pc->ChangeWeapon();
  s.pc->ThrowStone();
  s.w.RunFrames(3);
  ASSERT_EQ(s.Stones(), 2u);
  Rigidbody* copy = nullptr;
  for (Rigidbody* b : s.w.FindComponents<Rigidbody>())
    if (b != held) copy = b;
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isKinematic);
  EXPECT_GT(copy->velocity.x, 5);
  EXPECT_TRUE(held->isKinematic);
  EXPECT_LT(held->velocity.Length(), 1e-6f);
}

TEST(StoneThrow, TheAttackRoutinePlaysItsAnimationAfterATenth) {
  Equipped s;
  s.Start();
  auto* anim = s.player->GetComponent<Animator>();
  s.pc->StartRoutine(s.pc->StoneAttack());
  // The delay of a tenth of a second ends between the fifth and the seventh frame, so the state is
  // checked on either side of it.
  s.w.RunFrames(5);
  EXPECT_NE(anim->currentState(), "StoneAttack");
  s.w.RunFrames(2);
  EXPECT_EQ(anim->currentState(), "StoneAttack");
}

TEST(StoneThrow, TheSceneThrowerUsesItsOwnFacing) {
  Equipped s;
  s.Start();
  // The stone to copy is a template rather than a scene object, and the count of one below is the
  // copy alone.
  SceneObject& stone = s.w.CreateTemplate("Stone");
  SceneObject& thrower = s.w.CreateObject("Thrower");
  thrower.SetEulerAngles({0, -90, 0});  // facing -x
  auto* m = thrower.AddComponent<ThrowStoneManager>();
  m->stonePrefab = &stone;
  // The thrower serves as its own release point, so position and facing both come from one object.
  m->stonePos = &thrower;
  m->stoneSpeed = 300;
  m->ThrowStoneAttack();
  s.w.RunFrames(2);
  ASSERT_EQ(s.Stones(), 1u);
  EXPECT_LT(s.w.FindComponents<Rigidbody>().front()->velocity.x, -2);
  s.w.RunSeconds(PlayerController::kStoneLifetime + 0.1);
  EXPECT_EQ(s.Stones(), 0u);
}

TEST(WeaponButtons, SwapCyclesAndStoneThrows) {
  Equipped s;
  s.Wear(kStonesId, 1);
  s.Start();
  SceneObject& ui = s.gui->gameObject();
  auto* swapButton = s.Widget<Button>("Swap", &ui);
  swapButton->gameObject().AddComponent<ChangeWeaponButton>();
  s.btnStoneAttack->gameObject().AddComponent<StoneAttackButton>()->throwDelay = 0.25f;
  // A click before this frame would find no handler on the swap button. The stone button is hidden
  // at this point and needs a frame of its own once it is shown.
  s.w.Frame();  // the buttons wire themselves before their first frame
  swapButton->Click();
  EXPECT_EQ(s.pc->weaponIndex, 2);
  ASSERT_TRUE(s.StoneButton());
  s.w.Frame();  // the stone button, just shown, wires itself
  s.btnStoneAttack->Click();
  // Ten frames fall short of the 0.25 second delay and eighteen go past it, so the stone appears
  // between the two checks.
  s.w.RunFrames(10);
  EXPECT_EQ(s.Stones(), 0u);
  s.w.RunFrames(8);
  EXPECT_EQ(s.Stones(), 1u);
  EXPECT_EQ(s.player->GetComponent<Animator>()->currentState(), "StoneAttack");
}

// The stone button picks the stone at the press and throws it at the swing, 0.4 s later. What
// happens to the weapons in between: a swap away throws nothing (no melee weapon flies), a swap
// round to the stones again throws the stone picked at the press, even when the shop has
// equipped another one meanwhile.
TEST(WeaponButtons, TheThrowTakesTheStoneChosenAtThePress) {
  struct Case {
    const char* what;
    int swaps;          // weapon changes 0.2 s after the press
    bool wearAnother;   // stone 3 equipped instead of stone 1 before the swaps
    int group;          // in hand at the swing
    const char* thrown;  // name of the thrown copy, or "" for none
  };
  const Case cases[] = {
      {"no swap", 0, false, 2, "w2_1"},
      {"swap to the melee weapon", 1, false, 3, ""},
      {"swap on to the gloves", 2, false, 1, ""},  // bare hands have nothing chosen: passed
      {"swap round to the stones", 3, false, 2, "w2_1"},
      {"swap round to another stone", 3, true, 2, "w2_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Equipped s;
    s.Wear(kStonesId, 1);
    s.Wear(kMeleeId, 2);
    s.Start();
    auto* button = s.btnStoneAttack->gameObject().AddComponent<StoneAttackButton>();
    ASSERT_FLOAT_EQ(button->throwDelay, 0.4f);
    s.pc->weaponIndex = 1;
    s.pc->ChangeWeapon();
    ASSERT_TRUE(s.StoneButton());
    s.w.Frame();  // the stone button wires itself
    s.btnStoneAttack->Click();
    s.w.RunSeconds(0.2);
    if (c.wearAnother) {
      Prefs(s.w).SetInt(item_keys::Equip(kStonesId, 1), 0);
      s.Wear(kStonesId, 3);
    }
    for (int i = 0; i < c.swaps; ++i) s.pc->ChangeWeapon();
    ASSERT_EQ(s.pc->weaponIndex, c.group);
    s.w.RunSeconds(0.15);
    EXPECT_EQ(s.Stones(), 0u) << "not before the swing";
    s.w.RunSeconds(0.1);
    std::vector<std::string> thrown;
    for (Rigidbody* b : s.w.FindComponents<Rigidbody>()) thrown.push_back(b->gameObject().name());
    EXPECT_EQ(thrown, c.thrown[0] ? std::vector<std::string>{c.thrown} : std::vector<std::string>{});
  }
}

TEST(WeaponButtons, APressWithoutAPlayerDoesNothing) {
  test::PlayScene s;
  s.AddGui();
  auto* b = s.Widget<Button>("Stone", &s.gui->gameObject());
  b->gameObject().AddComponent<StoneAttackButton>();
  // Both handlers sit on one button, so a single click tries the throw and the weapon change
  // without a player.
  b->gameObject().AddComponent<ChangeWeaponButton>();
  s.w.Frame();
  b->Click();
  // Runs long enough for a delayed throw to happen, since checking straight after the click would
  // prove little.
  s.w.RunFrames(60);
  EXPECT_EQ(s.w.FindComponents<Rigidbody>().size(), 0u);
}

}  // namespace
}  // namespace recess

namespace recess {
namespace {

TEST(WeaponButtons, KeyboardShortcutsPressShownButtonsOnly) {
  Equipped s;
  s.Wear(kStonesId, 1);
  s.Start();
  auto* swap = s.Widget<Button>("Swap", &s.gui->gameObject())->gameObject().AddComponent<ChangeWeaponButton>();
  swap->shortcut = "q";
  auto* stone = s.btnStoneAttack->gameObject().AddComponent<StoneAttackButton>();
  stone->shortcut = "f";
  // With no delay to wait out, the stone is expected within the few frames that follow the key
  // press.
  stone->throwDelay = 0;
  Input& in = s.w.Get<Input>();
  // Press and release get a frame each, so the buttons see the key go down in one frame and up in
  // the next.
  auto tap = [&](const char* key) {
    in.Press(key);
    s.w.Frame();
    in.Release(key);
    s.w.Frame();
  };
  tap("f");  // the stone button is hidden while the melee button shows
  EXPECT_EQ(stone->pressCount(), 0);
  // No gloves are equipped, so one press passes group 1 and stops at the stones, which brings up
  // the button that the next "f" needs.
  tap("q");
  EXPECT_EQ(swap->pressCount(), 1);
  EXPECT_EQ(s.pc->weaponIndex, 2);
  ASSERT_TRUE(s.StoneButton());
  tap("f");
  EXPECT_EQ(stone->pressCount(), 1);
  s.w.Frame();
  EXPECT_EQ(s.Stones(), 1u);
}

}  // namespace
}  // namespace recess
