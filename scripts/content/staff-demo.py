#!/usr/bin/env python3
"""Writes content/scenes/staff-demo.json, the notice it shows when money is short, and the scripted shift that
plays it (tests/game/fixtures/staff-play.jsonl). A court with two counters, four tables (three behind unlock
spots), the restaurant and staff upgrade stations, and four waiter bots waiting to be hired. The bots' points
follow from the counters and the tables, and are checked against the walkable grid the bots will walk on."""
import json, math, os

from courtkit import (AISLE_X, BURGER, CAM_BACK, CAM_FOV, CAM_HEIGHT, CAM_PITCH, HOTDOG, PAD_DEPTH,
    PILE_CENTER, START, TABLE_VOLUME, boxes, court_shell, exit_gate, loading_overlay, path, pile, station, table,
    world_label)
from courtkit import walk as kit_walk
from upgradekit import (PAD_SIZE, PAD_VOLUME, RESTAURANT_ROWS, STAFF_ROWS, canvas, entry_along, hint_over_first_button,
    nav_checker, overlaps, pad, rows_of)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "content")
SHIFT = os.path.join(HERE, "..", "..", "tests", "game", "fixtures", "staff-play.jsonl")

def save(rel, obj):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")

# ---------------------------------------------------------------- the "not enough money" notice
# The holder keeps the banner's start on the screen wherever its canvas is; the banner rises from there and
# fades. The holder fades a little faster, so it goes first and takes the banner with it.
save("templates/not-enough-money.json", {
    "name": "NotEnoughMoney",
    "components": [{"type": "UIRect", "anchored": True, "anchor": [0.5, 0.6], "size": [600, 112]},
                   {"type": "HandFullImageMove", "moveSpeed": 0, "currentAlpha": 1,
                    "currentAlphaGoneSpeed": 1.05}],
    "children": [{"name": "Banner", "components": [
        {"type": "UIRect", "size": [600, 112]},
        {"type": "Image", "color": [0.86, 0.18, 0.16, 1], "sprite": "rounded"},
        {"type": "HandFullImageMove", "BG": "Banner", "TXT": "Banner/Label", "moveSpeed": 150, "currentAlpha": 1,
         "currentAlphaGoneSpeed": 1.0}],
        "children": [{"name": "Label", "components": [
            {"type": "UIRect", "size": [580, 100]},
            {"type": "Text", "text": "Not enough money", "fontSize": 50, "color": [1, 1, 1, 1]}]}]}]})

# ---------------------------------------------------------------- layout
# court-demo's court: counters along the back wall, two tables each side of the aisle, the upgrade pads in
# the back right corner where the player can stand on them without crossing a table or a pile.

CORRIDOR_Z = -0.5
# (object name, position, TableID, botIndex, meal, unlock spot's tableID or None, its price)
TABLES = [
    ("Table0", (-2.3, 1.6), 0, 0, "Hotdog", None, 0),
    ("Table1", (-2.3, -2.6), 1, 1, "Hotdog", 5, 150),
    ("Table2", (3.3, 1.6), 2, 2, "Hamburger", 10, 250),
    ("Table3", (3.3, -2.6), 3, 3, "Hamburger", 19, 400),
]
RESTAURANT_PAD = (2.7, 5.4)
STAFF_PAD = (5.6, 5.4)

