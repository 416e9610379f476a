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
    obj("Health", [rect(200, 22, 320, 22, (0, 0.5)), comp("Slider", interactable=False, value=1),
                   comp("Image", color=[0.35, 0.85, 0.35, 1])]),
    obj("Stamina", [rect(200, -12, 320, 16, (0, 0.5)), comp("Slider", interactable=False, value=1),
                    comp("Image", color=[1, 0.8, 0.25, 1])]),
    obj("Time", [rect(0, 0, 200, 60), comp("Image", color=[0, 0, 0, 0.5])],
        [obj("Text", [rect(0, 0, 200, 60), text("00:00", 36)])], active=False),
    obj("Score", [rect(0, -60, 300, 44), text("", 28)]),
], active=False)

# The thumbs' controls: the stick in the bottom-left corner, the buttons in the bottom-right one,
# at the same distances from them on every screen.
BL, BR = (0, 0), (1, 0)
controls = obj("Controls", [fill()], [
    obj("Joystick", [rect(160, 140, 200, 200, BL), comp("Joystick", radius=100, touchRadius=150)]),
    button("AttackButton", "Attack", [], -140, 140, 140, 140, extra=[comp("OnScreenButton", key="space")], anchor=BR),
    button("SprintButton", "Run", [], -300, 100, 120, 100, anchor=BR),
    button("ActionButton", "Action", [], -140, 320, 140, 100, active=False, extra=[comp("OnScreenButton", key="e")],
           anchor=BR),
    button("ChangeWeaponButton", "Swap", [], -300, 240, 120, 84, extra=[comp("ChangeWeaponButton", shortcut="q")],
           anchor=BR),
    button("StoneButton", "Stone", [], -140, 140, 140, 140, active=False,
           extra=[comp("StoneAttackButton", shortcut="f")], anchor=BR),
    button("LockOnButton", "Lock", [], -460, 240, 120, 84, extra=[comp("OnScreenButton", key="l")], anchor=BR),
], active=False)

main_win = obj("Main", [fill()], [
    button("PauseButton", "II", [call(R, "Pause")], -50, -50, 84, 84, anchor=(1, 1)),
], active=False)

instructions = window("Instructions", "Mission", [
    obj("Text", [rect(0, 40, 600, 200), text("", 30)]),
    button("OkButton", "OK", [show(GP + "/Instructions", False), show(GP + "/Controls", True),
                              show(GP + "/Main", True), show("TopCanvas", True), call(R, "OKIns")], 0, -150),
    obj("Hint", [rect(0, -60, 600, 40), text("Tip: walk into the glowing spots.", 20)]),
])

pause = window("Pause", "Paused", [
    button("ResumeButton", "Resume", [show(GP + "/Pause", False), call(R, "Resume")], 0, 100),
    button("RestartButton", "Restart", [show(GP + "/Pause", False), call(R, "Restart")], 0, 5),
    button("HomeButton", "Home", [show(GP + "/Pause", False)] + to_menu + [call(R, "Home")], 0, -90),
    button("ShopButton", "Shop", shop.open_from_pause(GP + "/Pause"), 0, -185),
], h=520)

level_up = window("LevelUp", "Level complete!", [
    obj("Reward", [rect(0, 40, 400, 80), text("0", 48, [1, 0.85, 0.2, 1])]),
    button("NextButton", "Next", [click, show(GP + "/LevelUp", False)] + to_levels + [call(R, "Next")], 0, -150,
           extra=[comp("Ad", argu=1)]),
])
level_up["components"].append(comp("ShowNativeBanner", BanerArgue=1))

level_up_rate = window("LevelUpRate", "Well done! Do you like recess?", [
    button("RateButton", "Rate", [call(R, "Rate")], -150, -60),
    button("ContinueButton", "Continue", [click, show(GP + "/LevelUpRate", False), call(R, "LevelUpFunction")], 150, -60),
])

level_fail = window("LevelFail", "Level failed", [
    obj("Reward", [rect(0, 40, 400, 80), text("0", 48)]),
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
         zigzag=True),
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

# A tile with its number on top, the lock (or the stars earned) below, and the marker of the
# level to play next above it.
star = lambda i: obj("Star%d" % i, [rect(-38 + 38 * i, -42, 34, 34), comp("Image", sprite="star")], active=False)
button_root = obj("LevelButton", [
    rect(0, 0, 150, 150), comp("Image", sprite="level_tile", color=[0.95, 0.7, 0.25, 1]),
    comp("Button", onClick=[call(".", "Play")]),
    comp("LevelsClick", btn=".", LevelNo="Caption", Stars=["Star0", "Star1", "Star2"], CurrentLevel="Marker",
         LockIcon="Lock"),
], [
    obj("Caption", [rect(0, 30, 140, 56), text("", 30)]),
    star(0), star(1), star(2),
    obj("Marker", [rect(0, 80, 34, 34), comp("Image", sprite="arrow_down")], active=False),
    obj("Lock", [rect(0, -34, 52, 52), comp("Image", sprite="lock")]),
])
write(CONTENT + "/prefabs/LevelButton.json", {"template": "LevelButton", "root": button_root})
