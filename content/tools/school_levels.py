# Levels 6 and on of the School scene: one function per level, each giving the level's content
# (under "Levels") and its record in the level table. school.py appends them after level 5.
#
# Zone words the player reacts to ("Car", "study", "sitclass", "InClass", "OutClass") appear in
# a name only where the zone means them; bullies carry a lower-case "bully".
from common import obj, comp, call
from shapes import box, zone, person, WOOD, WALL

# Where the conversation stage stands (Dialogue/You and Cameras/DialogueCamera face it).
STAGE = [-4.5, 0, -10.5]
DIALOGUE_END = [call("GamePlay", "DialogueEndFun")]


def record(name, content, fun, instruction=None, typ="_3D", inside=None, other=None, **data):
    r = {"name": name, "lvlObj": "Levels/" + content, "lvlType": typ, "lvlFun": fun}
    if instruction:
        r["showInstruction"] = True
        r["instruction"] = instruction
    if inside: r["lvlInsideObj"] = "Levels/" + content + "/" + inside
    if other: r["lvlOtherHuman"] = "Levels/" + content + "/" + other
    r["levelData"] = data
    return r


def conversation(lines, end=DIALOGUE_END, line_time=2.5):
    return obj("Conversation", [comp("Conversation", lineTime=line_time,
                                     lines=[{"speaker": s, "text": t} for s, t in lines],
                                     onDialogueEnd=list(end))], active=False)


def action_spot(name, pos, animation, size=(1.6, 2, 1.6), active=None, marker=False, reusable=True):
    """A place where the action button plays `animation` on the player."""
    comps = [comp("BoxCollider", isTrigger=True, size=list(size)),
             comp("Renderer", shape="Box", size=[size[0], 0.05, size[2]], offset=[0, -size[1] / 2 + 0.03, 0],
                  color=[0.3, 0.8, 1, 0.6]),
             comp("ActionTrigger", actionName=animation, animationClip=animation, reusable=reusable)]
    if marker:
        comps.append(comp("MapMarker", isActive=active is not False, icon="target", color=[1, 0.8, 0.2, 1]))
    return obj(name, comps, tag="Action", pos=pos, active=active)


def marker(name, pos, active=None):
    return obj(name, [comp("MapMarker", isActive=active is not False, icon="target", color=[1, 0.8, 0.2, 1])],
               pos=pos, active=active)


def sliding_door(parent, name, pos):
    """Two leaves that slide open while the player stands in front of them; `parent` is the
    path of the object it goes under."""
    leaf = lambda n, x: box(n, [x, 1.4, 0], [1.2, 2.8, 0.1], [0.6, 0.75, 0.85, 1], comps=[
        comp("Animator", parameters=[{"name": "door", "kind": "Bool"}], defaultState="Closed",
             transitions=[{"from": "Closed", "to": "Open", "parameter": "door", "when": True},
                          {"from": "Open", "to": "Closed", "parameter": "door", "when": False}])])
    return obj(name, [comp("BoxCollider", isTrigger=True, size=[3, 3, 4]),
                      comp("DoorSlider", doorL=parent + "/" + name + "/LeafL",
                                          doorR=parent + "/" + name + "/LeafR")],
               [leaf("LeafL", -0.6), leaf("LeafR", 0.6)], pos=pos)


def start(pos, rot=None):
    return obj("Start", tag="pos", pos=pos, rot=rot)


# --- 6: a friend on the bench; talking ends in a conversation after the activity -----------
def friend():
    content = obj("L6_Friend", [], [
        person("SamOnBench", [-10, 0, -15.2], [0.9, 0.3, 0.3, 1]),
        action_spot("TalkSpot", [-10, 1, -16.6], "Talk"),
        person("SamTalking", STAGE, [0.9, 0.3, 0.3, 1], active=False, rot=[0, -90, 0]),
        conversation([
            ("Sam", "I lost my lunch money. Again."),
            ("You", "Here, take half of my sandwich."),
            ("Sam", "You're the best. I owe you one!"),
        ]),
    ], active=False)
    # A 2D level: the player keeps the spot the scene gave it.
    return content, record("A friend in need", "L6_Friend", "Fight",
                           "Sam is sitting alone on the bench. Go and talk to him.", typ="_2D",
                           showDialogue=True, startDialogues="onCompelete", levelUpOnFinishDialogue=True,
                           dialogueObject="Levels/L6_Friend/Conversation",
                           dialogueOponent="Levels/L6_Friend/SamTalking")


