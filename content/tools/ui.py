from common import *
import shop

R = "."  # the template root

# Buttons are 84 units high: 126 pixels on a 2400x1080 phone, a fingertip's 48 dp at 420 dpi.
def button(name, label, actions, x=0, y=0, w=220, h=84, active=None, extra=(), anchor=None):
    return obj(name, [rect(x, y, w, h, anchor), comp("Image", color=[0.2, 0.45, 0.85, 1]),
                      comp("Button", onClick=actions)] + list(extra),
               [obj("Label", [rect(0, 0, w, h), text(label, 26)])], active=active)

# A window: the game behind it dimmed and out of reach (the backdrop takes every press that
# misses the window's own buttons), then the panel (opaque: nothing beneath shows through it), its title and
# its contents.
def window(name, title, children, active=False, h=460):
    return obj(name, [rect(0, 0, 700, 460)],
               [obj("Backdrop", [rect(0, 0, 4000, 4000), comp("Image", color=[0, 0, 0, 0.45])]),
                obj("Panel", [rect(0, 0, 700, h), comp("Image", color=[0.1, 0.1, 0.15, 1])]),
                obj("Title", [rect(0, h // 2 - 60, 600, 60), text(title, 40)])] + children, active=active)

click = call(R, "PlaySound")
GP = "GamePlayPanel"

# Ads: the main menu shows a banner and the native panel while it is open; its Play button, the
# level-up Next and the level-fail buttons ask for an interstitial of their placement slot.
main_menu = obj("MainMenu", [rect(0, 0, 1280, 720), comp("ShowNativeBanner", BanerArgue=0)], [
    obj("Title", [rect(0, 220, 800, 120), text("RECESS", 72, [1, 0.85, 0.2, 1])]),
    button("PlayButton", "Play", [click, show("MainMenu", False), show("LevelSelection", True)], 0, 90,
           extra=[comp("Ad", argu=0)]),
    button("RateButton", "Rate us", [call(R, "Rate")], -260, -16),
    button("MoreGamesButton", "More games", [call(R, "MoreGames")], 0, -16),
    button("ExitButton", "Exit", [call(R, "Exit")], 260, -16),
    button("ShopButton", "Shop", shop.open_from_menu(), 0, -116),
    # The effects browser and the decorative behaviours, in a scene of their own.
    button("EffectsButton", "Effects", [click, show("MainMenu", False), show("TopCanvas", False),
                                        show("EffectsBack", True), call(R, "SceneLoadFun", "String",
                                                                        stringValue="Effects")], 260, -116),
    obj("SoundSlider", [rect(-200, -235, 300, 30),
                        comp("Slider", value=0.9, onValueChanged=[call(R, "ChangeSoundVolume")])],
        [obj("Label", [rect(0, 30, 300, 30), text("Sound", 20)])]),
    obj("MusicSlider", [rect(200, -235, 300, 30),
                        comp("Slider", value=0.7, onValueChanged=[call(R, "ChangeMusisVolume")])],
        [obj("Label", [rect(0, 30, 300, 30), text("Music", 20)])]),
])

# What the level buttons call each level, in level order (the level table's names).
LEVEL_NAMES = ["Homework", "Lunch break", "Late for class", "Library study", "Yard fight", "A friend in need",
               "Bad news", "Daydream", "Tidy up", "Gone with the wind", "Catch the bus", "School fair", "Overdue",
               "The gang at the gate", "The new kid", "Sports day", "The rematch", "The mural"]

# A tip for each level's mission window, in level order, fitting what the level asks; "" for none
# (levels 8 and 12 open no mission window).
LEVEL_TIPS = [
    "Tip: the sheets glow, and the map shows them as yellow dots.",
    "Tip: hold Run to get to the canteen sooner.",
    "Tip: in through the class room door, then walk into your glowing seat.",
    "Tip: the library table is at the far end; walk into its glowing spot.",
    "Tip: press Attack when a bully is close; Lock keeps you facing one.",
    "Tip: walk up to Sam on the bench to start talking.",
    "Tip: walk into the glowing spot by your locker.",
    "",
    "Tip: walk into the glowing spot by the teacher's desk to clean.",
    "Tip: the wind took them far across the yard: follow the map's yellow dots.",
    "Tip: hold Run the whole way: the bus does not wait.",
    "",
    "Tip: walk over each book to pick it up.",
    "Tip: keep the bullies off Max: if he is beaten, so are you.",
    "Tip: walk up to the new kid to say hello.",
    "Tip: hold Run between the flags to stay ahead of Jo.",
    "Tip: Lock onto Rex so every punch goes his way.",
    "Tip: walk into each glowing panel to paint it.",
]

level_selection = obj("LevelSelection", [rect(0, 0, 1280, 720)], [
    obj("Title", [rect(0, 280, 800, 80), text("Choose a level", 44)]),
    # The level buttons, laid out in rows of as many as fit, in level order.
    obj("Grid", [rect(0, -20, 1000, 460), comp("GridLayout", cellSize=[130, 130, 0], spacing=[20, 34, 0], columns=6)]),
    button("BackButton", "Back", [click, show("LevelSelection", False), show("MainMenu", True)], -500, -290, 160),
], active=False)

loading_panel = obj("LoadingPanel", [fill(), comp("Image", color=[0, 0, 0, 1])],
                    [obj("Label", [rect(0, 0, 600, 60), text("Loading...", 36)])], active=False)

# Back to the menu from a level: the persistent panels are put back before the scene changes.
to_menu = [show(GP, False), show("LevelSelection", False), show("MainMenu", True), show("TopCanvas", True)]
to_levels = [show(GP, False), show("MainMenu", False), show("LevelSelection", True), show("TopCanvas", True)]

# The counters keep their distance from the top edge and their corner at any screen shape: the
# strips run along the top (a tablet's extra height goes below them, a wide phone's to the
# sides), the bars sit in the top-left corner, the time and score in the middle.
TOP = (0.5, 1)
hud = obj("HUD", [rect(0, -60, 0, 120, (0, 1), (1, 1))], [
    # The bars' own colours fill them; they show no numbers.
    # Each bar with its icon before it: a heart for health, a bolt for stamina.
    obj("HealthIcon", [rect(34, 22, 34, 34, (0, 0.5)), comp("Image", sprite="heart", preserveAspect=True)]),
    obj("Health", [rect(230, 22, 320, 22, (0, 0.5)), comp("Slider", interactable=False, value=1),
                   comp("Image", color=[0.35, 0.85, 0.35, 1])]),
    obj("StaminaIcon", [rect(34, -14, 28, 28, (0, 0.5)), comp("Image", sprite="bolt", preserveAspect=True)]),
    obj("Stamina", [rect(230, -12, 320, 16, (0, 0.5)), comp("Slider", interactable=False, value=1),
                    comp("Image", color=[1, 0.8, 0.25, 1])]),
    obj("Time", [rect(0, 0, 200, 60), comp("Image", color=[0, 0, 0, 0.5])],
        [obj("Text", [rect(0, 0, 200, 60), text("00:00", 36)])], active=False),
    obj("Score", [rect(0, -60, 300, 44), text("", 28)]),
], active=False)

# The thumbs' controls: the stick in the bottom-left corner, the buttons in the bottom-right one,
# at the same distances from them on every screen. The right thumb's buttons keep within 360
# units of the right edge (Attack in the corner, Run beside it, Swap and Lock stacked above it,
# Action where a spot calls it), so the middle of the screen, where the player walks, stays clear.
BL, BR = (0, 0), (1, 0)
# Why Swap did nothing: said beside it for a moment (SwapHint).
swap_note = obj("Why", [rect(-250, 0, 340, 76), comp("Image", color=[0.08, 0.1, 0.16, 0.9])],
                [obj("Text", [rect(0, 0, 320, 70), text("Nothing to swap yet: equip a weapon in the shop.", 20)])],
                active=False)
controls = obj("Controls", [fill()], [
    obj("Joystick", [rect(160, 140, 200, 200, BL), comp("Joystick", radius=100, touchRadius=150)]),
    button("AttackButton", "Attack", [], -120, 120, 140, 140, extra=[comp("OnScreenButton", key="space")], anchor=BR),
    button("SprintButton", "Run", [], -290, 90, 120, 100, anchor=BR),
    button("ActionButton", "Action", [], -290, 250, 140, 100, active=False, extra=[comp("OnScreenButton", key="e")],
           anchor=BR),
    button("ChangeWeaponButton", "Swap", [], -120, 270, 120, 84,
           extra=[comp("ChangeWeaponButton", shortcut="q"),
                  comp("SwapHint", categories=[1, 2, 3], note=GP + "/Controls/ChangeWeaponButton/Why")],
           anchor=BR),
    button("StoneButton", "Stone", [], -120, 120, 140, 140, active=False,
           extra=[comp("StoneAttackButton", shortcut="f")], anchor=BR),
    button("LockOnButton", "Lock", [], -120, 370, 120, 84, extra=[comp("OnScreenButton", key="l")], anchor=BR),
], active=False)
controls["children"][4]["children"].append(swap_note)

main_win = obj("Main", [fill()], [
    button("PauseButton", "II", [call(R, "Pause")], -50, -50, 84, 84, anchor=(1, 1)),
], active=False)

instructions = window("Instructions", "Mission", [
    obj("Text", [rect(0, 40, 600, 200), text("", 30)]),
    button("OkButton", "OK", [show(GP + "/Instructions", False), show(GP + "/Controls", True),
                              show(GP + "/Main", True), show("TopCanvas", True), call(R, "OKIns")], 0, -150),
    obj("Hint", [rect(0, -60, 600, 40), text("", 20), comp("LevelTip", tips=LEVEL_TIPS)]),
])

pause = window("Pause", "Paused", [
    button("ResumeButton", "Resume", [show(GP + "/Pause", False), call(R, "Resume")], 0, 100),
    button("RestartButton", "Restart", [show(GP + "/Pause", False), call(R, "Restart")], 0, 5),
    button("HomeButton", "Home", [show(GP + "/Pause", False)] + to_menu + [call(R, "Home")], 0, -90),
    button("ShopButton", "Shop", shop.open_from_pause(GP + "/Pause"), 0, -185),
], h=520)

# The reward is cash: the coin before the amount.
level_up = window("LevelUp", "Level complete!", [
    obj("Coin", [rect(-45, 40, 56, 56), comp("Image", sprite="coin", preserveAspect=True)]),
    obj("Reward", [rect(65, 40, 130, 80), text("0", 48, [1, 0.85, 0.2, 1], "MiddleLeft")]),
    button("NextButton", "Next", [click, show(GP + "/LevelUp", False)] + to_levels + [call(R, "Next")], 0, -150,
           extra=[comp("Ad", argu=1)]),
])
level_up["components"].append(comp("ShowNativeBanner", BanerArgue=1))

# A question and two answers: a lower panel than the others, so it holds no empty half.
level_up_rate = window("LevelUpRate", "Well done! Do you like recess?", [
    button("RateButton", "Rate", [call(R, "Rate")], -150, -50),
    button("ContinueButton", "Continue", [click, show(GP + "/LevelUpRate", False), call(R, "LevelUpFunction")], 150, -50),
], h=320)

# Why the level was lost (FailReason, from the cause the loss was told with), then the reward.
level_fail = window("LevelFail", "Level failed", [
    obj("Reason", [rect(0, 80, 600, 70), text("", 30),
                   comp("FailReason", timeUp="Time is up!", playerBeaten="You were beaten.",
                        friendBeaten="Your friend was beaten.", carFirst="The bus got there first.")]),
    obj("Coin", [rect(-30, -20, 48, 48), comp("Image", sprite="coin", preserveAspect=True)]),
    obj("Reward", [rect(55, -20, 110, 70), text("0", 44, align="MiddleLeft")]),
    button("RestartButton", "Try again", [show(GP + "/LevelFail", False), call(R, "Restart")], -150, -150,
           extra=[comp("Ad", argu=2)]),
    button("HomeButton", "Home", [show(GP + "/LevelFail", False)] + to_menu + [call(R, "Home")], 150, -150,
           extra=[comp("Ad", argu=2)]),
])
level_fail["components"].append(comp("ShowNativeBanner", BanerArgue=1))

watch_video = window("WatchVideo", "Time is up! Watch a video for more time?", [
    # Pressable only while a rewarded video is ready.
    button("WatchButton", "Watch", [call(R, "WatchVideo")], -150, -60, extra=[comp("adAvailable")]),
    button("NoThanksButton", "No thanks", [show(GP + "/WatchVideo", False),
                                           call(R, "ILevelFail", "Float", floatValue=0.5)], 150, -60),
])

game_over = window("GameOver", "Game over", [
    button("HomeButton", "Home", [show(GP + "/GameOver", False)] + to_menu + [call(R, "Home")], 0, -150),
])

side_mission = window("SideMission", "Side mission", [
    obj("Text", [rect(0, 40, 600, 200), text("", 28)]),
    button("CloseButton", "Close", [show(GP + "/SideMission", False)], 0, -150),
])

# Later siblings lie on top: the play screen's own parts first, then the side mission's message
# (it pops up during play), then the windows a player or the level's end opens over it all.
gameplay = obj(GP, [fill()], [
    hud, controls, main_win,
    obj("Tutorial", [rect(0, 0, 600, 100), text("Drag the stick to walk.", 24)], active=False),
    side_mission, instructions, pause, level_up, level_up_rate, level_fail, watch_video, game_over,
    button("SkipButton", "Skip", [call(R, "SkipCutScene")], -80, 70, 140, active=False, anchor=BR),
], active=False)

# Cash and diamonds, each a number beside its icon, left of the pause button's corner: a strip
# along the top edge, as wide as the reference screen, so they stay clear of the map below it.
top = obj("TopCanvas", [rect(0, -40, 1280, 80, TOP)], [
    obj("CashIcon", [rect(250, 0, 36, 36), comp("Image", sprite="coin", preserveAspect=True)]),
    obj("Cash", [rect(330, 0, 110, 44), text("0", 28, [1, 0.85, 0.2, 1], "MiddleLeft")]),
    obj("DiamondsIcon", [rect(410, 0, 34, 34), comp("Image", sprite="diamond", preserveAspect=True)]),
    obj("Diamonds", [rect(480, 0, 90, 44), text("0", 28, [0.5, 0.9, 1, 1], "MiddleLeft")]),
])

W = lambda p: GP + "/" + p
gui_fields = {
    "menuObj": "MainMenu",
    "levelManagerObj": "LevelSelection",
    "gamePlayObj": GP,
    "loadingObj": "LoadingPanel",
    "topCanvas": "TopCanvas",
    "fadeInOut": "Fade",
    "notEnoughCanvas": "NotEnough",
    "hud": "Hud",
    "mainMenu": {"sliderSound": "MainMenu/SoundSlider", "sliderMusic": "MainMenu/MusicSlider"},
    "inventory": shop.inventory_fields("TopCanvas/Cash", "TopCanvas/Diamonds"),
    "gamePlayUI": {
        "winRate": W("LevelUpRate"), "winLevelUp": W("LevelUp"), "winLevelFail": W("LevelFail"),
        "winPause": W("Pause"), "winLevelUpRate": W("LevelUpRate"), "winWatchVideo": W("WatchVideo"),
        "winMain": W("Main"), "winInstructions": W("Instructions"), "winGameOver": W("GameOver"),
        "pnlHint": W("Instructions/Hint"), "winControls": W("Controls"), "winHUD": W("HUD"),
        "tutorial": W("Tutorial"), "imgTime": W("HUD/Time"),
        "healthSlider": W("HUD/Health"), "staminaSlider": W("HUD/Stamina"),
        "winSideMission": W("SideMission"), "txtSideMission": W("SideMission/Text"),
        "btnOk": W("Instructions/OkButton"), "txtIns": W("Instructions/Text"), "txtScore": W("HUD/Score"),
        "txtTime": W("HUD/Time/Text"), "txtLevelUp": W("LevelUp/Reward"), "txtLevelFail": W("LevelFail/Reward"),
        "btnIns": W("Instructions/OkButton"),
        "btnAction": W("Controls/ActionButton"), "btnSprint": W("Controls/SprintButton"),
        "btnLockOnTarget": W("Controls/LockOnButton"), "btnAttack": W("Controls/AttackButton"),
        "btnStoneAttack": W("Controls/StoneButton"), "btnChangeWeapon": W("Controls/ChangeWeaponButton"),
        "btnSkipCutScene": W("SkipButton"),
        "timeStop": False,
    },
    # Windows a level may have left open are closed when the next one starts.
    "startEvent": [show(W("Instructions"), False), call(W("Instructions/Text"), "SetText", "String", stringValue=""), show(W("LevelUpRate"), False), show(W("WatchVideo"), False),
                   show(W("GameOver"), False), show(W("SideMission"), False)],
    "pauseEvent": [show(W("Pause"), True)],
    "levelUpEvent": [show(W("LevelUp"), True)],
    "levelUpRateEvent": [show(W("LevelUpRate"), True)],
    "levelFailEvent": [show(W("LevelFail"), True)],
}

# Music sits under the effects.
MUSIC_VOLUME = 0.5

root = obj("MainParent", [
    comp("Canvas", sortingOrder=10, referenceResolution=[1280, 720, 0]),
    comp("DontDestroy"),
    comp("GUIHandler", **gui_fields),
    comp("LevelManger", TotalLevels=18, parentFirst="LevelSelection/Grid", IconPrefab="template:LevelButton",
         zigzag=True, levelNames=LEVEL_NAMES, icon=["level_%02d" % n for n in range(1, len(LEVEL_NAMES) + 1)]),
    # Every sound has the same loudness on disk; these volumes set the mix. The second item is
    # the music's own volume, which the music slider scales.
    comp("SoundPlayer", sounds=[
        {"name": "ButtonSound", "volume": 0.7, "minInterval": 0.05, "clips": ["click"]},
        {"name": "Music", "volume": MUSIC_VOLUME, "loop": True, "clips": ["menu_theme"]},
        {"name": "LevelUp", "volume": 1, "clips": ["level_up"]},
        {"name": "Cheer", "volume": 0.8, "clips": ["cheer"]},
        {"name": "LevelFail", "volume": 1, "clips": ["level_fail"]},
        {"name": "StepFloor", "volume": 0.4, "clips": ["step_floor"]},
        {"name": "StepGrass", "volume": 0.4, "clips": ["step_grass"]},
        {"name": "StepAsphalt", "volume": 0.4, "clips": ["step_asphalt"]},
        {"name": "Whoosh", "volume": 0.5, "clips": ["whoosh"]},
        {"name": "Hit", "volume": 0.6, "minInterval": 0.05, "clips": ["hit"]},
        {"name": "Fall", "volume": 0.7, "clips": ["fall"]},
        {"name": "Throw", "volume": 0.7, "clips": ["throw"]},
        {"name": "Thud", "volume": 0.6, "clips": ["thud"]},
        {"name": "Coin", "volume": 0.8, "clips": ["coin"]},
        {"name": "Buy", "volume": 0.8, "clips": ["buy"]},
        {"name": "Equip", "volume": 0.8, "clips": ["equip"]},
        {"name": "NotEnough", "volume": 0.8, "clips": ["not_enough"]},
        {"name": "Door", "volume": 0.8, "clips": ["door"]},
        {"name": "Horn", "volume": 0.9, "clips": ["horn"]},
        {"name": "Bell", "volume": 0.8, "clips": ["bell"]},
        {"name": "Whistle", "volume": 0.8, "clips": ["whistle"]},
        {"name": "Tick", "volume": 0.7, "clips": ["tick"]},
        {"name": "Page", "volume": 0.8, "clips": ["page"]},
        {"name": "Broom", "volume": 0.8, "clips": ["broom"]},
        {"name": "Brush", "volume": 0.8, "clips": ["brush"]},
    ]),
], [
    obj("Music", [comp("AudioSource", clip="menu_theme", loop=True),
                  comp("MusicDirector", volume=MUSIC_VOLUME, pieces=[
                      {"mood": "menu", "clip": "menu_theme"}, {"mood": "school", "clip": "school_calm"},
                      {"mood": "fight", "clip": "fight"}, {"mood": "race", "clip": "race"},
                      {"mood": "finale", "clip": "finale"}])]),
    top, main_menu, level_selection, loading_panel, gameplay, shop.panel(button),
    obj("Fade", [fill(), comp("Image", color=[0, 0, 0, 1])], active=False),
    shop.not_enough(button),
    obj("EffectsBack", [rect(0, 0, 1280, 720)], [
        button("BackButton", "Back", [click, show("EffectsBack", False), show("MainMenu", True),
                                      show("TopCanvas", True), call(R, "Home")], -540, 290, 160),
    ], active=False),
    obj("Hud", [rect(0, 0, 10, 10)]),
])

write(CONTENT + "/prefabs/MainParent.json", {"template": "MainParent", "root": root})

# A tile with its number and its name on top, the stars earned below them, then the lock (or the
# tick of a level won) along the bottom, and the marker of the level to play next above it. The
# grid draws each tile at its 130-unit cell, so everything on it keeps within 65 of its middle.
star = lambda i: obj("Star%d" % i, [rect(-26 + 26 * i, -26, 22, 22), comp("Image", sprite="star")], active=False)
button_root = obj("LevelButton", [
    # The level's picture (its own frame in the tile's colour) comes from the level manager.
    rect(0, 0, 130, 130), comp("Image", sprite="level_tile", color=[1, 1, 1, 1]),
    comp("Button", onClick=[call(".", "Play")]),
    comp("LevelsClick", btn=".", LevelNo="Caption", Stars=["Star0", "Star1", "Star2"], CurrentLevel="Marker",
         LockIcon="Lock", LevelName="Name", Won="Won"),
], [
    obj("Caption", [rect(0, 44, 124, 32), text("", 28)]),
    obj("Name", [rect(0, 6, 124, 40), text("", 17, [0.2, 0.12, 0.05, 1])]),
    star(0), star(1), star(2),
    obj("Marker", [rect(0, 90, 34, 34), comp("Image", sprite="arrow_down")], active=False),
    obj("Lock", [rect(0, -36, 40, 40), comp("Image", sprite="lock")]),
    obj("Won", [rect(0, -50, 22, 22), comp("Image", sprite="tick", preserveAspect=True)], active=False),
])
write(CONTENT + "/prefabs/LevelButton.json", {"template": "LevelButton", "root": button_root})
