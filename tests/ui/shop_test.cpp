// The shop: item keys, the category tabs and tiles, the details view, buying, equipping, the
// panel's time scale, and the attack buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "tests/support/shop_fixture.h"

namespace recess {
namespace {

using test::Category;
using test::Item;
using test::MakeCategory;
using test::MakeItem;
using test::PriceType;
using test::ShopScene;

// These IDs go into the saved keys, while the tabs are selected by position from 1. Hats are tab 2
// but ID 4, so a mix-up of the two shows up in the tests.
constexpr int kGloves = 1, kHats = 4;

// Gloves (ID 1): four items, cash and diamonds and one collectable; hats (ID 4): two items.
std::vector<Category> Catalogue() {
  // Only Old and Glove are given a power display and a value for it. Glove comes last in its
  // category, which matters for the power widgets, and the third category has no items on purpose.
  return {
      MakeCategory("Gloves", kGloves,
                   {MakeItem("Old", 1, PriceType::cash, 100, true, 40), MakeItem("Bracers", 2, PriceType::diamond, 5),
                    MakeItem("Collar", 3, PriceType::collectable, 9), MakeItem("Glove", 4, PriceType::cash, 250, true, 80)}),
      MakeCategory("Hats", kHats, {MakeItem("Cap", 1, PriceType::cash, 50), MakeItem("Helmet", 2, PriceType::diamond, 3)}),
      MakeCategory("Empty", 9, {}),
  };
}

// The key is the link to what a player has already bought, so any change to its format would hide
// earlier purchases. The comma keeps category 12, item 0 apart from category 1, item 20.
TEST(ItemKeys, AreCategoryCommaItemAndSuffix) {
  EXPECT_EQ(item_keys::Bought(12, 0), "12,0Buy");
  EXPECT_EQ(item_keys::Equip(12, 0), "12,0Equiped");
  EXPECT_EQ(item_keys::Bought(1, 3), "1,3Buy");
  EXPECT_EQ(item_keys::Equip(-1, 3), "-1,3Equiped");
}

TEST(ItemKeys, OnlyAStoredOneCounts) {
  ShopScene s;
  // The last value is 2^32 + 1. Cut down to 32 bits it would read as 1 and count as owned, so the
  // comparison has to be made on the full 64-bit number.
  for (int64_t v : {int64_t{0}, int64_t{2}, int64_t{-1}, int64_t{4294967297}}) {
    Prefs(s.w).SetInt("1,1Buy", v);
    Prefs(s.w).SetInt("1,1Equiped", v);
    EXPECT_FALSE(item_keys::IsOwned(s.w, 1, 1)) << v;
    EXPECT_FALSE(item_keys::IsEquipped(s.w, 1, 1)) << v;
  }
  Prefs(s.w).SetInt("1,1Buy", 1);
  EXPECT_TRUE(item_keys::IsOwned(s.w, 1, 1));
}

// An entry that fills in nothing is a diamond item at price 0, and it still counts as not
// unlocked.
TEST(Inventory, NewItemDefaultsToDiamondsAndNothingOwned) {
  Item fresh;
  EXPECT_EQ(fresh.priceType, PriceType::diamond);
  EXPECT_EQ(fresh.price, 0);
  EXPECT_FALSE(fresh.unlocked);
  EXPECT_FALSE(fresh.showPower);
}

// Every category labels a tab, the empty one included, and the first category is shown without a
// click.
TEST(ShopStartUp, LabelsTheTabsAndShowsTheFirstCategory) {
  ShopScene s;
  s.Open(Catalogue());
  EXPECT_EQ(s.headers[0]->text, "Gloves");
  EXPECT_EQ(s.headers[1]->text, "Hats");
  EXPECT_EQ(s.headers[2]->text, "Empty");
  EXPECT_EQ(s.TilesShown(), 4);
  EXPECT_EQ(s.tiles[0].picture->sprite, "pic_Old");
  EXPECT_TRUE(s.tiles[0].picture->preserveAspect);
  EXPECT_EQ(s.itemName->text, "Old");  // nothing equipped: the kept position 1
  EXPECT_EQ(s.attack->text, "Gloves attack");
  EXPECT_TRUE(s.bigPicture->gameObject().activeSelf());
}

TEST(ShopTiles, ShowPriceAndIconUntilOwnedThenTheEquipLabel) {
  ShopScene s;
  s.Open(Catalogue());
  // Start-up has already drawn this tab, so the picture is cleared to prove that the click below
  // sets it again.
  s.bigPicture->SetSprite("");
  // A collectable has no price icon, so its strip must keep the sprite it was given here.
  s.tiles[2].strip->SetSprite("authored strip");
  s.Own(kGloves, 4);
  s.Own(kGloves, 2);
  s.Wear(kGloves, 2);
  // Ownership and wear were written straight to the saved keys, so the tab is selected again to
  // draw the tiles from them.
  s.ItemClick(1);
  struct Expect {
    const char* caption;
    bool strip;
    const char* icon;
  };
  // The rows follow the tiles: Old is not owned, Bracers is worn, Collar is a collectable, and
  // Glove is owned but not worn. The icon is compared only where the strip shows.
  const Expect want[] = {{"100", true, "icon_cash"},
                         {"EQUIPED", false, ""},
                         {"9", true, "authored strip"},  // collectable: price without an icon
                         {"EQUIP", false, ""}};
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(s.tiles[p].caption->text, want[p].caption);
    EXPECT_EQ(s.tiles[p].stripShown(), want[p].strip);
    if (want[p].strip) {
      EXPECT_EQ(s.tiles[p].strip->sprite, want[p].icon);
    }
  }
  // The equipped item's details, and its marker instead of the buy or equip button.
  EXPECT_EQ(s.itemName->text, "Bracers");
  EXPECT_EQ(s.itemDescription->text, "about Bracers");
  EXPECT_EQ(s.bigPicture->sprite, "pic_Bracers");
  EXPECT_EQ(s.Buttons(), "equiped");
  // The power widgets follow the category's last item (each tile's pass sets them): Glove shows
  // power, while the sliders show the equipped item's values.
  EXPECT_TRUE(s.PowerShown());
  // Glove switched the widgets on, but Bracers is the worn item and has no power value, so the
  // slider reads 0.
  EXPECT_FLOAT_EQ(s.attackSlider->value(), 0);
  // The last hat, Helmet, shows no power, so the widgets go off.
  s.gui->ItemClick(2);
  EXPECT_FALSE(s.PowerShown());
}

// Each test gets its own scene with the catalogue already open on the gloves, so purchases do not
// carry over from one test to the next.
struct ShopTest : ::testing::Test {
  ShopScene s;
  void SetUp() override { s.Open(Catalogue()); }
};

// An index without a category clears the tiles, the picture and the power widgets but keeps the
// current category and item. A following purchase therefore still goes to the item whose text is
// on screen.
TEST_F(ShopTest, SelectingATabOutsideTheCategoriesEmptiesTheGridOnly) {
  // Tabs count from 1 and there are three, so 0 and 4 are the nearest values outside on either
  // side.
  for (int index : {0, -3, 4, 100}) {
    SCOPED_TRACE(index);
    s.ItemClick(1);
    s.ItemDetailClick(2);
    ASSERT_EQ(s.TilesShown(), 4);
    s.ItemClick(index);
    EXPECT_EQ(s.TilesShown(), 0);
    EXPECT_FALSE(s.bigPicture->gameObject().activeSelf());
    EXPECT_FALSE(s.PowerShown());
    EXPECT_EQ(s.itemName->text, "Bracers");   // the details text stays
    EXPECT_EQ(s.Buttons(), "buy");            // and so do the buttons
    s.SetMoney(0, 10);
    s.Buy();  // still the gloves category: Bracers for 5 diamonds
    EXPECT_EQ(s.BoughtKey(kGloves, 2), 1);
    // Takes the purchase back. Otherwise the next round would find Bracers owned and show the
    // equip button instead of buy.
    Prefs(s.w).SetInt(item_keys::Bought(kGloves, 2), 0);
  }
}

// Unlike an index outside the tabs, an empty category does become the current one. Its empty item
// list must then stop both Equip and Buy, even with enough money.
TEST_F(ShopTest, AnEmptyCategoryHidesDetailsAndButtons) {
  // Puts the buy button on screen first, so that hiding it can be seen.
  s.ItemDetailClick(1);
  ASSERT_EQ(s.Buttons(), "buy");
  s.ItemClick(3);
  EXPECT_EQ(s.TilesShown(), 0);
  EXPECT_FALSE(s.itemName->gameObject().activeSelf());
  EXPECT_FALSE(s.itemDescription->gameObject().activeSelf());
  EXPECT_EQ(s.Buttons(), "none");
  s.SetMoney(1000, 1000);
  s.Equip();  // nothing to equip
  s.Buy();
  EXPECT_EQ(s.Cash(), 1000);
  s.ItemClick(2);  // a category with items shows them again
  EXPECT_TRUE(s.itemName->gameObject().activeSelf());
  EXPECT_EQ(s.TilesShown(), 2);
}

TEST_F(ShopTest, ItemDetailsFollowTheSelectedTile) {
  // The picture is switched off beforehand to show that a tile click changes its sprite and leaves
  // its visibility alone.
  s.bigPicture->gameObject().SetActive(false);
  s.ItemDetailClick(4);
  EXPECT_EQ(s.itemName->text, "Glove");
  EXPECT_EQ(s.itemDescription->text, "about Glove");
  EXPECT_EQ(s.bigPicture->sprite, "pic_Glove");
  EXPECT_FALSE(s.bigPicture->gameObject().activeSelf());  // its on/off state is not the tile's business
  EXPECT_TRUE(s.PowerShown());
  EXPECT_FLOAT_EQ(s.stunSlider->value(), 0.40f);
  EXPECT_EQ(s.Buttons(), "buy");
  s.ItemDetailClick(2);
  EXPECT_FALSE(s.PowerShown());
  s.Own(kGloves, 2);
  // The button is chosen from the saved keys at the moment of the click, so each change to the
  // keys needs another click to show.
  s.ItemDetailClick(2);
  EXPECT_EQ(s.Buttons(), "equip");
  s.Wear(kGloves, 2);
  s.ItemDetailClick(2);
  EXPECT_EQ(s.Buttons(), "equiped");
}

// A balance equal to the price is enough: 250 - 250 leaves 0. The sale also updates the cash text,
// the tile and the button at once, without another click.
TEST_F(ShopTest, BuyingWithExactlyThePriceLeavesNothingAndShowsEquip) {
  s.SetMoney(250, 7);
  s.ItemDetailClick(4);
  s.Buy();
  EXPECT_EQ(s.Cash(), 0);
  EXPECT_EQ(s.Diamonds(), 7);
  EXPECT_EQ(s.txtCash->text, "0");
  EXPECT_EQ(s.BoughtKey(kGloves, 4), 1);
  EXPECT_EQ(s.EquipKey(kGloves, 4), 0);  // buying does not equip
  // The equip key is not even written as 0, so a purchase leaves no trace of equipping.
  EXPECT_FALSE(Prefs(s.w).HasKey(item_keys::Equip(kGloves, 4)));
  EXPECT_EQ(s.tiles[3].caption->text, "EQUIP");
  EXPECT_FALSE(s.tiles[3].stripShown());
  EXPECT_EQ(s.Buttons(), "equip");
  EXPECT_FALSE(s.notEnough->activeSelf());
}

TEST_F(ShopTest, EachCurrencyPaysOnlyForItsOwnItems) {
  struct Case {
    int item;
    int cashAfter, diamondsAfter;
  };
  // Old costs 100 cash, so 1000 becomes 900 and the diamonds stay at 10. Bracers costs 5 diamonds,
  // so 10 becomes 5 and the cash stays at 1000.
  for (Case c : {Case{1, 900, 10}, Case{2, 1000, 5}}) {
    SCOPED_TRACE(c.item);
    s.SetMoney(1000, 10);
    s.ItemDetailClick(c.item);
    s.Buy();
    EXPECT_EQ(s.Cash(), c.cashAfter);
    EXPECT_EQ(s.Diamonds(), c.diamondsAfter);
    EXPECT_EQ(s.txtDiamonds->text, std::to_string(c.diamondsAfter));
  }
}

TEST_F(ShopTest, NotEnoughShowsTheNoticeAndSellsNothing) {
  // One short in each currency: Glove costs 250 cash and Bracers 5 diamonds.
  s.SetMoney(249, 4);
  for (int item : {4, 2}) {
    // The first failed purchase leaves the notice open, so it is closed before the second one has
    // to open it.
    s.notEnough->SetActive(false);
    s.ItemDetailClick(item);
    s.Buy();
    EXPECT_TRUE(s.notEnough->activeSelf()) << item;
    EXPECT_EQ(s.BoughtKey(kGloves, item), 0);
    EXPECT_EQ(s.Buttons(), "buy");
  }
  EXPECT_EQ(s.Cash(), 249);
  EXPECT_EQ(s.Diamonds(), 4);
}

// Both balances would cover the 9, so the refusal comes from the price type. It also stays silent,
// as the notice is meant for missing money.
TEST_F(ShopTest, ACollectableCannotBeBought) {
  s.SetMoney(1000, 1000);
  s.ItemDetailClick(3);
  s.Buy();
  EXPECT_EQ(s.BoughtKey(kGloves, 3), 0);
  EXPECT_EQ(s.Cash(), 1000);
  EXPECT_EQ(s.Diamonds(), 1000);
  EXPECT_FALSE(s.notEnough->activeSelf());
}

// The buy button and the item number outlive a tab change; Buy takes the item the details view
// shows, never the kept number's item of the new tab, and never one already owned.
TEST_F(ShopTest, BuyAfterATabChangeBuysTheItemOnScreen) {
  struct Case {
    const char* what;
    int tile;             // pressed in the gloves tab
    std::vector<int> own;  // hats owned before the switch
    int wear;             // hat worn before the switch, 0: none
    const char* shown;    // the hats tab's details after the switch
    int cash, diamonds;   // after Buy
    std::vector<int> owned;  // hats owned after Buy
  };
  const Case cases[] = {
      {"kept number past the hats", 4, {}, 0, "Cap", 950, 10, {1}},
      {"kept number on the unshown Helmet", 2, {}, 0, "Cap", 950, 10, {1}},
      {"shown item owned, kept number not", 1, {1}, 0, "Cap", 1000, 10, {1}},
      {"worn Helmet shown, kept number on the Cap", 1, {2}, 2, "Helmet", 1000, 10, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShopScene s;
    s.Open(Catalogue());
    s.SetMoney(1000, 10);
    for (int h : c.own) s.Own(kHats, h);
    if (c.wear) s.Wear(kHats, c.wear);
    s.ItemDetailClick(c.tile);
    ASSERT_EQ(s.Buttons(), "buy");
    s.ItemClick(2);
    EXPECT_EQ(s.itemName->text, c.shown);
    if (!c.wear) {
      EXPECT_EQ(s.Buttons(), "buy");  // the buttons survive the switch
    }
    s.Buy();
    EXPECT_EQ(s.Cash(), c.cash);
    EXPECT_EQ(s.Diamonds(), c.diamonds);
    for (int h : {1, 2})
      EXPECT_EQ(s.BoughtKey(kHats, h), std::count(c.owned.begin(), c.owned.end(), h)) << "hat " << h;
    EXPECT_EQ(s.BoughtKey(kGloves, c.tile), 0);
  }
}

// After buying the shown item, the equip button that replaces Buy equips that item.
TEST_F(ShopTest, EquipRightAfterBuyingEquipsWhatWasBought) {
  s.SetMoney(1000, 10);
  s.Own(kHats, 2);       // the Helmet is owned but not worn
  s.ItemDetailClick(2);  // kept number 2: the Helmet's position in the hats
  s.ItemClick(2);        // the details show the Cap
  ASSERT_EQ(s.itemName->text, "Cap");
  s.Buy();
  ASSERT_EQ(s.BoughtKey(kHats, 1), 1);
  ASSERT_EQ(s.Buttons(), "equip");
  s.Equip();
  EXPECT_EQ(s.EquipKey(kHats, 1), 1);
  EXPECT_EQ(s.EquipKey(kHats, 2), 0);
  EXPECT_EQ(s.tiles[0].caption->text, "EQUIPED");
}

// Tabs and tiles pass whatever number the scene authored (a call's intValue): none is turned
// into a position before it is checked (the sanitised build stops on a signed overflow), and
// none that names no tab, item or tile changes what is shown or what Buy and Equip act on.
TEST(ShopNumbers, ExtremeNumbersFromTheSceneNameNothing) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  const char* const ops[] = {"ItemClick", "ItemDetailClick", "UnlockInventoryItem", "PowerHanler", "SetTextOnImage"};
  for (int v : {kMin, kMin + 1, -1, 6, 7, kMax - 1, kMax}) {  // no tab, item or tile (six tiles)
    SCOPED_TRACE(v);
    ShopScene s;
    s.Open(Catalogue());
    s.SetMoney(1000, 1000);
    SceneObject& root = s.gui->gameObject();
    s.Own(kGloves, 4);
    s.ItemClick(1);
    s.ItemDetailClick(2);  // Bracers, 5 diamonds
    std::vector<std::string> captions;
    for (auto& t : s.tiles) captions.push_back(t.caption->text);
    for (const char* op : ops) RunActions(s.w, {UiAction::Call(root, op, v)}, {}, "test");
    EXPECT_EQ(s.itemName->text, "Bracers");
    for (size_t p = 0; p < captions.size(); ++p) EXPECT_EQ(s.tiles[p].caption->text, captions[p]) << p;
    // Equip's kept number names no item: it starts at the first and moves on to the owned Glove.
    // Buy takes the Bracers still shown.
    RunActions(s.w, {UiAction::Call(root, "Equip"), UiAction::Call(root, "Buy")}, {}, "test");
    EXPECT_EQ(s.EquipKey(kGloves, 4), 1);
    EXPECT_EQ(s.Cash(), 1000);
    EXPECT_EQ(s.Diamonds(), 995);
    EXPECT_EQ(s.BoughtKey(kGloves, 2), 1);
    for (int item : {1, 3}) EXPECT_EQ(s.BoughtKey(kGloves, item), 0) << item;
  }
}

TEST_F(ShopTest, ANegativeOrHugePriceNeverRaisesOrWrapsTheBalance) {
  // Subtracting -500 from 100 would give 600, so a plain "balance covers price" test would hand
  // out money.
  s.inv->itemsData[0].itemsDetails[0].price = -500;
  s.inv->itemsData[0].itemsDetails[1].price = std::numeric_limits<int>::min();
  s.inv->itemsData[0].itemsDetails[3].price = std::numeric_limits<int>::max();
  // The balance lies just above the lowest price, so a simple comparison would accept the sale and
  // turn the balance into 1.
  s.SetMoney(100, std::numeric_limits<int>::min() + 1);
  for (int item : {1, 2}) {
    s.ItemDetailClick(item);
    s.Buy();
  }
  EXPECT_EQ(s.Cash(), 100);
  EXPECT_EQ(s.Diamonds(), std::numeric_limits<int>::min() + 1);
  EXPECT_EQ(s.BoughtKey(kGloves, 1), 0);
  EXPECT_EQ(s.BoughtKey(kGloves, 2), 0);
  // Each refused price is logged with the item's name, which leads to the wrong catalogue entry.
  EXPECT_TRUE(s.w.log().Contains("\"Old\""));
  EXPECT_TRUE(s.w.log().Contains("\"Bracers\""));
  // The largest price is a valid one. It is simply more than the 100 at hand, so the usual notice
  // appears.
  s.ItemDetailClick(4);
  s.Buy();
  EXPECT_TRUE(s.notEnough->activeSelf());
  EXPECT_EQ(s.Cash(), 100);
}

// Equip keeps one worn item in the category: the old key goes back to 0, the new one becomes 1,
// and both tiles get their new labels straight away.
TEST_F(ShopTest, EquippingMovesTheKeyAndTheLabels) {
  for (int item : {1, 2, 4}) s.Own(kGloves, item);
  s.Wear(kGloves, 4);
  s.ItemClick(1);
  ASSERT_EQ(s.tiles[3].caption->text, "EQUIPED");
  s.ItemDetailClick(2);
  ASSERT_EQ(s.Buttons(), "equip");
  s.Equip();
  EXPECT_EQ(s.EquipKey(kGloves, 4), 0);
  EXPECT_EQ(s.EquipKey(kGloves, 2), 1);
  EXPECT_EQ(s.tiles[3].caption->text, "EQUIP");
  EXPECT_EQ(s.tiles[1].caption->text, "EQUIPED");
  EXPECT_EQ(s.Buttons(), "equiped");
  // Equipping the worn item again keeps it worn and labelled.
  s.Equip();
  EXPECT_EQ(s.EquipKey(kGloves, 2), 1);
  EXPECT_EQ(s.tiles[1].caption->text, "EQUIPED");
  // The next visit of the tab shows the same.
  s.ItemClick(2);
  s.ItemClick(1);
  EXPECT_EQ(s.tiles[1].caption->text, "EQUIPED");
  EXPECT_EQ(s.tiles[3].caption->text, "EQUIP");
  EXPECT_EQ(s.itemName->text, "Bracers");
}

// Equip starts at the selected position and takes the first owned item, going round past the end.
// With two hats and position 2 selected it tries Helmet and then Cap.
TEST_F(ShopTest, EquipAfterATabChangeSearchesForwardFromTheKeptPosition) {
  s.Own(kHats, 1);       // Cap, position 1 of the hats
  s.ItemDetailClick(2);  // position 2 in the gloves
  s.ItemClick(2);        // hats: position 2 (Helmet) is not owned
  s.Equip();
  EXPECT_EQ(s.EquipKey(kHats, 1), 1);  // wrapped to the first item
  EXPECT_EQ(s.EquipKey(kHats, 2), 0);
  EXPECT_EQ(s.tiles[0].caption->text, "EQUIPED");

  s.Own(kGloves, 4);
  s.ItemClick(1);
  s.ItemDetailClick(2);  // Bracers, not owned: the search moves on past the collectable to Glove
  s.Equip();
  EXPECT_EQ(s.EquipKey(kGloves, 4), 1);
  EXPECT_EQ(s.EquipKey(kHats, 1), 1);  // another category's keys are left alone
}

TEST_F(ShopTest, EquipWithNothingOwnedChangesNothing) {
  s.ItemDetailClick(3);
  s.Equip();
  // Not even a 0 is written, so the search has to find an owned item before any key is touched. It
  // must also end after one round.
  for (int item = 1; item <= 4; ++item) EXPECT_FALSE(Prefs(s.w).HasKey(item_keys::Equip(kGloves, item))) << item;
  EXPECT_EQ(s.Buttons(), "buy");
  // A later purchase is still made on the selected item.
  s.SetMoney(1000, 1000);
  s.ItemDetailClick(4);
  s.Buy();
  EXPECT_EQ(s.BoughtKey(kGloves, 4), 1);
}

// A free item is sold with nothing in hand, in either currency.
TEST_F(ShopTest, AnItemPricedZeroIsBoughtWithNothingInHand) {
  for (int item : {1, 2}) {
    SCOPED_TRACE(item);
    s.inv->itemsData[0].itemsDetails[static_cast<size_t>(item - 1)].price = 0;
    s.SetMoney(0, 0);
    s.ItemDetailClick(item);
    s.Buy();
    EXPECT_EQ(s.BoughtKey(kGloves, item), 1);
    EXPECT_FALSE(s.notEnough->activeSelf());
    EXPECT_EQ(s.Buttons(), "equip");
    EXPECT_EQ(s.Cash(), 0);
    EXPECT_EQ(s.Diamonds(), 0);
  }
}

// Equip's forward search, from each selected tile, with the gloves Old and Collar owned: from the
// last tile it wraps to the first owned item, never past it or to an item not owned.
TEST_F(ShopTest, EquipSearchesForwardAndWrapsFromTheLastTile) {
  struct Case {
    std::vector<int> owned;
    int selected;
    int equipped;  // 0: nothing
  };
  const Case cases[] = {
      {{1, 3}, 4, 1}, {{1, 3}, 3, 3}, {{1, 3}, 2, 3}, {{2, 3}, 4, 2}, {{3}, 4, 3}, {{4}, 4, 4}, {{2}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", first owned " << c.owned.front());
    ShopScene t;
    t.Open(Catalogue());
    for (int item : c.owned) t.Own(kGloves, item);
    t.ItemClick(1);
    t.ItemDetailClick(c.selected);
    t.Equip();
    for (int item = 1; item <= 4; ++item) EXPECT_EQ(t.EquipKey(kGloves, item), item == c.equipped ? 1 : 0) << item;
    EXPECT_EQ(t.tiles[static_cast<size_t>(c.equipped - 1)].caption->text, "EQUIPED");
  }
}

// An Equip that finds nothing owned leaves the selection where it was: a later Equip, once
// items are owned, searches on from the selected item again.
TEST_F(ShopTest, AnEquipFindingNothingLeavesTheSelection) {
  s.ItemDetailClick(3);
  s.Equip();  // nothing owned
  s.Own(kGloves, 2);
  s.Own(kGloves, 4);
  s.Equip();
  EXPECT_EQ(s.EquipKey(kGloves, 4), 1);
  EXPECT_EQ(s.EquipKey(kGloves, 2), 0);
}

// The stun widgets read the stun values: the category's label and the item's power, in the
// tab's details and a tile's.
TEST_F(ShopTest, TheStunWidgetsShowTheStunValues) {
  auto& glove = s.inv->itemsData[0].itemsDetails[3];
  glove.attack = 80;
  glove.stun = 30;
  glove.crit = 10;
  s.inv->itemsData[0].stun = "Knock-out";
  s.Own(kGloves, 4);
  s.Wear(kGloves, 4);
  s.attackSlider->SetValue(0);
  s.stunSlider->SetValue(0);
  s.critSlider->SetValue(0);
  s.ItemClick(1);  // the worn Glove's details, and the last tile's pass (the Glove too)
  EXPECT_EQ(s.stun->text, "Knock-out");
  EXPECT_EQ(s.attack->text, "Gloves attack");
  EXPECT_EQ(s.crit->text, "Gloves crit");
  EXPECT_FLOAT_EQ(s.attackSlider->value(), 0.8f);
  EXPECT_FLOAT_EQ(s.stunSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(s.critSlider->value(), 0.1f);
  // The tab's own details, without the tiles' pass: the equipped item without powers shown.
  glove.showPower = false;
  s.stunSlider->SetValue(0);
  s.ItemClick(1);
  EXPECT_FLOAT_EQ(s.stunSlider->value(), 0.3f);
  // A tile's pass alone.
  glove.showPower = true;
  s.stunSlider->SetValue(0);
  s.ItemDetailClick(4);
  EXPECT_FLOAT_EQ(s.stunSlider->value(), 0.3f);
  EXPECT_FLOAT_EQ(s.critSlider->value(), 0.1f);
}

TEST_F(ShopTest, TwoCategoriesWithTheSameIdShareTheirKeys) {
  // Replaces the empty third category with one that has the gloves' ID. Keys hold the ID and the
  // item number but not the tab, so item 2 is the same entry in both.
  s.inv->itemsData[2] = MakeCategory("More gloves", kGloves,
                                     {MakeItem("A", 1, PriceType::cash, 1), MakeItem("B", 2, PriceType::cash, 1),
                                      MakeItem("C", 3, PriceType::cash, 1)});
  s.SetMoney(1000, 1000);
  s.ItemDetailClick(2);
  s.Buy();  // Bracers, item 2 of the gloves
  s.ItemClick(3);
  EXPECT_EQ(s.tiles[1].caption->text, "EQUIP");  // B counts as owned
  EXPECT_EQ(s.tiles[0].caption->text, "1");
}

// Items 1 and 4 are both marked as worn. The search runs through the whole category and keeps the
// last match, so Glove wins over Old.
TEST_F(ShopTest, WithSeveralEquippedTheLastFoundIsShown) {
  for (int item : {1, 4}) {
    s.Own(kGloves, item);
    s.Wear(kGloves, item);
  }
  s.ItemClick(1);
  EXPECT_EQ(s.itemName->text, "Glove");
}

// The position found in one category is kept for the next. Position 4 does not exist among two
// hats, so the details fall back to position 1 instead of reading past the list.
TEST_F(ShopTest, AKeptPositionBeyondTheCategoryShowsItsFirstItem) {
  s.Own(kGloves, 4);
  s.Wear(kGloves, 4);
  s.ItemClick(1);  // equipped position 4
  s.ItemClick(2);  // hats have two items and none equipped
  EXPECT_EQ(s.itemName->text, "Cap");
  EXPECT_EQ(s.bigPicture->sprite, "pic_Cap");
  EXPECT_TRUE(s.bigPicture->gameObject().activeSelf());
}

TEST(ShopTiles, FewerTilesThanItemsShowWhatFits) {
  ShopScene s;
  // Two tiles for four items. Items 3 and 4 can still be selected, so buying and equipping must
  // not look for a tile to relabel there.
  s.Open(Catalogue(), 2);
  EXPECT_EQ(s.TilesShown(), 2);
  s.SetMoney(1000, 1000);
  s.ItemDetailClick(4);  // no tile of its own
  s.Buy();
  EXPECT_EQ(s.BoughtKey(kGloves, 4), 1);
  s.Equip();
  EXPECT_EQ(s.EquipKey(kGloves, 4), 1);
  EXPECT_EQ(s.itemName->text, "Glove");
}

// Closing always restores the time scale, but the menu returns only if the active scene is the one
// named "Menu". In a level it would cover the game.
TEST(ShopPanel, SlowsTimeWhileOpenAndBringsTheMenuBackOnlyInTheMenu) {
  for (const char* scene : {"Menu", "School"}) {
    SCOPED_TRACE(scene);
    ShopScene s;
    s.w.RegisterScene(scene, [](World&) { return true; });
    s.w.LoadScene(scene);
    s.w.Frame();
    s.Open(Catalogue());
    // Closed first, so that an open menu afterwards is the work of CloseInventory.
    s.menuObj->SetActive(false);
    s.gui->OpenInventory();
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.002f);
    s.gui->CloseInventory();
    EXPECT_FLOAT_EQ(s.w.time().timeScale(), 1);
    EXPECT_EQ(s.menuObj->activeSelf(), std::string(scene) == "Menu");
  }
}

TEST(ShopPanel, OperationsAreReachableByName) {
  ShopScene s;
  s.Open(Catalogue());
  s.SetMoney(1000, 0);
  SceneObject& root = s.gui->gameObject();
  // The actions run in list order and build on each other: hats, then Cap, then the purchase, then
  // equipping it. Cap costs 50, so 1000 becomes 950.
  RunActions(s.w, {UiAction::Call(root, "ItemClick", 2), UiAction::Call(root, "ItemDetailClick", 1),
                   UiAction::Call(root, "Buy"), UiAction::Call(root, "Equip"), UiAction::Call(root, "OpenInventory")},
             {}, "test");
  EXPECT_EQ(s.EquipKey(kHats, 1), 1);
  EXPECT_EQ(s.Cash(), 950);
  EXPECT_FLOAT_EQ(s.w.time().timeScale(), 0.002f);
}

// Each call has to set both buttons. The test goes one way and back, so a call that only showed
// its own button would leave two visible.
TEST(AttackButtons, MeleeOrStoneOneAtATime) {
  ShopScene s;
  s.Open(Catalogue());
  s.gui->SetAttackButtons(false);
  EXPECT_FALSE(s.btnAttack->gameObject().activeSelf());
  EXPECT_TRUE(s.btnStoneAttack->gameObject().activeSelf());
  s.gui->SetAttackButtons(true);
  EXPECT_TRUE(s.btnAttack->gameObject().activeSelf());
  EXPECT_FALSE(s.btnStoneAttack->gameObject().activeSelf());
}


// --- what the shop shows beside the rules: the chosen tab and tile, names, confirmations ------

// The tab of the category on show and the tile of the item in the details view stand out; all
// others keep their own colour, whichever way the choice moved.
TEST_F(ShopTest, TheChosenTabAndTileStandOut) {
  struct Step {
    const char* what;
    std::function<void(ShopScene&)> act;
    const char* chosen;
  };
  const Step steps[] = {
      {"start-up shows the first tab's first item", [](ShopScene&) {}, "tab 1, tile 1"},
      {"a tile pressed", [](ShopScene& s) { s.ItemDetailClick(3); }, "tab 1, tile 3"},
      {"another tab", [](ShopScene& s) { s.ItemClick(2); }, "tab 2, tile 1"},
      {"its second tile", [](ShopScene& s) { s.ItemDetailClick(2); }, "tab 2, tile 2"},
      {"a tile number with no item", [](ShopScene& s) { s.ItemDetailClick(5); }, "tab 2, tile 2"},
      {"an empty tab: no tile", [](ShopScene& s) { s.ItemClick(3); }, "tab 3"},
      {"a tab with an equipped item shows that one",
       [](ShopScene& s) {
         s.Own(kGloves, 4);
         s.Wear(kGloves, 4);
         s.ItemClick(1);
       },
       "tab 1, tile 4"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(s);
    EXPECT_EQ(s.Chosen(), step.chosen);
  }
}

TEST_F(ShopTest, TilesCarryTheirItemsNames) {
  for (auto [tab, names] : {std::pair<int, std::vector<std::string>>{1, {"Old", "Bracers", "Collar", "Glove"}},
                            {2, {"Cap", "Helmet"}}}) {
    SCOPED_TRACE(tab);
    s.ItemClick(tab);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(s.tiles[i].name->text, names[i]) << "tile " << i + 1;
  }
}

// A purchase and an equip each say what they did; the next choice of a tile or a tab, and a
// purchase that could not be paid, take the line away.
TEST_F(ShopTest, ABuyAndAnEquipAreConfirmedUntilTheNextChoice) {
  struct Step {
    const char* what;
    std::function<void(ShopScene&)> act;
    const char* line;
  };
  const Step steps[] = {
      {"bought", [](ShopScene& s) { s.ItemDetailClick(1), s.Buy(); }, "Bought: Old"},
      {"equipped", [](ShopScene& s) { s.Equip(); }, "Equipped: Old"},
      {"another tile", [](ShopScene& s) { s.ItemDetailClick(4); }, ""},
      {"bought again", [](ShopScene& s) { s.Buy(); }, "Bought: Glove"},
      {"another tab", [](ShopScene& s) { s.ItemClick(2); }, ""},
      {"bought in it", [](ShopScene& s) { s.ItemDetailClick(1), s.Buy(); }, "Bought: Cap"},
      {"not enough", [](ShopScene& s) { s.ItemDetailClick(2), s.SetMoney(0, 0), s.Buy(); }, ""},
      {"equipped by the search forward", [](ShopScene& s) { s.Equip(); }, "Equipped: Cap"},
      // The details still show the Helmet the search passed over: buying it now fails at once.
      {"not enough right after an equip", [](ShopScene& s) { s.Buy(); }, ""},
  };
  s.SetMoney(1000, 0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (std::string(step.what) != "not enough right after an equip") s.confirm->SetText("stale");
    step.act(s);
    EXPECT_EQ(s.confirm->text, step.line);
  }
  EXPECT_TRUE(s.notEnough->activeSelf());
}

}  // namespace
}  // namespace recess
