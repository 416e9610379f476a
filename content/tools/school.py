from common import *
from shapes import box, wall, ceiling, zone, person, BRICK, WALL, WOOD, FLOOR
import school_levels
import shop



# --- the campus: yard, school building, canteen, street (the main 3D set) ------------------
campus = obj("Campus", [], [
    obj("Ground", [comp("Renderer", shape="Plane", size=[90, 0, 90], color=[0.35, 0.62, 0.3, 1]),
                   comp("SoundSurface", surface="grass", size=[90, 0, 90])]),
    box("Yard", [0, 0.01, -18], [30, 0.02, 22], [0.6, 0.6, 0.58, 1],
        comps=[comp("SoundSurface", surface="asphalt", size=[30, 0, 22])]),
    wall("SchoolBuilding", [0, 4, 12], [30, 8, 10], BRICK, [
        box("Roof", [0, 4.3, 0], [31, 0.6, 11], [0.35, 0.2, 0.18, 1]),
        box("FrontDoor", [0, -2.5, -5.05], [3, 3, 0.1], WOOD),
        box("WindowLeft", [-9, 0.5, -5.05], [4, 2, 0.1], [0.6, 0.8, 0.95, 1]),
        box("WindowRight", [9, 0.5, -5.05], [4, 2, 0.1], [0.6, 0.8, 0.95, 1]),
    ]),
    wall("Canteen", [24, 2.5, 24], [12, 5, 10], [0.95, 0.8, 0.45, 1], [
        box("Sign", [0, 2, -5.1], [6, 1, 0.1], [0.9, 0.2, 0.2, 1]),
        box("CanteenDoor", [0, -1, -5.05], [2.4, 3, 0.1], WOOD),
    ]),
    box("Fence", [0, 0.6, -30], [40, 1.2, 0.2], [0.3, 0.3, 0.3, 1]),
    box("Street", [0, 0.02, -36], [90, 0.02, 8], [0.25, 0.25, 0.27, 1],
        comps=[comp("SoundSurface", surface="asphalt", size=[90, 0, 8])]),
    box("Bench", [-10, 0.4, -14], [3, 0.8, 0.8], WOOD),
    obj("Tree1", [comp("Renderer", shape="Capsule", size=[0.5, 4, 0.5], color=WOOD)], [
        obj("Leaves", [comp("Renderer", shape="Sphere", size=[3, 3, 3], color=[0.2, 0.5, 0.2, 1])], pos=[0, 3.5, 0])],
        pos=[-14, 0, -4]),
    obj("Tree2", [comp("Renderer", shape="Capsule", size=[0.5, 4, 0.5], color=WOOD)], [
        obj("Leaves", [comp("Renderer", shape="Sphere", size=[3, 3, 3], color=[0.2, 0.5, 0.2, 1])], pos=[0, 3.5, 0])],
        pos=[14, 0, -4]),
    obj("PlayerPos", pos=[0, 0, 4], rot=[0, 180, 0]),
])

# --- the class room, set apart from the campus ---------------------------------------------
def desk(i, x, z):
    return box("Desk%d" % i, [x, 0.4, z], [1.2, 0.8, 0.7], WOOD)

class_room = obj("ClassRoom", [], [
    box("Floor", [100, 0, 0], [14, 0.05, 14], [0.75, 0.6, 0.45, 1]),
    wall("WallBack", [100, 1.75, 7], [14, 3.5, 0.2], WALL),
    wall("WallFront", [100, 1.75, -7], [14, 3.5, 0.2], WALL),
    wall("WallLeft", [93, 1.75, 0], [0.2, 3.5, 14], WALL),
    wall("WallRight", [107, 1.75, 0], [0.2, 3.5, 14], WALL),
    ceiling("Ceiling", [100, 3.6, 0], [14, 0.2, 14]),
    box("Blackboard", [100, 1.8, 6.85], [5, 1.4, 0.05], [0.1, 0.25, 0.15, 1]),
    box("TeacherDesk", [100, 0.45, 5], [2, 0.9, 0.9], WOOD),
    desk(1, 97, 1), desk(2, 100, 1), desk(3, 103, 1), desk(4, 97, -1.5), desk(5, 100, -1.5), desk(6, 103, -1.5),
    obj("PlayerPos", pos=[100, 0, -5]),
], active=False)

# --- the corridor with its lockers and the library corner -----------------------------------
corridor = obj("Corridor", [], [
    box("Floor", [-100, 0, 0], [5, 0.05, 30], FLOOR),
    wall("WallLeft", [-102.5, 1.75, 0], [0.2, 3.5, 30], WALL),
    wall("WallRight", [-97.5, 1.75, 0], [0.2, 3.5, 30], WALL),
    wall("Lockers", [-102.1, 1, -4], [0.6, 2, 10], [0.3, 0.45, 0.75, 1]),
    wall("Bookshelf", [-97.9, 1.2, 10], [0.6, 2.4, 4], WOOD),
    ceiling("Ceiling", [-100, 3.6, 0], [5, 0.2, 30]),
    # The drawn corridor runs on south to its exit doors at z -21 and ends in a wall at z 15:
    # undrawn walls close both ends, so nobody walks out into the void.
    ceiling("EndNorth", [-100, 1.75, 15.1], [5, 3.5, 0.2]),
    ceiling("EndSouth", [-100, 1.75, -21.1], [5, 3.5, 0.2]),
    ceiling("LeftSouth", [-102.5, 1.75, -18], [0.2, 3.5, 6]),
    ceiling("RightSouth", [-97.5, 1.75, -18], [0.2, 3.5, 6]),
    box("StudyTable", [-100, 0.4, 9], [1.6, 0.8, 1], WOOD),
    obj("PlayerPos", pos=[-100, 0, -12]),
], active=False)

