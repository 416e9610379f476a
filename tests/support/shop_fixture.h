/*
 * Extends the gameplay scene's UI with shop widgets, fills the inventory from a test's categories
 * and then reports what the shop displays. Open() does the whole construction and runs one frame;
 * after it, a test sets money or ownership in the saved values, clicks through the forwarding
 * methods and reads the outcome from the saved keys or from summaries such as Buttons() and
 * Chosen(). The summaries look at active flags and colours of the widgets, not at the inventory's
 * own state.
 */
#pragma once
// The UI controller with a shop: six tiles, the three item buttons, the details widgets and a
// catalogue set by each test before the controller's start-up runs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/play_fixture.h"
#include "platform/storage/stores.h"
#include "ui/item_keys.h"

namespace recess::test {

using Item = Inventory::ItemsData::ItemsDetail;
using Category = Inventory::ItemsData;
using PriceType = Inventory::PriceType;

// Fills the texts and figures from a few arguments, so a test can predict them: the name "bat"
// gives the picture "pic_bat" and the description "about bat".
inline Item MakeItem(const std::string& name, int id, PriceType type, int price, bool showPower = false,
                     float attack = 0) {
  Item i;
  i.name = name;
  i.ID = id;
  i.priceType = type;
  i.price = price;
  i.selectedItemImage = "pic_" + name;
  i.itemDescription = "about " + name;
  i.showPower = showPower;
  i.attack = attack;
  // The three figures differ for any attack other than 0, so swapped sliders show up: attack 80
  // gives stun 40 and crit 20.
  i.stun = attack / 2;
  i.crit = attack / 4;
  return i;
}

// The power labels carry the category's name, which lets a test tell whose labels are on display.
inline Category MakeCategory(const std::string& name, int id, std::vector<Item> items) {
  Category c;
  c.name = name;
  c.ID = id;
  c.attack = name + " attack";
  c.stun = name + " stun";
  c.crit = name + " crit";
  c.itemsDetails = std::move(items);
  return c;
}

struct Tile {
  Image *frame, *picture, *strip;
  Text* caption;
  Text* name;
  // A tile counts as shown only if both its frame and its picture are active; the strip is asked
  // about separately.
  bool shown() const { return frame->gameObject().activeSelf() && picture->gameObject().activeSelf(); }
  bool stripShown() const { return strip->gameObject().activeSelf(); }
};

struct ShopScene : PlayScene {
  static constexpr int kTiles = 6;
  // Three distinct colours: Chosen() tells a chosen tab or tile from an untouched one by comparing
  // against them.
  static constexpr Color kTileColor{0.9f, 0.9f, 0.8f, 1}, kTabColor{0.2f, 0.4f, 0.9f, 1}, kChosenColor{1, 0.8f, 0.3f, 1};
  Inventory* inv = nullptr;
  std::vector<Tile> tiles;
  std::vector<Text*> headers;
  std::vector<Image*> tabs;  ///< each header's tab, the parent it sits on
  Text* confirm = nullptr;
  SceneObject *btnEquip = nullptr, *btnEquiped = nullptr, *btnBuy = nullptr, *notEnough = nullptr;
  Image* bigPicture = nullptr;
  Text *itemName = nullptr, *itemDescription = nullptr, *attack = nullptr, *stun = nullptr, *crit = nullptr;
  Slider *attackSlider = nullptr, *stunSlider = nullptr, *critSlider = nullptr;
  Button *btnAttack = nullptr, *btnStoneAttack = nullptr;

