// What the player wears and fights with. The player never reads the shop's catalogue: its own
// hat, watch and weapon lists carry the shop's IDs, and the equip keys link the two.

#include "player/equipment.h"

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/packages/melee.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"

namespace recess {

namespace {

constexpr int kLeftHandGroupId = 1;  // its weapons are left-hand pieces
constexpr int kStonesGroupId = 3;


void SetAttackButtons(bool melee) {
  if (GUIHandler* gui = Gui()) gui->SetAttackButtons(melee);
}

}  // namespace

SceneObject* ThrowCopy(World& w, const SceneObject& stone, const SceneObject& from, Vec3 direction, float speed,
                       double lifetime) {
  SceneObject& copy = w.Instantiate(stone, from.position(), from.rotation());
  // The stone in the hand may be held still; its copy always flies.
  auto* body = copy.GetComponent<Rigidbody>();
  if (!body) body = copy.AddComponent<Rigidbody>();
  body->isKinematic = false;
  Vec3 push = direction * speed;
  body->AddForce(push);
  body->AddTorque(push);
  SoundPlayer::EffectAt("Throw", from.position());
  copy.AddComponent<ImpactSound>()->sound = "Thud";
  // A long fight would otherwise pile up stones.
  w.Destroy(&copy, lifetime);
  return &copy;
}

// --- hats and watches ---------------------------------------------------------------------------

void PlayerController::AssignEquipedHat(int index) {
  for (Hats& h : hat) {
    SetShown(h.hatObj, false);
    if (!item_keys::IsEquipped(world(), index, h.ID)) continue;
    SetShown(h.hatObj, true);
    if (auto* cc = GetComponent<CharacterController>()) {
      bool healing = h.ID == 1;
      cc->healthRecovery = healing ? 1.0f : 0.0f;
      cc->healthRecoveryDelay = healing ? 5.0f : 0.0f;
    }
    return;  // hats after the worn one keep their state
  }
}

void PlayerController::AssignEquipedWatch(int index) {
  for (Watches& wt : watch) {
    SetShown(wt.watchObj, false);
    if (!item_keys::IsEquipped(world(), index, wt.ID)) continue;
    SetShown(wt.watchObj, true);
    return;
  }
}

// --- weapons --------------------------------------------------------------------------------------

void PlayerController::SetAttackPicture(const std::string& sprite) {
  GUIHandler* gui = Gui();
  Button* b = gui ? gui->gamePlayUI.btnAttack.get() : nullptr;
  if (auto* picture = b ? b->GetComponent<Image>() : nullptr) picture->SetSprite(sprite);
}

void PlayerController::AdvanceWeaponIndex() {
  // The index is an authored field: checked before it is raised.
  if (weaponIndex < 0 || static_cast<size_t>(weaponIndex) + 1 >= weaponParent.size()) weaponIndex = 0;
  else ++weaponIndex;
}

// The weapon chosen in the current group; null before the first change or when the group does
// not hold the chosen position.
const PlayerController::Gloves::WeaponObject* PlayerController::ChosenWeapon() const {
  if (weaponIndex < 0 || static_cast<size_t>(weaponIndex) >= weaponParent.size()) return nullptr;
  if (static_cast<size_t>(weaponIndex) >= val.size()) return nullptr;
  const Gloves& g = weaponParent[static_cast<size_t>(weaponIndex)];
  int pos = val[static_cast<size_t>(weaponIndex)];
  if (pos < 0 || static_cast<size_t>(pos) >= g.weaponObject.size()) return nullptr;
  return &g.weaponObject[static_cast<size_t>(pos)];
}

void PlayerController::ChangeWeapon() {
  val.assign(weaponParent.size(), 0);
  if (!weaponParent.empty()) SetAttackPicture(weaponParent.front().weaponSprite);
  SetAttackButtons(true);
  if (weaponParent.empty()) return;

  for (size_t g = 0; g < weaponParent.size(); ++g) {
    const Gloves& group = weaponParent[g];
    for (size_t i = 0; i < group.weaponObject.size(); ++i) {
      const Gloves::WeaponObject& w = group.weaponObject[i];
      SetShown(w.weaponObj, false);
      // The last equipped entry wins; ID 0 never counts.
      if (w.ID != 0 && item_keys::IsEquipped(world(), group.ID, w.ID)) val[g] = static_cast<int>(i);
    }
  }

  AdvanceWeaponIndex();
  if (weaponParent[static_cast<size_t>(weaponIndex)].ID == kStonesGroupId) {
    if (val[static_cast<size_t>(weaponIndex)] != 0) {
      SetAttackButtons(false);
    } else {
      SetAttackButtons(true);
      AdvanceWeaponIndex();
    }
  } else {
    if (val[static_cast<size_t>(weaponIndex)] == 0) AdvanceWeaponIndex();
    const Gloves& group = weaponParent[static_cast<size_t>(weaponIndex)];
    int chosen = val[static_cast<size_t>(weaponIndex)];
    if (const Gloves::WeaponObject* w = ChosenWeapon()) {
      SetShown(w->weaponObj, true);
      bool own = chosen != 0 && !group.weaponSprite.empty();
      SetAttackPicture(own ? group.weaponSprite : weaponParent.front().weaponSprite);
      if (auto* melee = GetComponent<MeleeManager>()) melee->rightHandWeapon = w->weaponObj;
    }
  }

  const Gloves& group = weaponParent[static_cast<size_t>(weaponIndex)];
  const Gloves::WeaponObject* w = ChosenWeapon();
  if (group.ID == kLeftHandGroupId) {
    if (w) {
      switch (w->ID) {
        case 1: SetShown(leftGloveOld, true); break;
        case 2: SetShown(leftBracers, true); break;
        case 3: SetShown(leftCollars, true); break;
        case 4: SetShown(leftGlove, true); break;
        case 5: SetShown(leftPunkBracers, true); break;
        default: break;
      }
    }
  } else {
    if (group.ID == kStonesGroupId && w && w->ID != 0) SetAttackButtons(false);
    for (auto* piece : {&leftGloveOld, &leftGlove, &leftCollars, &leftBracers, &leftPunkBracers})
      SetShown(*piece, false);
  }
}

const PlayerController::Gloves::WeaponObject* PlayerController::StoneInHand() const {
  const Gloves::WeaponObject* w = ChosenWeapon();  // null before the first weapon change
  if (!w || weaponParent[static_cast<size_t>(weaponIndex)].ID != kStonesGroupId) return nullptr;
  return val[static_cast<size_t>(weaponIndex)] != 0 ? w : nullptr;
}

// Only stones fly: a melee weapon or a glove in hand is never thrown.
void PlayerController::ThrowStone() {
  if (const Gloves::WeaponObject* w = StoneInHand()) ThrowStone(*w);
}

void PlayerController::ThrowStone(const Gloves::WeaponObject& chosen) {
  if (!StoneInHand()) return;
  SceneObject* stone = chosen.weaponObj.get();
  SceneObject* from = stonePos.get();
  if (!stone || !from) return;
  stone->SetActive(true);
  ThrowCopy(world(), *stone, *from, gameObject().forward(), chosen.stoneSpeed, kStoneLifetime);
}

Routine PlayerController::StoneAttack() {
  co_await Wait(0.1);
  if (auto* anim = GetComponent<Animator>()) anim->Play("StoneAttack");
  co_await Wait(0.7);
}

// --- the buttons and the stone thrower -----------------------------------------------------------

void ChangeWeaponButton::OnPressed() {
  if (PlayerController* p = PlayerController::ins.ptr()) p->ChangeWeapon();
}

// The stone is chosen at the press; the throw comes at the swing, and a weapon swap in between
// must not send the new weapon flying.
void StoneAttackButton::OnPressed() {
  PlayerController* p = PlayerController::ins.ptr();
  if (!p) return;
  p->StartRoutine(p->StoneAttack());
  const PlayerController::Gloves::WeaponObject* inHand = p->StoneInHand();
  if (!inHand) return;
  Invoke(throwDelay, [thrower = Ref<PlayerController>(p), stone = *inHand] {
    if (PlayerController* t = thrower.get()) t->ThrowStone(stone);
  });
}

void ThrowStoneManager::ThrowStoneAttack() {
  SceneObject* stone = stonePrefab.get();
  SceneObject* from = stonePos.get();
  if (!stone || !from) return;
  ThrowCopy(world(), *stone, *from, gameObject().forward(), stoneSpeed, PlayerController::kStoneLifetime);
}

}  // namespace recess
