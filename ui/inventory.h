#pragma once
// The shop's widgets and its catalogue, authored in the scene and held by the UI controller.
// Which items the player owns and wears is not here: it lives in the item keys (item_keys.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/ui/widgets.h"

namespace recess {

struct Inventory {
  /// Which currency pays for an item.
  enum class PriceType : int32_t {
    cash = 0,
    diamond = 1,
    collectable = 2,  ///< not for sale: the tile shows the price without an icon
  };

  /// One tile of the shop grid.
  struct ItemImages {
    std::string name;  ///< for the author only
    Ref<Image> imageParent;
    Ref<Image> itemImage;
    Ref<Text> txtDetail;     ///< price, or "EQUIP" / "EQUIPED" once owned
    Ref<Image> bottomImage;  ///< price icon strip, shown while not owned
    Ref<Text> txtName;       ///< the item's name on the tile

    void Fields(FieldVisitor& v) {
      Field(v, "name", name);
      Field(v, "imageParent", imageParent);
      Field(v, "itemImage", itemImage);
      Field(v, "txtDetail", txtDetail);
      Field(v, "bottomImage", bottomImage);
      Field(v, "txtName", txtName);
    }
  };

  /// One category (a shop tab).
  struct ItemsData {
    /// One item of a category.
    struct ItemsDetail {
      std::string name;
      int ID = 0;  ///< second part of the item keys; unique within the category
      std::string selectedItemImage;
      std::string itemDescription;
      PriceType priceType = PriceType::diamond;
      int price = 0;
      bool unlocked = false;  ///< read by nothing: ownership is the bought key alone
      bool showPower = false;
      float attack = 0;  ///< 0..100
      float stun = 0;
      float crit = 0;

      void Fields(FieldVisitor& v) {
        Field(v, "name", name);
        Field(v, "ID", ID);
        Field(v, "selectedItemImage", selectedItemImage);
        Field(v, "itemDescription", itemDescription);
        Field(v, "priceType", priceType);
        Field(v, "price", price);
        Field(v, "unlocked", unlocked);
        Field(v, "showPower", showPower);
        Field(v, "attack", attack);
        Field(v, "stun", stun);
        Field(v, "crit", crit);
      }
    };

    std::string name;
    Ref<Text> headerText;
    std::string attack;  ///< labels shown while the category is selected
    std::string stun;
    std::string crit;
    int ID = 0;  ///< first part of the item keys
    std::vector<ItemsDetail> itemsDetails;

    void Fields(FieldVisitor& v) {
      Field(v, "name", name);
      Field(v, "headerText", headerText);
      Field(v, "attack", attack);
      Field(v, "stun", stun);
      Field(v, "crit", crit);
      Field(v, "ID", ID);
      Field(v, "itemsDetails", itemsDetails);
    }
  };

  Ref<Text> txtCash;
  Ref<Text> txtDiamonds;
  Ref<SceneObject> btnEquip;
  Ref<SceneObject> btnEquiped;
  Ref<SceneObject> btnBuy;
  std::string cash;     ///< price icon of cash items
  std::string diamond;  ///< price icon of diamond items
  Ref<Image> selectedItemImage;
  std::vector<ItemImages> itemImages1;
  Ref<Text> itemName;
  Ref<Text> attack;
  Ref<Slider> attackSlider;
  Ref<Text> stun;
  Ref<Slider> stunSlider;
  Ref<Text> crit;
  Ref<Slider> critSlider;
  Ref<Text> itemDescription;
  std::vector<ItemsData> itemsData;
  /// A short line saying what a purchase or an equip just did; emptied by the next choice.
  Ref<Text> txtConfirm;
  /// How a chosen tab or tile looks beside the others: its background tinted.
  Color chosenColor{1, 0.8f, 0.25f, 1};

  void Fields(FieldVisitor& v) {
    Field(v, "txtCash", txtCash);
    Field(v, "txtDiamonds", txtDiamonds);
    Field(v, "btnEquip", btnEquip);
    Field(v, "btnEquiped", btnEquiped);
    Field(v, "btnBuy", btnBuy);
    Field(v, "cash", cash);
    Field(v, "diamond", diamond);
    Field(v, "selectedItemImage", selectedItemImage);
    Field(v, "itemImages1", itemImages1);
    Field(v, "itemName", itemName);
    Field(v, "attack", attack);
    Field(v, "attackSlider", attackSlider);
    Field(v, "stun", stun);
    Field(v, "stunSlider", stunSlider);
    Field(v, "crit", crit);
    Field(v, "critSlider", critSlider);
    Field(v, "itemDescription", itemDescription);
    Field(v, "itemsData", itemsData);
    Field(v, "txtConfirm", txtConfirm);
    Field(v, "chosenColor", chosenColor);
  }
};

template <>
struct EnumNames<Inventory::PriceType> {
  static constexpr std::array<std::string_view, 3> names{"cash", "diamond", "collectable"};
};

}  // namespace recess