# --- 7: bad news in the corridor; the teacher comes to talk ---------------------------------
def corridor_sad():
    content = obj("L7_BadNews", [], [
        action_spot("SadSpot", [-101.4, 1, -4], "Sad"),
        person("teacher_MsReed", [-99, 0, 0], [0.55, 0.2, 0.5, 1], rot=[0, 180, 0], comps=[
            comp("Animator", parameters=[{"name": "isTalk", "kind": "Bool"}])]),
        box("ReportSheet", [-101.9, 1.2, -4], [0.05, 0.4, 0.3], [1, 1, 1, 1]),
    ], active=False)
    return content, record("Bad news", "L7_BadNews", "InsideCorridor",
                           "Your test came back with a D. Go and sit by your locker for a moment.",
                           other="teacher_MsReed", isTimeBased=True, timeForLevel=60,
                           levelUpCam="Cameras/CorridorCam")


# --- 8: day-dreaming on the bench takes you into class; no instruction window ---------------
def daydream():
    content = obj("L8_Daydream", [], [
        start([4, 0, -12]),
        action_spot("IdleSpot", [-10, 1, -13], "Idle"),
        marker("BenchTarget", [-10, 0, -13]),
        marker("SeatTarget", [103, 0, 1], active=False),
    ], active=False)
    return content, record("Daydream", "L8_Daydream", "GoToClass", levelUpOnFinishDialogue=True,
                           lookAtObj=["Levels/L8_Daydream/BenchTarget", "Levels/L8_Daydream/SeatTarget"])


# --- 9: cleaning up the class room; the janitor comes to see ------------------------------
def tidy_up():
    content = obj("L9_TidyUp", [], [
        box("Litter1", [103.5, 0.05, 3.6], [0.3, 0.1, 0.2], [0.9, 0.9, 0.85, 1]),
        box("Litter2", [102.6, 0.05, 4.3], [0.25, 0.1, 0.25], [0.8, 0.3, 0.3, 1]),
        action_spot("CleanSpot", [103, 1, 4], "Clean"),
        person("Janitor", [105, 0, 5], [0.3, 0.45, 0.3, 1], active=False, rot=[0, -120, 0]),
    ], active=False)
    return content, record("Tidy up", "L9_TidyUp", "InsideClass",
                           "Someone left a mess by the teacher's desk. Clean it up before the bell.",
                           other="Janitor", isTimeBased=True, timeForLevel=60, levelUpOnFinishDialogue=True)


