#pragma once
// The two preference keys of a shop item, shared by the shop (which writes them) and the
// player's equipment (which reads them): "<category ID>,<item ID>Buy" and "...Equiped".
// Only a stored 1 counts; absent keys read 0.

#include <string>

#include "platform/core/world.h"
#include "platform/storage/stores.h"

namespace recess::item_keys {

inline std::string Bought(int categoryId, int itemId) {
  return std::to_string(categoryId) + "," + std::to_string(itemId) + "Buy";
}

inline std::string Equip(int categoryId, int itemId) {
  return std::to_string(categoryId) + "," + std::to_string(itemId) + "Equiped";
}

inline bool IsOwned(World& w, int categoryId, int itemId) { return Prefs(w).GetInt(Bought(categoryId, itemId)) == 1; }

inline bool IsEquipped(World& w, int categoryId, int itemId) {
  return Prefs(w).GetInt(Equip(categoryId, itemId)) == 1;
}

}  // namespace recess::item_keys