  /// Builds the controller with `categories`; its start-up runs in the first frame.
  void Open(std::vector<Category> categories, int tileCount = kTiles) {
    // Comes first, since the inventory and the root that the shop widgets hang from belong to the
    // controller it creates.
    AddGui();
    inv = &gui->inventory;
    SceneObject& root = gui->gameObject();
    for (int i = 0; i < tileCount; ++i) {
      SceneObject& t = w.CreateObject("Tile" + std::to_string(i), &root);
      // The initialisers follow the order of Tile's fields: frame, picture, strip, caption, name.
      // The inventory's entry below takes the caption before the strip, so the two lists must not
      // be copied from one another.
      Tile tile{t.AddComponent<Image>(), Widget<Image>("Picture", &t), Widget<Image>("Strip", &t),
                Widget<Text>("Caption", &t), Widget<Text>("Name", &t)};
      tile.frame->color = kTileColor;
      tiles.push_back(tile);
      inv->itemImages1.push_back({"tile", tile.frame, tile.picture, tile.caption, tile.strip, tile.name});
    }
    // By reference, because headerText must be written into the categories themselves before they
    // are moved into the inventory below. The header is made a child of its tab, and tabs and
    // headers keep the categories' order.
    for (auto& c : categories) {
      tabs.push_back(Widget<Image>("Tab_" + c.name, &root));
      tabs.back()->color = kTabColor;
      headers.push_back(Widget<Text>("Header_" + c.name, &tabs.back()->gameObject()));
      c.headerText = headers.back();
    }
    confirm = Widget<Text>("confirm", &root);
    inv->txtConfirm = confirm;
    inv->chosenColor = kChosenColor;
    inv->itemsData = std::move(categories);
    btnEquip = Window("btnEquip", &root, false);
    btnEquiped = Window("btnEquiped", &root, false);
    btnBuy = Window("btnBuy", &root, false);
    notEnough = Window("notEnough", &root, false);
    bigPicture = Widget<Image>("selectedItemImage", &root);
    itemName = Widget<Text>("itemName", &root);
    itemDescription = Widget<Text>("itemDescription", &root);
    attack = Widget<Text>("attack", &root);
    stun = Widget<Text>("stun", &root);
    crit = Widget<Text>("crit", &root);
    attackSlider = Widget<Slider>("attackSlider", &root);
    stunSlider = Widget<Slider>("stunSlider", &root);
    critSlider = Widget<Slider>("critSlider", &root);
    btnAttack = Widget<Button>("btnAttack", &root);
    btnStoneAttack = Widget<Button>("btnStoneAttack", &root);
    inv->btnEquip = btnEquip;
    inv->btnEquiped = btnEquiped;
    inv->btnBuy = btnBuy;
    inv->cash = "icon_cash";
    inv->diamond = "icon_diamond";
    inv->selectedItemImage = bigPicture;
    inv->itemName = itemName;
    inv->itemDescription = itemDescription;
    inv->attack = attack;
    inv->stun = stun;
    inv->crit = crit;
    inv->attackSlider = attackSlider;
    inv->stunSlider = stunSlider;
    inv->critSlider = critSlider;
    gui->notEnoughCanvas = notEnough;
    gui->gamePlayUI.btnAttack = btnAttack;
    gui->gamePlayUI.btnStoneAttack = btnStoneAttack;
    // The controller's start-up runs in this frame, so every reference and the catalogue have to
    // be assigned above it.
    w.Frame();
  }

  void ItemClick(int i) { gui->ItemClick(i); }
  void ItemDetailClick(int i) { gui->ItemDetailClick(i); }
  void Buy() { gui->Buy(); }
  void Equip() { gui->Equip(); }

  // Writes the saved balances directly and replaces the old amounts; nothing is added to them.
  void SetMoney(int cash, int diamonds) {
    GlobalHandler::SetSavedCash(w, cash);
    GlobalHandler::SetSavedDiamond(w, diamonds);
  }
  int Cash() { return GlobalHandler::SavedCash(w); }
  int Diamonds() { return GlobalHandler::SavedDiamond(w); }

  // Marks the item as bought without going through Buy(), so the balances stay as they are.
  void Own(int category, int item) { Prefs(w).SetInt(item_keys::Bought(category, item), 1); }
  // Sets this one key only; the equip keys of other items in the category are left untouched.
  void Wear(int category, int item) { Prefs(w).SetInt(item_keys::Equip(category, item), 1); }
  int64_t BoughtKey(int category, int item) { return Prefs(w).GetInt(item_keys::Bought(category, item)); }
  int64_t EquipKey(int category, int item) { return Prefs(w).GetInt(item_keys::Equip(category, item)); }

  /// Which of the three item buttons is shown: "buy", "equip", "equiped", "none" or "several".
  std::string Buttons() const {
    // Each flag adds 0 or 1, so the sum separates no button and several buttons from the normal
    // case of exactly one.
    int n = btnBuy->activeSelf() + btnEquip->activeSelf() + btnEquiped->activeSelf();
    if (n == 0) return "none";
    if (n > 1) return "several";
    return btnBuy->activeSelf() ? "buy" : btnEquip->activeSelf() ? "equip" : "equiped";
  }
  int TilesShown() const {
    int n = 0;
    for (auto& t : tiles) n += t.shown();
    return n;
  }
  // The attack text stands for the whole group of power widgets here; the stun and crit widgets
  // are not looked at.
  bool PowerShown() const { return attack->gameObject().activeSelf(); }
  /// The 1-based numbers of the tabs and of the tiles drawn in the chosen colour, as "tab 2, tile 3".
  std::string Chosen() const {
    // Also checks as it goes: a tab or tile that is not in the chosen colour must have its
    // original one, and any third colour is recorded as a test failure without stopping the test.
    // Tabs are listed before tiles, and "none" means nothing is highlighted.
    std::string s;
    auto add = [&s](const char* what, size_t i) { s += (s.empty() ? "" : ", ") + std::string(what) + " " + std::to_string(i + 1); };
    for (size_t i = 0; i < tabs.size(); ++i)
      if (tabs[i]->color == kChosenColor) add("tab", i);
      else EXPECT_EQ(tabs[i]->color, kTabColor) << "tab " << i + 1 << " keeps its own colour";
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].frame->color == kChosenColor) add("tile", i);
      else EXPECT_EQ(tiles[i].frame->color, kTileColor) << "tile " << i + 1 << " keeps its own colour";
    return s.empty() ? "none" : s;
  }
};

}  // namespace recess::test
