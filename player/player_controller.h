#pragma once
// The game's behaviour on the player character: the level's zones (race waypoints, homework,
// moving between the main set and the class room, the zones that finish a level), the action
// button, the actions started from action triggers, and the activity routines that end a
// level. The character package's controller, melee input and health sit next to it.

#include <string>
#include <string_view>
#include <vector>

#include "level/levels.h"
#include "platform/core/world.h"
#include "world/side_mission_item.h"

namespace recess {

class ActionTrigger;
class Collider;

class PlayerController : public ComponentOf<PlayerController> {
 public:
  static constexpr std::string_view kTypeName = "PlayerController";

  /// One weapon group of the character, in cycling order.
  struct Gloves {
    struct WeaponObject {
      std::string name;
      Ref<SceneObject> weaponObj;
      Ref<SceneObject> leftHabdWeapon;
      std::string weaponSprite;
      float stoneSpeed = 0;
      int ID = 0;

      void Fields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "weaponObj", weaponObj);
        Field(v, "leftHabdWeapon", leftHabdWeapon);
        Field(v, "weaponSprite", weaponSprite);
        Field(v, "stoneSpeed", stoneSpeed);
        Field(v, "ID", ID);
      }
    };

    std::string name;
    std::string weaponSprite;  ///< attack button picture while the group is in use
    int ID = 0;                ///< the shop category of the group's items
    std::vector<WeaponObject> weaponObject;

    void Fields(FieldVisitor& v) {
      Field(v, "name", name);
      Field(v, "weaponSprite", weaponSprite);
      Field(v, "ID", ID);
      Field(v, "weaponObject", weaponObject);
    }
  };

  struct Hats {
    std::string name;
    int ID = 0;
    Ref<SceneObject> hatObj;

    void Fields(FieldVisitor& v) {
      Field(v, "name", name);
      Field(v, "ID", ID);
      Field(v, "hatObj", hatObj);
    }
  };

  struct Watches {
    std::string name;
    int ID = 0;
    Ref<SceneObject> watchObj;

    void Fields(FieldVisitor& v) {
      Field(v, "name", name);
      Field(v, "ID", ID);
      Field(v, "watchObj", watchObj);
    }
  };

  static inline ClassWide<Ref<PlayerController>> ins{};

  Ref<SceneObject> arrow;
  /// Finished paintings, shown one per completed painting.
  std::vector<Ref<SceneObject>> paingObj;
  Ref<SceneObject> leftGloveOld;
  Ref<SceneObject> leftGlove;
  Ref<SceneObject> leftCollars;
  Ref<SceneObject> leftBracers;
  Ref<SceneObject> leftPunkBracers;
  Ref<SceneObject> stonePos;
  /// Cleaning tool shown in the hand after cleaning; optional.
  Ref<SceneObject> cleanObjInHand;
  std::vector<Gloves> weaponParent;
  std::vector<Hats> hat;
  std::vector<Watches> watch;
  int weaponIndex = 0;
  int hatIndex = 0;
  int watchIndex = 0;
  int len = 0;
  /// Homework collected in the current level; restarts with every player.
  static inline ClassWide<int> homework{0};
  /// Race waypoints passed; restarts when a side mission starts.
  static inline ClassWide<int> raceWayPointCount{0};
  std::vector<int> val;
  /// Paintings completed; restarts only after the last one of a level.
  static inline ClassWide<int> painting{0};
  /// The side mission being played.
  Ref<vSideMissionItem> vsidemissionitem;

  // --- engine callbacks -----------------------------------------------------------------
  void Awake() override;
  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void LateUpdate() override;

  // --- the action button and actions ----------------------------------------------------
  void ShowActionButton();
  void HideActionButton();
  /// Called by the action handler just before it plays a trigger's animation.
  void PerformAction(ActionTrigger& trigger);

  /// Switches off every drawn body part of the character (it keeps running unseen, but no
  /// longer walks: the movement input stays off from then on).
  void PlayerSkinnedHandler();
  bool hidden() const { return hidden_; }

  // --- equipment (equipment.cpp) --------------------------------------------------------
  /// Shows the hat equipped in shop category `index`; hat ID 1 also heals slowly.
  void AssignEquipedHat(int index);
  void AssignEquipedWatch(int index);
  /// Arms the player with the equipped item of the next weapon group that has one.
  void ChangeWeapon();
  /// Throws a copy of the stone in hand along the player's facing; nothing when none is.
  void ThrowStone();
  /// Throws `chosen` (a stone picked earlier, at the press of the throw) if a stone is still in
  /// hand now: a swap to another weapon meanwhile throws nothing.
  void ThrowStone(const Gloves::WeaponObject& chosen);
  /// The stone in hand: the current group is the stones and one of them is chosen.
  const Gloves::WeaponObject* StoneInHand() const;
  Routine StoneAttack();
  /// Seconds a thrown stone lies around before it is removed.
  static constexpr double kStoneLifetime = 5;

  // --- activity routines ----------------------------------------------------------------
  Routine HomeWork(float _time);
  Routine iSitInClass();
  Routine iLevelUpFun(float _time, bool isLevelUp);
  Routine iCutScene();
  Routine SideMission();
  Routine EndSideMission();
  Routine Talk();
  Routine Idle();
  Routine Clean();
  Routine Painting();
  Routine iFinishGameScene();
  /// The conversation that comes after the activity.
  Routine ClosingDialogue();

  void VisitFields(FieldVisitor& v) override;
  static void DescribeOps(OpTable<PlayerController>& t);

 private:
  void WireActionHandler();
  /// False when `obj` was already taken by an earlier zone event (a second collider of the
  /// player, or re-entering a zone that is being removed).
  bool Consume(SceneObject& obj);
  void Fade();
  void InputFreeze();
  void PlaceAt(SceneObject& target, const Ref<SceneObject>& spot);
  void DestroyAllEnemies();
  void AdvanceWeaponIndex();
  const Gloves::WeaponObject* ChosenWeapon() const;
  void SetAttackPicture(const std::string& sprite);

  void HoldStill();

  std::vector<ObjectId> consumed_;
  bool hidden_ = false;
};

}  // namespace recess
