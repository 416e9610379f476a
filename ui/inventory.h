#pragma once
// The shop's widget and catalogue record. The controller shell needs only the two currency
// texts; the catalogue (categories, tiles, item details) comes with the shop.

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

struct Inventory {
  Ref<Text> txtCash;
  Ref<Text> txtDiamonds;

  void Fields(FieldVisitor& v) {
    Field(v, "txtCash", txtCash);
    Field(v, "txtDiamonds", txtDiamonds);
  }
};

}  // namespace recess
