#pragma once
// Cash drops: an enemy carrying an EnemyCashHandler leaves one pick-up a second after its
// death, a unit above where it is then; the pick-up (vCashItem, the game's extension of the
// package's cash pick-up) pays its value to the collector tagged `tagFilter`, once.

#include <string>
#include <string_view>

#include "platform/core/world.h"
#include "platform/packages/actions.h"
#include "platform/packages/character.h"

namespace recess {

class EnemyCashHandler : public ComponentOf<EnemyCashHandler> {
 public:
  static constexpr std::string_view kTypeName = "EnemyCashHandler";

  /// The handler created last; nothing reads it.
  static inline ClassWide<Ref<EnemyCashHandler>> ins{};

  Ref<SceneObject> cashPrefab;
  /// Kept with the handler; the amount paid is the pick-up's own value.
  int priceValue = 0;

  /// Drops one pick-up after 1 s (started by the death handler).
  Routine Init();

  void Awake() override { ins = Ref<EnemyCashHandler>(this); }
  void VisitFields(FieldVisitor& v) override {
    Field(v, "cashPrefab", cashPrefab);
    Field(v, "priceValue", priceValue);
  }
  static void DescribeOps(OpTable<EnemyCashHandler>& t) { t.Op("Init", &EnemyCashHandler::Init); }
};

class vCashItem : public SubclassOf<vCashItem, CashPickup> {
 public:
  static constexpr std::string_view kTypeName = "vCashItem";

  int value = 0;
  /// Exact tag of the collector's object.
  std::string tagFilter = "Player";

  void OnTriggerEnter(Collider& other) override;
  void VisitFields(FieldVisitor& v) override {
    Field(v, "value", value);
    Field(v, "tagFilter", tagFilter);
  }

 protected:
  void OnCollected() override;
};

}  // namespace recess