# --- the levels ------------------------------------------------------------------------------
homework = obj("L1_Homework", [], [
    zone("Homework1", [97, 0.9, 1], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
    zone("Homework2", [103, 0.9, -1.5], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
    zone("Homework3", [100, 1.0, 5], (0.8, 0.8, 0.8), "homework", (1, 1, 1, 1)),
    # On the chair of the middle desk of the back row, seated (the models' mapping sits her).
    person("Classmate", [100, 0, -2.2], [0.3, 0.5, 0.9, 1]),
], active=False)

canteen = obj("L2_Canteen", [], [
    obj("Start", tag="pos", pos=[0, 0, -12]),
    zone("CanteenEntrance", [24, 1, 17.5], (3, 2, 2), "canteen"),
    person("Cook", [26, 0, 18], [1, 1, 1, 1]),
], active=False)

talk = obj("L3_Class", [], [
    obj("Start", tag="pos", pos=[-6, 0, -12]),
    person("Friend", [-4.5, 0, -10.5], [0.9, 0.3, 0.3, 1], active=False, rot=[0, -90, 0]),
    obj("Conversation", [comp("Conversation", lineTime=2.5, lines=[
        {"speaker": "Sam", "text": "Hey! The bell rang five minutes ago."},
        {"speaker": "You", "text": "Oh no, I forgot the time again."},
        {"speaker": "Sam", "text": "Mrs. Hill is already in the class room. Run!"},
    ], onDialogueEnd=[call("GamePlay", "DialogueEndFun")])], active=False),
    zone("InClassDoor", [0, 1, 6], (3, 2, 1.5)),
    zone("sitclass_Seat", [100, 0.6, 1], (1.2, 1.2, 1.2), color=(0.2, 1, 0.4, 0.5)),
    person("Teacher", [100, 0, 5.8], [0.55, 0.2, 0.5, 1], active=False, rot=[0, 180, 0]),
], active=False)

study = obj("L4_Study", [], [
    zone("study_Table", [-100, 0.6, 7.5], (1.6, 1.2, 1.2), color=(0.2, 0.8, 1, 0.5)),
    person("Librarian", [-99, 0, 11], [0.3, 0.3, 0.3, 1], rot=[0, 180, 0]),
], active=False)

# The yard fight: a spawner in the middle of the yard puts two bullies (template "bully",
# prefabs/bully.json) on a ring around it, and two more come in each of two later waves; one that
# wanders off the yard is replaced. The template's pivot is at its feet, so the offset takes
# back the half height the spawner adds. Beaten bullies stay where they fell and still count
# towards the ring's population, so a full ring takes one more bully per IncreaseWave: a wave of
# two is two calls. The spawner sits inside the waves' object, which the instructions' OK
# switches on, so nobody is in the yard to hit the player while they are still being read.
SPAWNER = "Levels/L5_Fight/Waves/YardSpawner"
WAVE = [call(SPAWNER, "IncreaseWave")] * 2
fight = obj("L5_Fight", [], [
    obj("Start", tag="pos", pos=[0, 0, -14]),
    obj("Patrol", [], [obj("P1", pos=[-6, 0, -24]), obj("P2", pos=[6, 0, -24]), obj("P3", pos=[0, 0, -28])]),
    # Started when the instructions are confirmed.
    obj("Waves", [comp("DelayedEvents", startOnStart=True, events=[
        {"delay": 8, "actions": WAVE}, {"delay": 16, "actions": WAVE}])], [
        obj("YardSpawner", [
            comp("SphereCollider", isTrigger=True, radius=14),
            comp("SpawnSystem", wayPoints="Levels/L5_Fight/Patrol", enemyPrefab=["template:bully"],
                 spawnHeightOffset=-0.9, spawnRadiusMin=5, spawnRadiusMax=9, useTerrain=False, maxEnemies=2,
                 SpawnerTag="Enemy"),
        ], pos=[0, 0, -21]),
    ], active=False),
], active=False)

def level(name, content, fun, instruction=None, data=None, typ="_3D", inside=None, other=None):
    l = {"name": name, "lvlObj": "Levels/" + content, "lvlType": typ, "lvlFun": fun}
    if instruction:
        l["showInstruction"] = True
        l["instruction"] = instruction
    if inside: l["lvlInsideObj"] = inside
    if other: l["lvlOtherHuman"] = other
    l["levelData"] = data or {}
    return l

levels = [
    level("Homework", "L1_Homework", "InsideClass",
          "Your homework sheets are scattered around the class room. Collect all three!",
          {"totalEnemies": 3}),
    level("Lunch break", "L2_Canteen", "GoToCanteen", "Lunch time! Walk over to the canteen before it closes.",
          {"isTimeBased": True, "timeForLevel": 90}),
    level("Late for class", "L3_Class", "GoToClass", "Get into the class room and take your seat.",
          {"showDialogue": True, "startDialogues": "onStart", "dialogueObject": "Levels/L3_Class/Conversation",
           "dialogueOponent": "Levels/L3_Class/Friend"}, other="Levels/L3_Class/Teacher"),
    level("Library study", "L4_Study", "InsideCorridor", "Go to the library table at the end of the corridor and study.",
          {"isTimeBased": True, "timeForLevel": 60}, other="Levels/L4_Study/Librarian"),
    level("Yard fight", "L5_Fight", "Fight",
          "The bullies took over the yard, and more of them keep coming. Beat all six!",
          {"isTimeBased": True, "timeForLevel": 120, "totalEnemies": 6}, inside="Levels/L5_Fight/Waves"),
]
more_contents, more_levels = school_levels.build()
levels += more_levels

player_comps = [
    # The character controller with the game's death handling: the player's death fails the level.
    comp("DeathHandler", maxHealth=100, currentHealth=100, walkSpeed=3, runSpeed=6, turnSpeed=540,
         healthRecovery=2, healthRecoveryDelay=4),
    comp("MeleeInput"),
    comp("MeleeManager", damage=10, reach=1.6, attackCooldown=0.5),
    comp("CharacterCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
    comp("ActionHandler"),
    comp("LockOnTarget", range=8),
    comp("MapMarker", isActive=True, icon="player", color=[0.2, 0.6, 1, 1]),
]
player_comps.append(comp("PlayerController", **school_levels.player_fields(),
                         **shop.player_fields("Players/Student")))

student = obj("Student", player_comps, [
    obj("Body", [comp("Renderer", shape="Capsule", size=[0.7, 1.8, 0.7], offset=[0, 0.9, 0], color=[0.2, 0.4, 0.85, 1])]
),
    obj("Head", [comp("Renderer", shape="Sphere", size=[0.45, 0.45, 0.45], color=[0.95, 0.8, 0.65, 1])]
, pos=[0, 1.95, 0]),
    obj("Backpack", [comp("Renderer", size=[0.5, 0.6, 0.25], color=[0.9, 0.3, 0.2, 1])], pos=[0, 1.2, -0.4]),
    obj("MainCamera", [comp("Camera", fieldOfView=60), comp("ThirdPersonCamera", distance=6.2, height=1.6, pitch=15)],
        tag="MainCamera", pos=[0, 3.2, -6], rot=[15, 0, 0]),
] + school_levels.player_children() + shop.player_pieces(), tag="Player", pos=[0, 0, -12])

game_play = comp("GamePlay",
    levels=levels, players=["Players/Student"],
    winMap="Map", dialougeObj="Dialogue", dialoguePlayer="Dialogue/You",
    mainCamera="Players/Student/MainCamera", dialogueCamera="Cameras/DialogueCamera",
    otherPeople="OtherPeople",
    classRoom="School/ClassRoom", classRoomPlayerPos="School/ClassRoom/PlayerPos",
    corridor="School/Corridor", corridorPlayerPos="School/Corridor/PlayerPos",
    _3dScene="School/Campus", _3dScenePlayerPos="School/Campus/PlayerPos",
    fadeCanvas="FadeCanvas")

school = {"scene": "School", "buildIndex": 2, "objects": [
    # GlobalHandler here takes the conversations' end calls.
    obj("GamePlay", [game_play, comp("GlobalHandler")]),
    obj("Sun", [comp("Renderer", shape="Sphere", size=[4, 4, 4], color=[1, 0.95, 0.6, 1])], pos=[30, 40, 60]),
    obj("School", [], [campus, class_room, corridor]),
    obj("Levels", [], [homework, canteen, talk, study, fight] + more_contents),
    obj("Players", [], [student]),
    obj("Cameras", [], [
        obj("DialogueCamera", [comp("Camera", fieldOfView=40)], pos=[-5, 1.8, -14.5], rot=[5, 0, 0], active=False),
    ] + school_levels.cameras()),
    obj("Dialogue", [], [
        person("You", [-6, 0, -10.5], [0.2, 0.4, 0.85, 1], rot=[0, 90, 0]),
    ]),
    obj("OtherPeople", [], [
        person("Kid1", [-10, 0, -15], [0.9, 0.6, 0.2, 1]),
        person("Kid2", [8, 0, -20], [0.5, 0.8, 0.3, 1]),
        person("Kid3", [12, 0, 2], [0.8, 0.3, 0.7, 1]),
    ]),
    obj("Map", [comp("MapController", target="Players/Student", zoom=1.5)]),
    obj("FadeCanvas", [comp("Canvas", sortingOrder=20), comp("Image", color=[0, 0, 0, 1])]),
]}
write(CONTENT + "/scenes/School.json", school)
