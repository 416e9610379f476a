# The shop (pictures: art/item_icons.py, rendered from the wearables): its panel in the persistent UI (tabs, tiles, details, buy and equip buttons), the
# catalogue, and the pieces the player wears. The catalogue's category and item IDs are the
# player's: gloves 1, melee weapons 2, stones 3, hats 4, watches 5.
from common import *

R = "."  # the template root
TILES = 6  # the largest category's item count

def item(name, id_, price, kind="cash", about="", power=None):
    i = {"name": name, "ID": id_, "selectedItemImage": "item_" + name.lower().replace(" ", "_"),
         "itemDescription": about, "priceType": kind, "price": price}
    if power:
        i.update(showPower=True, attack=power[0], stun=power[1], crit=power[2])
    return i

# name, ID, items; the power labels are the same for every category.
CATEGORIES = [
    ("Gloves", 1, [
        item("Old glove", 1, 80, about="Your big brother's boxing glove.", power=(20, 10, 5)),
        item("Bracers", 2, 160, about="Leather bracers: blocks look tougher.", power=(30, 30, 10)),
        item("Spiked collar", 3, 4, "diamond", "Not for school. Nobody has to know.", (40, 20, 30)),
        item("Fighter glove", 4, 240, about="A real glove, laced and red.", power=(60, 30, 20)),
        item("Punk bracers", 5, 9, "diamond", "Studs on both arms.", (70, 40, 40)),
    ]),
    ("Weapons", 2, [
        item("Ruler", 1, 90, about="Thirty centimetres of discipline.", power=(25, 5, 10)),
        item("Bat", 2, 300, about="From the sports hall. Return it.", power=(70, 50, 20)),
        item("Hockey stick", 3, 6, "diamond", "Long reach, fast swing.", (60, 40, 50)),
    ]),
    ("Stones", 3, [
        item("Pebble", 1, 60, about="Small and quick. Throw with the stone button.", power=(15, 10, 30)),
        item("Rock", 2, 3, "diamond", "Heavy: hits hard, flies short.", (45, 40, 10)),
        item("Lucky stone", 3, 500, "collectable", "Found, never sold.", (50, 50, 50)),
    ]),
    ("Hats", 4, [
        # What a hat does to healing is the player's rule: the Bandana is the one hat you heal
        # in (more slowly than bare-headed); any other hat stops it.
        item("Bandana", 1, 5, "diamond", "Tied tight. The one hat you still heal in, if slower than bare-headed."),
        item("Cap", 2, 150, about="The school's blue cap. While you wear it you no longer heal after a hit."),
        item("Beanie", 3, 220, about="Warm and orange. While you wear it you no longer heal after a hit."),
    ]),
    ("Watches", 5, [
        item("Digital watch", 1, 120, about="Beeps every hour."),
        item("Gold watch", 2, 12, "diamond", "Shiny. Very shiny."),
    ]),
]

def inventory_fields(cash, diamonds):
    S = "Shop/"
    data = []
    for n, (name, id_, items) in enumerate(CATEGORIES, 1):
        data.append({"name": name, "headerText": S + "Tabs/%d/Label" % n, "ID": id_,
                     "attack": "Attack", "stun": "Stun", "crit": "Critical", "itemsDetails": items})
    tiles = [{"name": "tile %d" % i, "imageParent": S + "Tiles/%d" % i, "itemImage": S + "Tiles/%d/Picture" % i,
              "txtDetail": S + "Tiles/%d/Caption" % i, "bottomImage": S + "Tiles/%d/Strip" % i,
              "txtName": S + "Tiles/%d/Name" % i}
             for i in range(1, TILES + 1)]
    D = S + "Details/"
    return {
        "txtCash": cash, "txtDiamonds": diamonds,
        "btnEquip": S + "EquipButton", "btnEquiped": S + "EquipedMarker", "btnBuy": S + "BuyButton",
        "cash": "coin", "diamond": "diamond",
        "selectedItemImage": D + "Picture", "itemImages1": tiles,
        "itemName": D + "Name",
        "attack": D + "Attack", "attackSlider": D + "Attack/Slider",
        "stun": D + "Stun", "stunSlider": D + "Stun/Slider",
        "crit": D + "Crit", "critSlider": D + "Crit/Slider",
        "itemDescription": D + "Description",
        "itemsData": data,
        "txtConfirm": S + "Confirm", "chosenColor": [0.45, 0.8, 0.4, 1],
    }