# --- 10: the bell rings; out of the class room to pick up the sheets the wind took ----------
def recess_bell():
    content = obj("L10_Recess", [], [
        zone("OutClassDoor", [106.2, 1, 0], (1.2, 2, 3), color=(0.2, 1, 0.4, 0.5)),
        obj("Sheets", [], [
            zone("Sheet1", [-8, 1, -20], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
            zone("Sheet2", [6, 1, -24], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
            zone("Sheet3", [10, 1, -12], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
        ], active=False),
    ], active=False)
    return content, record("Gone with the wind", "L10_Recess", "InsideClass",
                           "The wind blew your worksheets out into the yard. Go out and collect all three!",
                           inside="Sheets", totalEnemies=3, isStartCam=True, startingCam="Cameras/YardCam",
                           OffTime=2.5)


# --- 11: the school bus; be at its stop before it is ----------------------------------------
# Metres per second: from the level's start the bus needs about 27 s to the stop, time for the
# instructions and a 30 m run.
BUS_SPEED = 2
def bus():
    # A wheel's axle is its z, across the street, so turning about it rolls the bus along.
    wheel = lambda n, x, z: obj(n, [comp("Renderer", shape="Sphere", size=[1, 1, 0.3], color=[0.1, 0.1, 0.1, 1]),
                                    comp("ObjectRotator", speed=[0, 0, 360])], pos=[x, -1, z])
    content = obj("L11_Bus", [], [
        start([0, 0, -12]),
        zone("CarStop", [20, 1, -33], (4, 2, 4), color=(1, 0.5, 0.1, 0.5)),
        box("BusStopSign", [22.5, 1.25, -31], [0.15, 2.5, 0.15], [0.2, 0.3, 0.9, 1]),
        # The bus drives down the street from the level's start; reaching the stop's zone first
        # fails the level, the player reaching it first stops the bus.
        box("SchoolBus", [-40, 1.6, -36], [7, 2.6, 3], [1, 0.8, 0.1, 1], [
            box("Windows", [0, 0.5, 0], [6.2, 0.8, 3.05], [0.5, 0.7, 0.9, 1]),
            wheel("WheelFL", 2.5, 1.5), wheel("WheelFR", 2.5, -1.5),
            wheel("WheelBL", -2.5, 1.5), wheel("WheelBR", -2.5, -1.5),
        ], comps=[comp("BoxCollider", isTrigger=True, size=[7, 2.6, 3]),
                  comp("AudioSource", clip="engine", loop=True, playOnAwake=True, spatial=True, volume=0.9),
                  comp("CarMove", targetToMove="Levels/L11_Bus/BusTarget", speed=BUS_SPEED,
                       wheels=["Levels/L11_Bus/SchoolBus/Wheel" + w for w in ("FL", "FR", "BL", "BR")])]),
        obj("BusTarget", pos=[40, 1.6, -36]),
    ], active=False)
    return content, record("Catch the bus", "L11_Bus", "Fight",
                           "The field trip bus is coming! Get to the bus stop on the street before it does.",
                           isTimeBased=True, timeForLevel=40, otherObj="Levels/L11_Bus/SchoolBus")


# --- 12: assembly: the principal's word, a look at the stage, then into class ---------------
def assembly():
    content = obj("L12_Assembly", [], [
        start([6, 0, -12]),
        person("PrincipalTalking", STAGE, [0.2, 0.2, 0.25, 1], active=False, rot=[0, -90, 0]),
        conversation([
            ("Principal", "Good morning, everyone. Today is the school fair!"),
            ("Principal", "The band is already on the stage. Have a look."),
            ("You", "Wow. And after that, class as usual I suppose."),
        ]),
        obj("Stage", [], [
            box("Platform", [0, 0.4, -3], [8, 0.8, 3], WOOD),
            person("Drummer", [-2, 0.8, -3], [0.9, 0.5, 0.1, 1], rot=[0, 180, 0]),
            person("Singer", [1.5, 0.8, -3], [0.2, 0.7, 0.9, 1], rot=[0, 180, 0]),
        ]),
        # Once play starts, the camera swings to the stage for a moment.
        obj("StageCue", [comp("DelayedEvents", startOnStart=True, events=[
            {"delay": 1, "actions": [call("Players/Student", "iCutScene")]}])], active=False),
        sliding_door("Levels/L12_Assembly", "EntranceDoor", [-4, 0, 7.1]),
        zone("InClassDoorWest", [-4, 1, 6], (3, 2, 1.5)),
        zone("sitclass_BackRow", [97, 0.6, -2.3], (1.2, 1.2, 1.2), color=(0.2, 1, 0.4, 0.5)),
        person("TeacherMrKim", [100, 0, 5.8], [0.3, 0.3, 0.6, 1], active=False, rot=[0, 180, 0]),
    ], active=False)
    return content, record("School fair", "L12_Assembly", "GoToClass", inside="StageCue", other="TeacherMrKim",
                           showDialogue=True, startDialogues="onStart",
                           dialogueObject="Levels/L12_Assembly/Conversation",
                           dialogueOponent="Levels/L12_Assembly/PrincipalTalking",
                           isCutScene=True, cutScene="Levels/L12_Assembly/Stage", cutSceneCam="Cameras/StageCam")


# --- 13: books back to the library; the librarian has a word after --------------------------
def books():
    book = lambda n, x, z: zone(n, [x, 1, z], (0.7, 0.7, 0.7), "homework", (0.8, 0.2, 0.2, 1))
    content = obj("L13_Books", [], [
        book("Book1", -101.2, -6), book("Book2", -98.8, 2), book("Book3", -100.6, 7),
        person("LibrarianTalking", STAGE, [0.3, 0.3, 0.3, 1], active=False, rot=[0, -90, 0]),
        conversation([
            ("Librarian", "All three, and not a page bent. Thank you!"),
            ("You", "Can I borrow the comic about the robot dog?"),
            ("Librarian", "It's yours until Friday."),
        ]),
    ], active=False)
    return content, record("Overdue", "L13_Books", "InsideCorridor",
                           "Three library books were left in the corridor. Pick them up for the librarian.",
                           totalEnemies=3, isTimeBased=True, timeForLevel=75,
                           showDialogue=True, startDialogues="onCompelete", levelUpOnFinishDialogue=True,
                           dialogueObject="Levels/L13_Books/Conversation",
                           dialogueOponent="Levels/L13_Books/LibrarianTalking")


# --- 14: the gang by the gate; your friend Max fights at your side --------------------------
def gang():
    def bully(i, x, z):
        return person("gang_bully%d" % i, [x, 0, z], [0.45, 0.1, 0.1, 1], tag="Enemy", comps=[
            comp("DeathHandler", maxHealth=30, currentHealth=30, walkSpeed=1.5, runSpeed=3),
            comp("MeleeInput"),
            comp("MeleeManager", damage=3, reach=1.3, attackCooldown=1.4),
            comp("AIController", waypointArea="Levels/L14_Gang/Patrol", patrolSpeed=1.2, sightRange=8,
                 attackReach=1.2),
            comp("CharacterCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
            comp("MapMarker", isActive=True, icon="enemy", color=[0.9, 0.2, 0.2, 1]),
            comp("EnemyCashHandler", cashPrefab="template:Cash", priceValue=15),
        ])
    # The companion: if Max goes down, the level is lost.
    buddy = person("Max", [2, 0, -11], [0.2, 0.6, 0.3, 1], tag="CompanionAI", comps=[
        comp("DeathHandler", maxHealth=400, currentHealth=400, walkSpeed=2.5, runSpeed=4),
        comp("MeleeInput"),
        comp("MeleeManager", damage=6, reach=1.3, attackCooldown=1.0),
        comp("AIController", waypointArea="Levels/L14_Gang/Patrol", patrolSpeed=2, sightRange=14, attackReach=1.2),
        comp("CharacterCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
    ])
    # The fighters come out when the instructions are confirmed: the AI hunts whatever is
    # active, so Max would beat the gang on his own while the window is still up.
    content = obj("L14_Gang", [], [
        start([0, 0, -10]),
        obj("Patrol", [], [obj("P1", pos=[-4, 0, -24]), obj("P2", pos=[4, 0, -24])]),
        obj("Gang", [], [bully(1, -3, -23), bully(2, 3, -23), buddy], active=False),
    ], active=False)
    return content, record("The gang at the gate", "L14_Gang", "Fight",
                           "Two bullies block the gate. Stand up to them, with Max at your side!",
                           inside="Gang", isTimeBased=True, timeForLevel=120, totalEnemies=2)


# --- 15: the new kid by the canteen; walking up to him starts the conversation --------------
def new_kid():
    talk = obj("NewKidTalkZone", [comp("BoxCollider", isTrigger=True, size=[3, 2, 3]),
                                  comp("Renderer", shape="Box", size=[3, 0.05, 3], offset=[0, -0.97, 0],
                                       color=[1, 0.6, 0.9, 0.5]),
                                  comp("StartDialogue"),
                                  comp("ConversationTrigger", enabled=False),
                                  comp("Conversation", lineTime=2.5, startOnShow=False, lines=[
                                      {"speaker": "Alex", "text": "Hi... I'm new. Is the food here any good?"},
                                      {"speaker": "You", "text": "Friday pizza is. Sit with us!"},
                                      {"speaker": "Alex", "text": "Really? Thanks!"},
                                  ], onDialogueEnd=list(DIALOGUE_END))], pos=[20, 1, 15])
    content = obj("L15_NewKid", [], [
        start([8, 0, -6]),
        sliding_door("Levels/L15_NewKid", "CanteenSlidingDoor", [24, 0, 19]),
        person("Alex", [20, 0, 16.6], [0.6, 0.4, 0.9, 1], rot=[0, 180, 0]),
        talk,
    ], active=False)
    return content, record("The new kid", "L15_NewKid", "GoToCanteen",
                           "There is a new kid standing alone by the canteen. Go and say hello.",
                           isTimeBased=True, timeForLevel=60, levelUpOnFinishDialogue=True)


# --- 16: sports day; a race round the yard's flags, then Coach Dana ----------------------
# The mission's record sits on the level's outer object, which stays on while the race runs:
# the finish line looks it up as the race begins, when the yard (the level's own content,
# where the start line is) is switched off. The course is switched on only for the race.
RACE = "Levels/L16_SportsDay"
FLAG = (1, 0.35, 0.1, 1)


def flag(name, x, z):
    """A race waypoint: a post with a pennant in a glowing ring the runner must pass through."""
    return obj(name, [comp("BoxCollider", isTrigger=True, size=[2.6, 2, 2.6]),
                      comp("Renderer", shape="Box", size=[2.6, 0.05, 2.6], offset=[0, -0.97, 0],
                           color=[1, 0.6, 0.1, 0.55])],
               [box("Post", [0, 0.5, 0], [0.12, 3, 0.12], [1, 1, 1, 1]),
                box("Pennant", [0.35, 1.7, 0], [0.6, 0.4, 0.05], list(FLAG))],
               tag="RaceWayPoint", pos=[x, 1, z])


def track():
    """The running track painted on the yard for the day (a model; nothing to collide with): one
    in the yard and one in the course, so it shows before, during and after the race."""
    return box("Track", [0, 0, -19], [26, 0.01, 20], [0.7, 0.3, 0.25, 1])


def sports_day():
    racer = person("sidemission_racer_Jo", [-9, 0, -27], [0.95, 0.75, 0.1, 1], comps=[
        # Jo only runs: he never turns on the player, and he does not tire.
        comp("CharacterController", maxHealth=1000, currentHealth=1000, walkSpeed=3.2, runSpeed=3.2),
        comp("MeleeInput"),
        comp("AIController", waypointArea=RACE + "/Course/JoRoute", patrolSpeed=3.2, sightRange=0,
             waypointTolerance=0.5),
        comp("CharacterCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
    ], tag="Enemy")
    course = obj("Course", [], [
        obj("PlayerStart", pos=[-11, 0, -27]),
        obj("JoStart", pos=[-9, 0, -27]),
        # Where the player's camera sits behind the start line (its place behind the player).
        obj("StartCam", pos=[-11, 3.2, -33], rot=[15, 0, 0]),
        box("StartLine", [-10, 0.03, -26.2], [5, 0.02, 0.3], [1, 1, 1, 1]),
        flag("Flag1", -12, -19), flag("Flag2", 0, -10), flag("Flag3", 12, -16),
        obj("FinishLine", [comp("BoxCollider", isTrigger=True, size=[6, 2, 1]),
                           comp("RaceHandler", tagFilterPlayer="Player", tagFilterOponent="Enemy")], [
            box("Chequer", [0, -0.97, 0], [6, 0.02, 0.6], [0.95, 0.95, 0.95, 1]),
            box("PostL", [-3.1, 0.5, 0], [0.15, 3, 0.15], [0.9, 0.1, 0.1, 1]),
            box("PostR", [3.1, 0.5, 0], [0.15, 3, 0.15], [0.9, 0.1, 0.1, 1]),
            box("Banner", [0, 2, 0], [6.3, 0.6, 0.08], [0.9, 0.1, 0.1, 1]),
        ], pos=[12, 1, -26]),
        # Jo's line round the flags, through the finish and on, so he crosses it.
        obj("JoRoute", [], [obj("J1", pos=[-10, 0, -19.5]), obj("J2", pos=[0, 0, -11.5]),
                            obj("J3", pos=[10.5, 0, -16.5]), obj("J4", pos=[10.5, 0, -30])]),
        racer,
        track(),
    ], active=False)
    yard = obj("Yard", [], [
        start([-6, 0, -20]),
        action_spot("RaceStart", [-8, 1, -23], "SideMission", reusable=False),
        person("JoWaiting", [-9.5, 0, -24.5], [0.95, 0.75, 0.1, 1], rot=[0, 60, 0]),
        # The starter, by the line where the race brings you back.
        person("CoachDana", [-13.5, 0, -22.5], [0.2, 0.5, 0.8, 1], rot=[0, 150, 0]),
        action_spot("CoachSpot", [-13, 1, -24.2], "Talk"),
        track(),
    ], active=False)
    item = comp("vSideMissionItem", sideMissionType="Race", missionObj=RACE + "/Course",
                triggerObj=RACE + "/Yard/RaceStart", rewardedCash=50,
                sideMissionPlayerWinMsg="You beat Jo to the line!\n+50 cash",
                sideMissionOponentWinMsg="Jo got there first.\nBetter luck next time!",
                playerPos=RACE + "/Course/PlayerStart", playerPosTemp=RACE + "/Course/PlayerStart",
                oponentPos=RACE + "/Course/JoStart", oponent=RACE + "/Course/sidemission_racer_Jo",
                camPos=RACE + "/Course/StartCam", wayPoints=RACE + "/Course/JoRoute",
                playerWayPoints=[RACE + "/Course/Flag%d" % i for i in (1, 2, 3)])
    content = obj("L16_SportsDay", [item], [yard, course])
    return content, record("Sports day", "L16_SportsDay/Yard", "Fight",
                           "Sports day! Jo bets you can't beat him round the three flags. Step up to the "
                           "start line, run through every flag and cross the finish (hold Shift to sprint). "
                           "Then report to Coach Dana.")


# --- 17: the rematch; Rex waits for you in the ring behind the gym ------------------------
FIGHT = "Levels/L17_Rematch"


def rematch():
    rex = person("sidemission_bully_Rex", [-3, 0, -18], [0.5, 0.15, 0.45, 1], tag="Enemy", rot=[0, 180, 0], comps=[
        comp("DeathHandler", maxHealth=100, currentHealth=100, walkSpeed=2, runSpeed=3.5),
        comp("MeleeInput"),
        comp("MeleeManager", damage=4, reach=1.3, attackCooldown=1.2),
        comp("AIController", sightRange=12, attackReach=1.2),
        comp("CharacterCollider", radius=0.45, height=1.9, center=[0, 0.95, 0]),
        comp("MapMarker", isActive=True, icon="enemy", color=[0.9, 0.2, 0.2, 1]),
        comp("EnemyCashHandler", cashPrefab="template:Cash", priceValue=15),
    ])
    rope = lambda n, pos, size: box(n, pos, size, [0.9, 0.1, 0.1, 1])
    ring = obj("Ring", [], [
        box("Mat", [-3, 0.03, -21], [8, 0.04, 8], [0.2, 0.3, 0.6, 1]),
        rope("RopeN", [-3, 1, -17], [8, 0.08, 0.08]), rope("RopeS", [-3, 1, -25], [8, 0.08, 0.08]),
        rope("RopeE", [1, 1, -21], [0.08, 0.08, 8]), rope("RopeW", [-7, 1, -21], [0.08, 0.08, 8]),
        obj("PlayerCorner", pos=[-3, 0, -24]),
        obj("RexCorner", pos=[-3, 0, -18], rot=[0, 180, 0]),
        obj("RingCam", pos=[-3, 3.2, -30], rot=[15, 0, 0]),
        obj("AfterFight", pos=[2.5, 0, -22]),
        rex,
    ], active=False)
    spot = action_spot("FightSpot", [3, 1, -14], "SideMission", reusable=False)
    # The record is on the spot itself: it wakes only when this level shows it, after the race's.
    spot["components"].append(comp(
        "vSideMissionItem", sideMissionType="Fight", missionObj=FIGHT + "/Ring", triggerObj=FIGHT + "/Gym/FightSpot",
        rewardedCash=0, sideMissionPlayerWinMsg="Rex is down!", sideMissionOponentWinMsg="Rex won this one.",
        playerPos=FIGHT + "/Ring/PlayerCorner", playerPosTemp=FIGHT + "/Ring/AfterFight",
        oponentPos=FIGHT + "/Ring/RexCorner", oponent=FIGHT + "/Ring/sidemission_bully_Rex",
        camPos=FIGHT + "/Ring/RingCam"))
    gym = obj("Gym", [], [
        start([0, 0, -10]),
        spot,
        person("RexWaiting", [4.5, 0, -15.5], [0.5, 0.15, 0.45, 1], rot=[0, -40, 0]),
    ], active=False)
    content = obj("L17_Rematch", [], [gym, ring])
    return content, record("The rematch", "L17_Rematch/Gym", "Fight",
                           "Rex says last time was luck and wants a rematch in the ring. Step in and beat him "
                           "fair and square!", isTimeBased=True, timeForLevel=90, totalEnemies=1)


# --- 18 (last): the mural; three paintings end the game -------------------------------------
PAINTINGS = ["Levels/L16_Mural/Painting%d" % i for i in (1, 2, 3)]


def mural():
    panel = lambda i, z, color: box("Painting%d" % i, [-97.65, 1.6, z], [0.05, 1.4, 2], color, active=False)
    content = obj("L16_Mural", [], [
        box("Easel", [-98.3, 0.8, -8], [0.5, 1.6, 0.5], WOOD),
        action_spot("PaintSpot1", [-98.6, 1, -8], "Painting", marker=True, reusable=False),
        action_spot("PaintSpot2", [-98.6, 1, -1], "Painting", active=False, marker=True, reusable=False),
        action_spot("PaintSpot3", [-98.6, 1, 6], "Painting", active=False, marker=True, reusable=False),
        panel(1, -8, [0.9, 0.4, 0.2, 1]), panel(2, -1, [0.2, 0.6, 0.9, 1]), panel(3, 6, [0.3, 0.8, 0.3, 1]),
        obj("Finale", [], [
            box("Banner", [-100, 3, 12], [4.6, 0.8, 0.1], [1, 0.85, 0.2, 1]),
            person("Classmates", [-100, 0, 10], [0.5, 0.8, 0.3, 1], rot=[0, 180, 0]),
            person("Principal", [-101, 0, 10.5], [0.2, 0.2, 0.25, 1], rot=[0, 180, 0]),
        ], active=False),
    ], active=False)
    return content, record("The mural", "L16_Mural", "InsideCorridor",
                           "The corridor walls are bare. Paint the three panels and finish the school year!",
                           otherObj="Levels/L16_Mural/Finale", levelUpCam="Cameras/CorridorCam",
                           lookAtObj=["Levels/L16_Mural/PaintSpot1", "Levels/L16_Mural/PaintSpot2",
                                      "Levels/L16_Mural/PaintSpot3"])


LEVELS = [friend, corridor_sad, daydream, tidy_up, recess_bell, bus, assembly, books, gang, new_kid, sports_day,
          rematch, mural]


def build():
    """The contents and the records of levels 6 on, in level order."""
    pairs = [make() for make in LEVELS]
    return [c for c, _ in pairs], [r for _, r in pairs]


def cameras():
    return [
        obj("CorridorCam", [comp("Camera", fieldOfView=55)], pos=[-100, 2.6, 13], rot=[12, 180, 0], active=False),
        obj("YardCam", [comp("Camera", fieldOfView=55)], pos=[0, 6, -28], rot=[15, 0, 0], active=False),
        obj("StageCam", [comp("Camera", fieldOfView=40)], pos=[0, 2.5, -10], rot=[5, 0, 0], active=False),
    ]


def player_fields():
    """What the player's controller needs from these levels: the finished paintings and the
    cleaning tool."""
    return {"paingObj": PAINTINGS, "cleanObjInHand": "Players/Student/Broom"}


def player_children():
    # The race's guide arrow floats over the player's head and turns toward the next flag; it
    # hides itself when it has nothing to point at.
    arrow = box("GuideArrow", [0, 2.7, 0], [0.2, 0.06, 1.1], [1, 0.85, 0.1, 1], [
        box("Tip", [0, 0, 0.55], [0.55, 0.06, 0.55], [1, 0.85, 0.1, 1], rot=[0, 45, 0])],
        comps=[comp("Arrow", pointObjectsUsing="Array")])
    return [box("Broom", [0.45, 0.9, 0.2], [0.06, 1.4, 0.06], WOOD, rot=[0, 0, 15], active=False), arrow]