# The bots walk a grid baked from the floor (layer 6) and what stands on it (layer 8: walls and counters);
# the player and the bots themselves are no obstacles to it.
NAV = {"min": [-7.5, -9.5], "max": [8.3, 8.3], "cellSize": 0.1, "agentRadius": 0.2, "walkableMask": [6], "obstacleMask": [8]}
BOT_BOX = {"center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]}
BOT_HALF = BOT_BOX["size"][0] / 2
BOT_SLOTS = 4          # the most a bot carries (stuffMaxStack)

# Price tables: short, so the demo reaches MAX quickly. An empty table reads MAX from the start.
PRICES = {
    "characterCarryCapacityMoney": [0, 100, 200],
    "CollectChargeSpeedIncreaseMoney": [50, 150],
    "HotDogLineCapacityIncreaseMoney": [],
    "VIPtipsMoney": [80],
    "PizzaLineCapacityIncreaseMoney": [],
    "HotDogTruckDecorationUpgradeMoney": [],
    "HamburgerTruckDecorationUpgradeMoney": [],
    "PizzaTruckDecorationUpgradeMoney": [],
    "CustomerEatSpeedIncreaseMoney": [60, 120],
    "CustomerMoveSpeedIncreaseMoney": [60, 120],
}
STAFF_PRICES = {"HireStuffCosts": [100, 300, 600, 1000], "MaxCapacityCost": [100, 200], "StuffMoveSpeedCost": [100, 200]}

# ---------------------------------------------------------------- scene

kitchen = json.load(open(os.path.join(ROOT, "scenes", "kitchen-demo.json")))
byname = {o["name"]: o for o in kitchen["objects"]}
player = json.loads(json.dumps(byname["Player"]))
player["position"] = START
player["components"].append({"type": "CharacterMoneyInteractive"})
player["components"].append({"type": "SceneLoad"})
for c in player["components"]:
    if c["type"] == "CharacterStackManager":
        # One entry per level the restaurant station sells.
        c["carryCapacityPerUpgrade"] = [4, 5, 6, 7]
        c["chargeSpeedPerUpgrade"] = [1, 0.8, 0.6]
    if c["type"] == "CameraFollow":
        c.pop("hotDogLookPlace", None)

objects = [
    {"name": "Main Camera", "position": [START[0], CAM_HEIGHT, START[2] - CAM_BACK], "rotation": [CAM_PITCH, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": CAM_FOV[0], "minHorizontalFieldOfView": CAM_FOV[1]}]},
    {"name": "SceneRegistry", "components": [
        {"type": "SceneData", "hotDogQueuWaitTimer": 4, "hotDogQueuMaxCount": 5,
         "tableEatTimePerUpgrade": [6, 5, 4], "customerMoveSpeedPerUpgrade": [2.5, 2.9, 3.3],
         "VIPEatMoneyDropPerLevel": [10, 14], "sittingEatMoneyDropAmount": 5, "standEatMoneyDropAmount": 3,
         "stuffMaxStack": [2, 3, 4], "stuffMoveSpeed": [3, 3.5, 4]},
        {"type": "SceneReferences", "moneyMoveCanvas": "MoneyCanvas", "moneyTargetMoveImage": "MoneyCanvas/Wallet/Icon",
         "moneyMoveImage": "money-image", "moneyMoveImage2": "money-image-out", "TotalMoneyText": "MoneyCanvas/Wallet/Amount",
         "HandFullImage": "hand-full", "eatingParticle": "eating-puff"},
        {"type": "CommonFunctions"}, {"type": "GameData", "BotMoveSpeed": 3, "BotEatSpeed": 1},
        {"type": "PlayerAIdatabase", "AllPlayerAIlist": [f"Bot{i}" for i in range(4)]},
        {"type": "PlayerMoneyData", "totalMoney": "MoneyCanvas/Wallet/Amount"},
        {"type": "AIcreator", "allAI": ["customer", "customer-vip"], "AIstartPos": ["Entrance"], "VIPcustomerRatio": 3},
        {"type": "MoneyController", "allMoneyMove": [f"MoneyCanvas/Pool/M{i}" for i in range(6)]},
        dict({"type": "NavSurface"}, **NAV),
    ]},
] + court_shell(-2.0) + [player]

objects.append(station("HotDogStation", *HOTDOG, "station-hotdog", "Hotdog", "hotdog", "HOT DOGS", "#e8483b"))
objects.append(station("BurgerStation", *BURGER, "station-burger", "Hamburger", "burger", "BURGERS", "#f08c2e"))

paths = []
for name, (x, z), tid, bot, meal, spot_id, price in TABLES:
    # Each table's pile sits at its outer end, away from the aisle.
    side = -1 if x < AISLE_X else 1
    pile_x = x + side * (TABLE_VOLUME[0] / 2 + 0.37) - PILE_CENTER[0]
    objects.append(table(name, tid, x, z, f"{name}Pile", spot_id is None, paths, CORRIDOR_Z, bot, meal))
    objects.append(pile(f"{name}Pile", pile_x, z - 0.4))
    if spot_id is not None:
        spot = f"UnlockSpot{spot_id}"
        objects.append({"name": spot, "position": [x, 0, z], "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.7, 2, 1.7]},
            {"type": "TableUnlock", "tableID": spot_id, "moneyToUnlock": price, "realTable": name,
             "MoneyNeedUI": f"{spot}/Marker", "MoneyNeedText": f"{spot}/Marker/Label/Face/Text"}],
            "children": [{"name": "Marker", "children": [
                {"name": "Mat", "scale": [1.25, 1, 1.25], "components": [{"type": "Model", "mesh": "unlock-spot", "shadow": False}]},
                world_label("Label", [0, 2.0, 0], f"${price}", "#2f9e44", (210, 72), 46)]}]})
objects.append({"name": "Paths", "children": paths})

# ---------------------------------------------------------------- waiter bots
# Bots 0 and 1 fetch hot dogs for tables 0 and 1, bots 2 and 3 burgers for tables 2 and 3. Each has its own
# spot on its counter's pad, a middle point straight in front of it (so it walks onto the pad head on and stops
# well within a step of where it came in), and a holding point behind the middle, outside every volume.
BOT_X = [HOTDOG[0] - 0.5, HOTDOG[0] + 0.5, BURGER[0] - 0.5, BURGER[0] + 0.5]
PAD_Z = HOTDOG[1] - PAD_DEPTH
MIDDLE_Z, HOLD_Z = 4.2, 3.5
# A table is served from its back edge, inside its volume: the bots come from the counters behind it.
SERVE = [(x, z + TABLE_VOLUME[1] / 2 - 0.3) for _, (x, z), *_ in TABLES]

def bot(i):
    name = f"Bot{i}"
    pts = f"BotPoints/{name}"
    return {"name": name, "position": [BOT_X[i], 0, HOLD_Z], "components": [
        # Layer 0: the player's ground and obstacle ray passes through bots.
        dict({"type": "BoxCollider"}, **BOT_BOX),
        {"type": "Animator"},
        {"type": "AnimationController", "anim": name},
        {"type": "NavMeshAgent", "speed": 3, "stoppingDistance": 0.01},
        {"type": "CharacterStackManager", "RealPlayer": False,
         "StackPlaces": [f"{name}/Back/Slot{k}" for k in range(BOT_SLOTS)], "stackMeals": [None] * BOT_SLOTS},
        {"type": "PlayerUpgradeController", "playerAI": True},
        {"type": "PlayerAIMove", "RealAI": f"{name}/Body", "botIndex": i},
        {"type": "PlayerAITakeOrder", "MovePathMiddle": f"{pts}/Middle", "MoveToHotDogPath": f"{pts}/Counter", "moveSpeed": 3},
        {"type": "PlayerAISendTable", "MovePaths": [f"{pts}/Hold"] + [f"{pts}/Table{t}" for t in range(len(TABLES))], "moveSpeed": 3}],
        "children": [
            {"name": "Body", "active": False, "components": [{"type": "Model", "mesh": "bot"}]},
            {"name": "Back", "children": [{"name": f"Slot{k}", "position": [0, 1.05 + 0.22 * k, -0.42]} for k in range(BOT_SLOTS)]}]}

def bot_points(i):
    return {"name": f"Bot{i}", "children": [
        {"name": "Hold", "position": [BOT_X[i], 0, HOLD_Z]},
        {"name": "Middle", "position": [BOT_X[i], 0, MIDDLE_Z]},
        {"name": "Counter", "position": [BOT_X[i], 0, PAD_Z]}] + [
        {"name": f"Table{t}", "position": [sx, 0, sz]} for t, (sx, sz) in enumerate(SERVE)]}

objects += [bot(i) for i in range(4)]
objects.append({"name": "BotPoints", "children": [bot_points(i) for i in range(4)]})


R_PANEL, S_PANEL = (1040, 840), (1040, 600)
r_rows, r_labels = rows_of("RestaurantUpgradeCanvas", "RestaurantUpgrade", "UpgradeController2", RESTAURANT_ROWS, False, R_PANEL, 2)
s_rows, s_labels = rows_of("StaffUpgradeCanvas", "StaffUpgrade", "UpgradeController", STAFF_ROWS, True, S_PANEL, 1)
hint = hint_over_first_button(r_rows, R_PANEL)

objects.append(pad("RestaurantUpgrade", RESTAURANT_PAD, [dict({"type": "UpgradeController2", "SceneIndex": 0,
    "upgradeCanvas": "RestaurantUpgradeCanvas", "notEnoughMoneyText": "not-enough-money",
    "clickImage": "RestaurantUpgradeCanvas/Panel/Hint", "allUpgrades": r_labels}, **PRICES)], "UPGRADES", "#f0a020", PAD_VOLUME))
objects.append(pad("StaffUpgrade", STAFF_PAD, [dict({"type": "UpgradeController", "UpgradeCanvas": "StaffUpgradeCanvas",
    "notEnoughMoneyText": "not-enough-money", "allUpgrades": s_labels}, **STAFF_PRICES)], "STAFF", "#4d8ff0", PAD_VOLUME))

ui = json.loads(json.dumps(byname["UI"]))
money = json.loads(json.dumps(byname["MoneyCanvas"]))
money["children"].append({"name": "Pool", "children": [
    {"name": f"M{i}", "components": [{"type": "UIRect", "size": [54, 54]}, {"type": "Image", "sprite": "icon:coin"},
                                     {"type": "MoneyMove", "moneyStartPlace": "MoneyCanvas/Wallet/Icon"}]} for i in range(6)]})
objects += [ui, money,
            canvas("RestaurantUpgradeCanvas", R_PANEL, "UPGRADES", r_rows, "RestaurantUpgrade", "UpgradeController2", hint),
            canvas("StaffUpgradeCanvas", S_PANEL, "STAFF", s_rows, "StaffUpgrade", "UpgradeController"),
            # The way on, in the front corner away from the tables: the last scene of the build leads to the first.
            exit_gate(5.9, -7.3, "NEXT"), loading_overlay()]
save("scenes/staff-demo.json", {"objects": objects})

# ---------------------------------------------------------------- checks of the bots' points
# The grid as NavSurface bakes it here: floor under the cell, no obstacle within the agent's radius (in whole
# cells, as the bake counts them).

NAV_OBSTACLES = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
GROUND = boxes(objects, lambda o, c, lay: o["name"] == "Ground")[0]
VOLUMES = {b[0]: b for b in boxes(objects, lambda o, c, lay: c.get("isTrigger"))}
walkable = nav_checker(NAV, GROUND, NAV_OBSTACLES)

counter_pad = {0: "HotDogStation", 1: "HotDogStation", 2: "BurgerStation", 3: "BurgerStation"}
for i in range(4):
    hold, middle, at_counter = (BOT_X[i], HOLD_Z), (BOT_X[i], MIDDLE_Z), (BOT_X[i], PAD_Z)
    for p in [hold, middle, at_counter] + SERVE:
        assert walkable(p), f"bot {i}: point {p} is not on walkable ground"
    for p in (hold, middle):
        hit = [v for v, b in VOLUMES.items() if overlaps(p, BOT_HALF, b)]
        assert not hit, f"bot {i}: {p} is inside {hit}"
    pad_box = VOLUMES[counter_pad[i]]
    assert overlaps(at_counter, BOT_HALF, pad_box), f"bot {i}: its counter point is off the pad"
    # Walking straight in, it comes in when its box meets the pad's near edge.
    came_in = pad_box[3] - BOT_HALF
    assert at_counter[1] - came_in < 1.0, f"bot {i}: its counter point is a step or more past where it comes in"
for t, p in enumerate(SERVE):
    assert overlaps(p, BOT_HALF, VOLUMES[TABLES[t][0]]), f"table {t}: its serving point is outside the table"

# ---------------------------------------------------------------- the scripted shift
# Onto the restaurant pad (stopping well within a step of where it came in, or its canvas closes), take the
# free first carry level, try an eating-speed level with nothing in the wallet, take 1000 from the C key and a
# collecting-speed level; then onto the staff pad, hire the
# first bot and stand there while it fetches hot dogs and serves table 0.

SPEED = next(c["moveSpeed"] for c in player["components"] if c["type"] == "CharacterMover")
HALF = 0.4
OBSTACLES = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
walk = lambda start, target: kit_walk(start, target, SPEED, OBSTACLES)


events = []
pos, t = (START[0], START[2]), 0.5
came_in, u = entry_along(pos, RESTAURANT_PAD, VOLUMES["RestaurantUpgrade"], HALF)
joy, took, pos = walk(pos, (came_in[0] + u[0] * 0.6, came_in[1] + u[1] * 0.6))
events += [{"t": round(t, 3), "joy": list(joy)}, {"t": round(t + took, 3), "joy": [0, 0]}]
assert math.dist(pos, came_in) < 0.85, "the restaurant pad's canvas would close under the player"
t += took + 0.4
# Eat Speed is pressed with an empty wallet in between: declined, with the red notice and no upgrade notice.
PRESSES = [(0.0, "press", "RestaurantUpgradeCanvas/Panel/R0/Buy"), (0.15, "press", "RestaurantUpgradeCanvas/Panel/R8/Buy"),
           (0.3, "key", "C"),
           (0.6, "press", "RestaurantUpgradeCanvas/Panel/R1/Buy")]
events += [{"t": round(t + dt, 3), kind: what} for dt, kind, what in PRESSES]
t += 1.0
joy, took, pos = walk(pos, STAFF_PAD)
events += [{"t": round(t, 3), "joy": list(joy)}, {"t": round(t + took, 3), "joy": [0, 0]}]
assert overlaps(pos, HALF, VOLUMES["StaffUpgrade"]) and not overlaps(pos, HALF, VOLUMES["RestaurantUpgrade"])
t += took + 0.4
events.append({"t": round(t, 3), "press": "StaffUpgradeCanvas/Panel/R0/Buy"})
for name, b in VOLUMES.items():
    assert name == "StaffUpgrade" or not overlaps(pos, HALF, b), f"the player ends inside {name}"
with open(SHIFT, "w") as f:
    for e in events:
        f.write(json.dumps(e) + "\n")