def panel(button):
    """The shop panel; `button(name, label, actions, x, y, w, h)` builds the UI's buttons."""
    click = call(R, "PlaySound")
    tabs = [button(str(n), name, [click, call(R, "ItemClick", "Int", intValue=n)], -440 + 175 * (n - 1), 210, 165, 84)
            for n, (name, _, _) in enumerate(CATEGORIES, 1)]
    tiles = []
    for i in range(1, TILES + 1):
        x, y = -400 + 170 * ((i - 1) % 3), 60 - 195 * ((i - 1) // 3)
        tiles.append(obj(str(i), [rect(x, y, 150, 170), comp("Image", color=[0.93, 0.9, 0.8, 1]),
                                  comp("Button", onClick=[click, call(R, "ItemDetailClick", "Int", intValue=i)])], [
            # The name on top, the picture below it, the price (its coin or diamond, then the
            # number) along the bottom, apart, so a tall picture never runs into the number.
            obj("Name", [rect(0, 62, 140, 36), text("", 19, [0.15, 0.15, 0.2, 1])]),
            obj("Picture", [rect(0, 8, 120, 70), comp("Image", preserveAspect=True)]),
            obj("Strip", [rect(-52, -55, 30, 30), comp("Image", preserveAspect=True)]),
            obj("Caption", [rect(20, -55, 100, 36), text("", 24, [0.15, 0.15, 0.2, 1])]),
        ]))
    def power(name, label, y):
        return obj(name, [rect(-120, y, 120, 30), text(label, 22, align="MiddleLeft")], [
            obj("Slider", [rect(190, 0, 220, 22), comp("Slider", interactable=False)])])
    details = obj("Details", [rect(320, -25, 380, 370), comp("Image", color=[0.15, 0.15, 0.22, 1])], [
        obj("Picture", [rect(0, 115, 160, 110), comp("Image", preserveAspect=True)]),
        obj("Name", [rect(0, 35, 360, 44), text("", 32, [1, 0.85, 0.2, 1])]),
        obj("Description", [rect(0, -14, 360, 46), text("", 20)]),
        power("Attack", "Attack", -60), power("Stun", "Stun", -100), power("Crit", "Critical", -140),
    ])
    close = [click, show("Shop", False), call(R, "CloseInventory")]
    # Opened from the pause window the level runs on behind it: the backdrop dims the play screen
    # (the map with it) and keeps presses from its controls.
    return obj("Shop", [rect(0, -30, 1180, 620)], [
        obj("Backdrop", [rect(0, 0, 4000, 4000), comp("Image", color=[0, 0, 0, 0.45])]),
        obj("Panel", [rect(0, 0, 1180, 620), comp("Image", color=[0.08, 0.1, 0.16, 1])]),
        obj("Title", [rect(-470, 280, 200, 50), text("Shop", 40, [1, 0.85, 0.2, 1])]),
        obj("Tabs", [rect(0, 0, 1180, 620)], tabs),
        obj("Tiles", [rect(0, 0, 1180, 620)], tiles),
        details,
        button("BuyButton", "Buy", [click, call(R, "Buy")], 320, -250, 200, 84, active=False),
        button("EquipButton", "Equip", [click, call(R, "Equip")], 320, -250, 200, 84, active=False),
        obj("EquipedMarker", [rect(320, -250, 200, 84), comp("Image", color=[0.2, 0.6, 0.3, 1])],
            [obj("Label", [rect(0, 0, 200, 60), text("EQUIPED", 26)])], active=False),
        button("CloseButton", "Close", close, 500, 260, 140, 84),
        # What a purchase or an equip just did, in the free strip under the tiles.
        obj("Confirm", [rect(-230, -275, 560, 50), text("", 26, [0.55, 0.95, 0.55, 1])]),
    ], active=False)

# In the shop's free strip under the tiles, left of the Buy button: it covers no item, no price
# and no button of the shop.
def not_enough(button):
    return obj("NotEnough", [rect(-230, -294, 560, 88), comp("Image", color=[0.25, 0.08, 0.08, 1])], [
        obj("Text", [rect(-80, 0, 380, 60), text("Not enough cash or diamonds!", 26)]),
        button("OkButton", "OK", [call(R, "PlaySound"), show("NotEnough", False)], 190, 0, 140),
    ], active=False)

# Opening the shop: from the main menu, and from the pause window (play resumes behind the
# crawling shop, and runs on when it closes).
def open_from_menu():
    return [call(R, "PlaySound"), show("MainMenu", False), show("Shop", True), call(R, "OpenInventory")]

def open_from_pause(pause):
    return [show(pause, False), call(R, "Resume"), show("Shop", True), call(R, "OpenInventory")]

# --- the player's side ------------------------------------------------------------------------

def _piece(name, pos, size, color, shape="Box"):
    return obj(name, [comp("Renderer", shape=shape, size=size, color=color)], pos=pos, active=False)

def player_pieces():
    """Children of the player character: hats, watches, both hands' pieces, the throw origin."""
    return [
        obj("Hats", [], [
            _piece("Bandana", [0, 2.05, 0], [0.48, 0.1, 0.48], [0.85, 0.1, 0.1, 1]),
            obj("Cap", [comp("Renderer", size=[0.5, 0.14, 0.5], color=[0.15, 0.3, 0.85, 1])],
                [obj("Visor", [comp("Renderer", size=[0.34, 0.04, 0.22], color=[0.1, 0.2, 0.6, 1])], pos=[0, -0.05, 0.32])],
                pos=[0, 2.16, 0], active=False),
            _piece("Beanie", [0, 2.12, 0], [0.5, 0.3, 0.5], [1, 0.55, 0.1, 1], "Sphere"),
        ]),
        obj("Watches", [], [
            _piece("DigitalWatch", [-0.4, 0.98, 0], [0.12, 0.07, 0.14], [0.1, 0.1, 0.1, 1]),
            _piece("GoldWatch", [-0.4, 0.98, 0], [0.12, 0.07, 0.14], [1, 0.8, 0.2, 1]),
        ]),
        obj("LeftHand", [], [
            _piece("OldGlove", [-0.42, 0.88, 0.05], [0.22, 0.22, 0.22], [0.55, 0.35, 0.2, 1], "Sphere"),
            _piece("Bracers", [-0.42, 1.0, 0], [0.16, 0.26, 0.16], [0.4, 0.25, 0.1, 1]),
            _piece("Collar", [-0.42, 1.0, 0], [0.2, 0.08, 0.2], [0.2, 0.2, 0.2, 1]),
            _piece("Glove", [-0.42, 0.88, 0.05], [0.26, 0.26, 0.26], [0.9, 0.1, 0.1, 1], "Sphere"),
            _piece("PunkBracers", [-0.42, 1.0, 0], [0.18, 0.3, 0.18], [0.1, 0.1, 0.1, 1]),
        ]),
        obj("RightHand", [], [
            _piece("Ruler", [0.42, 1.1, 0.15], [0.04, 0.02, 0.6], [0.9, 0.85, 0.3, 1]),
            _piece("Bat", [0.42, 1.1, 0.3], [0.1, 0.9, 0.1], [0.6, 0.4, 0.2, 1], "Capsule"),
            _piece("HockeyStick", [0.42, 1.0, 0.3], [0.06, 1.1, 0.06], [0.2, 0.2, 0.2, 1]),
            _piece("Pebble", [0.42, 0.9, 0.1], [0.12, 0.12, 0.12], [0.6, 0.6, 0.6, 1], "Sphere"),
            _piece("Rock", [0.42, 0.9, 0.1], [0.2, 0.2, 0.2], [0.45, 0.42, 0.4, 1], "Sphere"),
            _piece("LuckyStone", [0.42, 0.9, 0.1], [0.15, 0.15, 0.15], [1, 0.85, 0.1, 1], "Sphere"),
        ]),
        obj("StonePos", pos=[0.42, 1.5, 0.5]),
    ]

def player_fields(p):
    """The PlayerController's equipment fields; `p` is the player's path in the scene."""
    L, H = p + "/LeftHand/", p + "/RightHand/"
    def weapon(name, id_, obj_=None, speed=0):
        w = {"name": name, "ID": id_, "stoneSpeed": speed}
        if obj_: w["weaponObj"] = obj_
        return w
    none = weapon("nothing", 0)
    return {
        "leftGloveOld": L + "OldGlove", "leftGlove": L + "Glove", "leftCollars": L + "Collar",
        "leftBracers": L + "Bracers", "leftPunkBracers": L + "PunkBracers",
        "stonePos": p + "/StonePos",
        "weaponParent": [
            # Bare hands need no mark on the attack button; each weapon group's picture marks
            # its weapon in the button's corner.
            {"name": "Hands", "ID": 0, "weaponObject": [none]},
            {"name": "Gloves", "ID": 1, "weaponSprite": "btn_glove",
             "weaponObject": [none] + [weapon(n, i) for i, n in enumerate(
                 ["Old glove", "Bracers", "Spiked collar", "Fighter glove", "Punk bracers"], 1)]},
            {"name": "Weapons", "ID": 2, "weaponSprite": "btn_weapon",
             "weaponObject": [none, weapon("Ruler", 1, H + "Ruler"), weapon("Bat", 2, H + "Bat"),
                              weapon("Hockey stick", 3, H + "HockeyStick")]},
            {"name": "Stones", "ID": 3, "weaponSprite": "btn_stone",
             "weaponObject": [none, weapon("Pebble", 1, H + "Pebble", 600), weapon("Rock", 2, H + "Rock", 450),
                              weapon("Lucky stone", 3, H + "LuckyStone", 550)]},
        ],
        "hat": [{"name": "Bandana", "ID": 1, "hatObj": p + "/Hats/Bandana"},
                {"name": "Cap", "ID": 2, "hatObj": p + "/Hats/Cap"},
                {"name": "Beanie", "ID": 3, "hatObj": p + "/Hats/Beanie"}],
        "watch": [{"name": "Digital watch", "ID": 1, "watchObj": p + "/Watches/DigitalWatch"},
                  {"name": "Gold watch", "ID": 2, "watchObj": p + "/Watches/GoldWatch"}],
    }
