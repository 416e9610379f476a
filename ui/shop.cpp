// The shop of the UI controller: category tabs, item tiles, the details view, buying and
// equipping. Ownership and the equipped item of each category live in the item keys only.

#include <string>

#include "platform/audio/audio.h"
#include "profile/global_handler.h"
#include "ui/gui_handler.h"
#include "ui/item_keys.h"

namespace recess {

namespace {

// At 0.002, one real second moves game time on by 2 ms.
constexpr float kShopTimeScale = 0.002f;  // not 0: the level keeps crawling behind the shop
const char* const kEquipLabel = "EQUIP";
const char* const kEquipedLabel = "EQUIPED";

void SetPicture(const Ref<Image>& image, const std::string& sprite) {
  if (Image* i = image.get()) {
    i->SetSprite(sprite);
    i->preserveAspect = true;
  }
}

void SetLabel(const Ref<Text>& text, std::string s) {
  if (Text* t = text.get()) t->SetText(std::move(s));
}

// Maps the catalogue's 0..100 onto 0..1: a power of 75 sets the slider to 0.75.
void SetSlider(const Ref<Slider>& slider, float power) {
  if (Slider* s = slider.get()) s->SetValue(power / 100);
}

}  // namespace

void GUIHandler::DescribeShopOps(OpTable<GUIHandler>& t) {
  t.Op("ItemClick", &GUIHandler::ItemClick)
      .Op("ItemDetailClick", &GUIHandler::ItemDetailClick)
      .Op("Buy", &GUIHandler::Buy)
      .Op("Equip", &GUIHandler::Equip)
      .Op("OpenInventory", &GUIHandler::OpenInventory)
      .Op("CloseInventory", &GUIHandler::CloseInventory)
      .Op("UnlockInventoryItem", &GUIHandler::UnlockInventoryItem)
      .Op("PowerHanler", &GUIHandler::PowerHanler)
      .Op("ActivePower", &GUIHandler::ActivePower)
      .Op("ActiveNameDescription", &GUIHandler::ActiveNameDescription)
      .Op("InActiveAllComponents", &GUIHandler::InActiveAllComponents)
      .Op("SetTextOnImage", &GUIHandler::SetTextOnImage)
      .Op("SetAttackButtons", &GUIHandler::SetAttackButtons);
}

// Tab labels, then the first category in the grid.
void GUIHandler::ShopStartUp() {
  for (auto& category : inventory.itemsData) SetLabel(category.headerText, category.name);
  ItemClick(1);
}

// --- lookups: every position the shop keeps may point past what the scene holds -------------

Inventory::ItemsData* GUIHandler::SelectedCategory() {
  // Tab numbers count from 1: itemIndex 1 gives itemsData[0], while 0 or size + 1 gives null.
  auto& all = inventory.itemsData;
  if (itemIndex < 1 || static_cast<size_t>(itemIndex) > all.size()) return nullptr;
  return &all[static_cast<size_t>(itemIndex - 1)];
}

// Takes a position counted from 0, while itemDetailIndex and equiped count from 1; their users
// subtract 1, so a 0 there arrives as -1 and gives null.
Inventory::ItemsData::ItemsDetail* GUIHandler::ItemAt(int p) {
  Inventory::ItemsData* c = SelectedCategory();
  if (!c || p < 0 || static_cast<size_t>(p) >= c->itemsDetails.size()) return nullptr;
  return &c->itemsDetails[static_cast<size_t>(p)];
}

// Item numbers come from the scene's buttons, so any int may arrive: checked before the
// 1-based number is turned into a position.
Inventory::ItemsData::ItemsDetail* GUIHandler::ItemNumbered(int n) { return n < 1 ? nullptr : ItemAt(n - 1); }

// A category may hold more items than the grid has tiles; null then tells the caller that the item
// has nothing to draw on.
Inventory::ItemImages* GUIHandler::TileAt(int p) {
  auto& tiles = inventory.itemImages1;
  if (p < 0 || static_cast<size_t>(p) >= tiles.size()) return nullptr;
  return &tiles[static_cast<size_t>(p)];
}

// --- widgets ----------------------------------------------------------------------------------

void GUIHandler::ActivePower(bool v) {
  SetShown(inventory.attack, v);
  SetShown(inventory.stun, v);
  SetShown(inventory.crit, v);
}

void GUIHandler::ActiveNameDescription(bool b) {
  SetShown(inventory.itemName, b);
  SetShown(inventory.itemDescription, b);
}

// Hides all three before showing one, so at most one of them is visible. ItemClick passes an empty
// reference for a category without items, which leaves none.
void GUIHandler::ActiveInventoryButtons(const Ref<SceneObject>& btnTemp) {
  SetShown(inventory.btnEquip, false);
  SetShown(inventory.btnEquiped, false);
  SetShown(inventory.btnBuy, false);
  SetShown(btnTemp, true);
}

// Clears all tiles, since the next category may be shorter: after eight items, a category of five
// would otherwise leave tiles 5 to 7 showing old pictures.
void GUIHandler::InActiveAllComponents() {
  for (auto& tile : inventory.itemImages1) {
    SetShown(tile.imageParent, false);
    SetShown(tile.itemImage, false);
  }
  SetShown(inventory.selectedItemImage, false);
  ActivePower(false);
}

// The caption comes from equipText, so callers set that first.
void GUIHandler::SetTextOnImage(int ind) {
  if (Inventory::ItemImages* tile = TileAt(ind)) SetLabel(tile->txtDetail, equipText.get());
}

void GUIHandler::SetAttackButtons(bool b) {
  SetShown(gamePlayUI.btnAttack, b);
  SetShown(gamePlayUI.btnStoneAttack, !b);
}

// --- browsing ---------------------------------------------------------------------------------

void GUIHandler::ItemClick(int index) {
  InActiveAllComponents();
  if (index <= 0 || static_cast<size_t>(index) > inventory.itemsData.size()) return;
  itemIndex = index;
  Inventory::ItemsData& c = *SelectedCategory();

  for (size_t p = 0; p < c.itemsDetails.size(); ++p) {
    if (Inventory::ItemImages* tile = TileAt(static_cast<int>(p))) {
      SetShown(tile->imageParent, true);
      SetShown(tile->itemImage, true);
      SetPicture(tile->itemImage, c.itemsDetails[p].selectedItemImage);
    }
    UnlockInventoryItem(static_cast<int>(p));
  }

  if (c.itemsDetails.empty()) {
    InActiveAllComponents();
    ActiveNameDescription(false);
    ActiveInventoryButtons({});
    detailsItem = 0;
    return;
  }
  ActiveNameDescription(true);

  // The equipped position may come from an earlier, longer category: show the first item then.
  Inventory::ItemsData::ItemsDetail* e = ItemNumbered(equiped);
  if (!e) e = &c.itemsDetails.front();
  detailsItem = static_cast<int>(e - c.itemsDetails.data()) + 1;
  SetLabel(inventory.itemName, e->name);
  SetLabel(inventory.attack, c.attack);
  SetLabel(inventory.stun, c.stun);
  SetLabel(inventory.crit, c.crit);
  SetLabel(inventory.itemDescription, e->itemDescription);
  SetShown(inventory.selectedItemImage, true);
  SetPicture(inventory.selectedItemImage, e->selectedItemImage);
  SetSlider(inventory.attackSlider, e->attack);
  SetSlider(inventory.stunSlider, e->stun);
  SetSlider(inventory.critSlider, e->crit);
}

// Repaints one tile from the stored keys and changes no key itself. An owned item gets an equip
// caption and loses its price strip; an unowned one shows strip and price. An equipped item is
// also recorded in equiped even when it has no tile, which is why a missing tile does not end the
// method at once.
void GUIHandler::UnlockInventoryItem(int index) {
  Inventory::ItemsData* c = SelectedCategory();
  Inventory::ItemsData::ItemsDetail* item = ItemAt(index);
  if (!c || !item) return;
  Inventory::ItemImages* tile = TileAt(index);
  bool owned = item_keys::IsOwned(world(), c->ID, item->ID);
  PowerHanler(index);
  if (owned) {
    if (item_keys::IsEquipped(world(), c->ID, item->ID)) {
      equiped = index + 1;
      equipText = std::string(kEquipedLabel);
      SetTextOnImage(index);
      ActiveInventoryButtons(inventory.btnEquiped);
    } else {
      equipText = std::string(kEquipLabel);
      SetTextOnImage(index);
    }
    if (tile) SetShown(tile->bottomImage, false);
    return;
  }
  if (!tile) return;
  SetShown(tile->bottomImage, true);
  SetLabel(tile->txtDetail, std::to_string(item->price));
  switch (item->priceType) {
    case Inventory::PriceType::cash: SetPicture(tile->bottomImage, inventory.cash); break;
    case Inventory::PriceType::diamond: SetPicture(tile->bottomImage, inventory.diamond); break;
    case Inventory::PriceType::collectable:
      if (Image* i = tile->bottomImage.get()) i->preserveAspect = true;
      break;
  }
}

void GUIHandler::PowerHanler(int index) {
  Inventory::ItemsData::ItemsDetail* item = ItemAt(index);
  if (!item) return;
  if (!item->showPower) {
    ActivePower(false);
    return;
  }
  ActivePower(true);
  SetSlider(inventory.attackSlider, item->attack);
  SetSlider(inventory.stunSlider, item->stun);
  SetSlider(inventory.critSlider, item->crit);
}

void GUIHandler::ItemDetailClick(int index) {
  itemDetailIndex = index;
  Inventory::ItemsData* c = SelectedCategory();
  Inventory::ItemsData::ItemsDetail* d = ItemNumbered(index);
  if (!c || !d) return;
  detailsItem = index;
  SetLabel(inventory.itemName, d->name);
  SetLabel(inventory.itemDescription, d->itemDescription);
  if (Image* big = inventory.selectedItemImage.get()) big->SetSprite(d->selectedItemImage);
  PowerHanler(detailsItem - 1);
  if (!item_keys::IsOwned(world(), c->ID, d->ID)) ActiveInventoryButtons(inventory.btnBuy);
  else if (item_keys::IsEquipped(world(), c->ID, d->ID)) ActiveInventoryButtons(inventory.btnEquiped);
  else ActiveInventoryButtons(inventory.btnEquip);
}

// --- buying and equipping ---------------------------------------------------------------------

// Buys the item the details view shows. After a tab change that is the tab's equipped or first
// item, while the kept item number still points where the previous tab's tile was.
void GUIHandler::Buy() {
  Inventory::ItemsData* c = SelectedCategory();
  Inventory::ItemsData::ItemsDetail* d = ItemNumbered(detailsItem);
  // The buy button survives a tab change, so the item shown may be owned already: not sold twice.
  if (!c || !d || item_keys::IsOwned(world(), c->ID, d->ID)) return;
  if (d->priceType == Inventory::PriceType::collectable) return;
  if (d->price < 0) {
    world().log().Write("shop: item \"" + d->name + "\" (" + item_keys::Bought(c->ID, d->ID) + ") has the price " +
                        std::to_string(d->price) + "; it is not sold");
    return;
  }
  bool cash = d->priceType == Inventory::PriceType::cash;
  int have = cash ? GlobalHandler::SavedCash(world()) : GlobalHandler::SavedDiamond(world());
  if (have < d->price) {
    SetShown(notEnoughCanvas, true);
    SoundPlayer::Effect("NotEnough");
    return;
  }
  if (cash) GlobalHandler::AddSavedCash(world(), -int64_t{d->price}, CashReason::Purchase);
  else GlobalHandler::AddSavedDiamond(world(), -int64_t{d->price}, CashReason::Purchase);
  SetCashAndDiamondText();
  // The equip button now shown equips what was bought.
  itemDetailIndex = detailsItem;
  ActiveInventoryButtons(inventory.btnEquip);
  Prefs(world()).SetInt(item_keys::Bought(c->ID, d->ID), 1);
  UnlockInventoryItem(detailsItem - 1);
  SoundPlayer::Effect("Buy");
}

void GUIHandler::Equip() {
  Inventory::ItemsData* c = SelectedCategory();
  if (!c) return;
  const int count = static_cast<int>(c->itemsDetails.size());
  int d = itemDetailIndex;
  if (d <= 0 || d > count) d = 1;
  const int first = d;
  // Forward from the selected item, wrapping, to the first owned one; each item once.
  for (int tried = 0; tried < count; ++tried) {
    itemDetailIndex = d;
    Inventory::ItemsData::ItemsDetail& item = c->itemsDetails[static_cast<size_t>(d - 1)];
    if (item_keys::IsOwned(world(), c->ID, item.ID)) {
      ActiveInventoryButtons(inventory.btnEquiped);
      if (Inventory::ItemImages* tile = TileAt(d - 1)) SetLabel(tile->txtDetail, kEquipedLabel);
      for (int q = 0; q < count; ++q) {
        const Inventory::ItemsData::ItemsDetail& other = c->itemsDetails[static_cast<size_t>(q)];
        // The item being equipped keeps its "EQUIPED" caption when it already was.
        if (q == d - 1 || !item_keys::IsEquipped(world(), c->ID, other.ID)) continue;
        equipText = std::string(kEquipLabel);
        SetTextOnImage(q);
        Prefs(world()).SetInt(item_keys::Equip(c->ID, other.ID), 0);
      }
      Prefs(world()).SetInt(item_keys::Equip(c->ID, item.ID), 1);
      SoundPlayer::Effect("Equip");
      return;
    }
    d = d % count + 1;
  }
  itemDetailIndex = first;  // nothing owned: the selection stays where it was
}

// --- the panel ----------------------------------------------------------------------------------

void GUIHandler::OpenInventory() { world().time().SetTimeScale(kShopTimeScale); }

// Sets the scale to 1 outright instead of restoring the one in force before the shop opened.
void GUIHandler::CloseInventory() {
  world().time().SetTimeScale(1);
  if (world().activeSceneName() == "Menu") SetShown(menuObj, true);
}

}  // namespace recess
