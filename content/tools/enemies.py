# The yard's enemy templates: the bully the spawner places (prefabs/bully.json) and the cash
# it drops when beaten (prefabs/Cash.json). Run from this folder: python3 enemies.py
from common import obj, comp, write, CONTENT
from shapes import person

GOLD = [1, 0.85, 0.1, 1]

cash = obj("Cash", [
    comp("SphereCollider", isTrigger=True, radius=0.6),
    comp("Renderer", shape="Box", size=[0.5, 0.12, 0.3], color=GOLD),
    comp("vCashItem", value=15, tagFilter="Player"),
])

# Named with a lower-case "bully": the death handler counts those kills toward the level.
bully = person("bully", [0, 0, 0], [0.4, 0.4, 0.1, 1], tag="Enemy", comps=[
    comp("DeathHandler", maxHealth=30, currentHealth=30, walkSpeed=1.5, runSpeed=3),
    comp("MeleeInput"),
    comp("MeleeManager", damage=3, reach=1.3, attackCooldown=1.5),
    comp("AIController", patrolSpeed=1.2, sightRange=8, attackReach=1.2),
    comp("NavAgent", height=1.8, radius=0.4, speed=1.5),
    comp("CharacterCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
    comp("MapMarker", isActive=True, icon="enemy", color=[0.9, 0.2, 0.2, 1]),
    comp("EnemyCashHandler", cashPrefab="template:Cash", priceValue=15),
])

write(CONTENT + "/prefabs/Cash.json", {"template": "Cash", "root": cash})
write(CONTENT + "/prefabs/bully.json", {"template": "bully", "root": bully})
