#!/usr/bin/env python3
"""Writes content/scenes/court-demo.json, the customer templates it uses and the scripted shift that plays it
(tests/game/fixtures/court-play.jsonl). The layout is easier to keep in step as code: paths, seats, pads and
the shift's walks follow from a few positions. Run it after changing them."""
import json, os

from courtkit import (BURGER, CAM_BACK, CAM_FOV, CAM_HEIGHT, CAM_PITCH, DOOR, ENTRANCE, FRONT_Z, HOTDOG,
    IN_AT_DOOR, PAD_DEPTH, PILE_CENTER, START, boxes, court_shell, path, pile, station, table, world_label)
from courtkit import walk as kit_walk

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "content")
SHIFT = os.path.join(HERE, "..", "..", "tests", "game", "fixtures", "court-play.jsonl")

def save(rel, obj):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")

# ---------------------------------------------------------------- templates

MEALS = [("Hotdog", "icon:hotdog"), ("Hamburger", "icon:burger"), ("Pizza", "icon:pizza"), ("Chicken", "icon:chicken")]
VIP_GOLD = "#ffc928"

def bubble(name, y, scale, active, ring):
    # Each picture carries its own bubble, so a display with no picture shown draws nothing. The ring in the
    # customer's colour ties the wish to who made it when bubbles crowd over a line.
    return {"name": name, "active": active, "position": [0, y, 0], "scale": scale,
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "children": [{"name": m, "active": False,
                                        "components": [{"type": "UIRect", "size": [100, 100]}, {"type": "Image", "color": ring, "sprite": "circle"}],
                                        "children": [
                                            {"name": "Fill", "components": [{"type": "UIRect", "size": [86, 86]}, {"type": "Image", "color": [1, 1, 1, 1], "sprite": "circle"}]},
                                            {"name": "Icon", "components": [{"type": "UIRect", "size": [66, 66]}, {"type": "Image", "sprite": icon}]}]}
                                       for m, icon in MEALS]}]}

def standing_bubbles(name, y, scale, ring):
    # Each picture is a canvas of its own that turns to the camera only while it is shown: a seated customer
    # never shows one, and a court of them would otherwise turn empty bubbles every frame.
    return {"name": name, "position": [0, y, 0],
            "children": [{"name": "Face",
                          "children": [{"name": m, "active": False, "scale": scale,
                                        "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
                                        "children": [{"name": "Bubble", "rotation": [0, 180, 0],
                                                      "components": [{"type": "UIRect", "size": [100, 100]}, {"type": "Image", "color": ring, "sprite": "circle"}],
                                                      "children": [
                                                          {"name": "Fill", "components": [{"type": "UIRect", "size": [86, 86]}, {"type": "Image", "color": [1, 1, 1, 1], "sprite": "circle"}]},
                                                          {"name": "Icon", "components": [{"type": "UIRect", "size": [66, 66]}, {"type": "Image", "sprite": icon}]}]}]}
                                       for m, icon in MEALS]}]}

def customer(name, mesh, vip):
    pics = lambda b: [f"{b}/Face/{m}" for m, _ in MEALS]
    ring = VIP_GOLD if vip else [0.25, 0.27, 0.33, 0.9]
    # VIPs dress in purple under their gold crown; everyone else keeps a plain light shirt.
    comps = [
        {"type": "Model", "mesh": mesh, "color": "#8a4fe0" if vip else "#eef1f6"},
        {"type": "Animator"},
        {"type": "AIcontroller", "CustomerWantsImage": pics("Wants"), "CustomerWantsImageStand": pics("StandWants"), "wantedCanvas": "Wants"},
        {"type": "AIpathFollower"},
        {"type": "AIanimController", "anim": ""},
        {"type": "AImoneyDrop", "moneyStackable": "bill", "moneyToDrop": "coin", "VIP": vip},
    ]
    # The truck keeps a customer's wish on show while they eat. The fill bar goes above it and on the side
    # away from the line (the head faces the truck), where neither that bubble nor the next one covers it.
    children = [bubble("Wants", 2.45, 0.0115, False, ring), standing_bubbles("StandWants", 2.5, 0.0095, ring),
                {"name": "FillBarCanvas", "active": False, "position": [0, 2.95, 0.6], "scale": 0.012,
                 # The backing is the canvas's own image, drawn before the fill that lies on it.
                 "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"},
                                {"type": "UIRect", "size": [112, 30]}, {"type": "Image", "color": [0.12, 0.12, 0.18, 0.85], "sprite": "rounded"}],
                 "children": [{"name": "Fill", "rotation": [0, 180, 0], "components": [
                     {"type": "UIRect", "size": [100, 18]},
                     {"type": "Image", "color": "#5fd35f", "fillAmount": 0, "fillMethod": "Horizontal", "sprite": "rounded"}]}]}]
    if vip:
        # A gold badge beside the head, clear of the wish bubble above it.
        children.append({"name": "Crown", "position": [0.42, 1.95, 0], "scale": 0.008,
                         "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
                         "children": [{"name": "Badge", "rotation": [0, 180, 0],
                                       "components": [{"type": "UIRect", "size": [64, 64]}, {"type": "Image", "color": VIP_GOLD, "sprite": "circle"}],
                                       "children": [{"name": "Icon", "components": [{"type": "UIRect", "size": [46, 46]}, {"type": "Image", "sprite": "icon:crown"}]}]}]})
    return {"name": name, "components": comps, "children": children}

save("templates/customer.json", customer("customer", "customer", False))
save("templates/customer-vip.json", customer("customer-vip", "vip", True))
# Spawned at the eater's feet facing the table: one quick soft puff over the plate.
save("templates/eating-puff.json", {"name": "eating-puff", "children": [
    {"name": "Puff", "position": [0, 1.15, 0.45], "components": [
        {"type": "ParticleSystem", "duration": 0.9, "color": [1, 0.97, 0.9, 0.4], "playOnAwake": True}]}]})
save("models/pad.json", {"footprint": 0, "parts": [
    {"shape": "box", "center": [0, 0.012, 0], "size": [1, 0.024, 1], "color": [1, 1, 1]}]})

# ---------------------------------------------------------------- layout
# A court one phone screen wide: stations and the truck along the back wall, the tables on the left, the
# truck's line on the right, and an aisle between them from the door at the front.

EXIT_RIGHT = [6.5, 0, -13]
TRUCK = (2.8, 6.1)
TABLE1 = (-2.3, 1.6)
TABLE2 = (-2.3, -2.6)
PILE_DX = -2.3          # each table's pile sits at its left end
CORRIDOR_Z = (TABLE1[1] + TABLE2[1]) / 2   # between the two tables
LINE_X = TRUCK[0] + 0.5  # in front of the truck's window
LINE_HEAD_Z = TRUCK[1] - 2.0
TRUCK_PILE = (1.3, 2.9)

# ---------------------------------------------------------------- scene

kitchen = json.load(open(os.path.join(ROOT, "scenes", "kitchen-demo.json")))
byname = {o["name"]: o for o in kitchen["objects"]}
player = json.loads(json.dumps(byname["Player"]))
player["position"] = START
player["components"].append({"type": "CharacterMoneyInteractive"})
for c in player["components"]:
    if c["type"] == "CameraFollow":
        c["hotDogLookPlace"] = "CameraSpots/HotDogLine"

objects = [
    # The follow camera keeps this offset from the player.
    {"name": "Main Camera", "position": [START[0], CAM_HEIGHT, START[2] - CAM_BACK], "rotation": [CAM_PITCH, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": CAM_FOV[0], "minHorizontalFieldOfView": CAM_FOV[1]}]},
    {"name": "SceneRegistry", "components": [
        {"type": "SceneData", "hotDogQueuWaitTimer": 4, "hotDogQueuMaxCount": 5,
         "tableEatTimePerUpgrade": [6, 5.5, 5, 4.5, 4], "customerMoveSpeedPerUpgrade": [2.5, 2.75, 3, 3.25, 3.5],
         "VIPEatMoneyDropPerLevel": [10, 12, 14, 16, 18], "sittingEatMoneyDropAmount": 5, "standEatMoneyDropAmount": 3,
         "stuffMaxStack": [3, 4, 5, 6], "stuffMoveSpeed": [3, 3.3, 3.6, 3.9]},
        {"type": "SceneReferences", "moneyMoveCanvas": "MoneyCanvas", "moneyTargetMoveImage": "MoneyCanvas/Wallet/Icon",
         "moneyMoveImage": "money-image", "moneyMoveImage2": "money-image-out", "TotalMoneyText": "MoneyCanvas/Wallet/Amount",
         "HandFullImage": "hand-full", "eatingParticle": "eating-puff"},
        {"type": "CommonFunctions"}, {"type": "GameData", "BotMoveSpeed": 3, "BotEatSpeed": 1},
        {"type": "PlayerAIdatabase"},
        {"type": "PlayerMoneyData", "totalMoney": "MoneyCanvas/Wallet/Amount"},
        {"type": "AIcreator", "allAI": ["customer", "customer-vip"], "AIstartPos": ["Entrance"], "VIPcustomerRatio": 3},
        {"type": "MoneyController", "allMoneyMove": [f"MoneyCanvas/Pool/M{i}" for i in range(6)]},
    ]},
    {"name": "RestaurantUpgrade", "position": [7, 0, -8], "components": [{"type": "UpgradeController2", "SceneIndex": 0}]},
] + court_shell(-1.0) + [
    player,
    {"name": "CameraSpots", "children": [
        {"name": "HotDogLine", "position": [LINE_X - 1.0, 10, LINE_HEAD_Z - 9.5], "rotation": [52, 0, 0]}]},
]

objects.append(station("HotDogStation", *HOTDOG, "station-hotdog", "Hotdog", "hotdog", "HOT DOGS", "#e8483b"))
objects.append(station("BurgerStation", *BURGER, "station-burger", "Hamburger", "burger", "BURGERS", "#f08c2e"))

paths = []
objects.append(table("Table1", 0, *TABLE1, "Table1Pile", True, paths, CORRIDOR_Z))
objects.append(pile("Table1Pile", TABLE1[0] + PILE_DX, TABLE1[1] - 0.4))
objects.append(table("Table2", 1, *TABLE2, "Table2Pile", False, paths, CORRIDOR_Z))
objects.append(pile("Table2Pile", TABLE2[0] + PILE_DX, TABLE2[1] - 0.4))
# The spot stands where the table will appear; its mat and price go together once it is paid.
objects.append({"name": "UnlockSpot", "position": [TABLE2[0], 0, TABLE2[1]], "components": [
    {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.7, 2, 1.7]},
    {"type": "TableUnlock", "tableID": 1, "moneyToUnlock": 150, "realTable": "Table2",
     "MoneyNeedUI": "UnlockSpot/Marker", "MoneyNeedText": "UnlockSpot/Marker/Label/Face/Text"}],
    "children": [{"name": "Marker", "children": [
        {"name": "Mat", "scale": [1.25, 1, 1.25], "components": [{"type": "Model", "mesh": "unlock-spot", "shadow": False}]},
        world_label("Label", [0, 2.0, 0], "$150", "#2f9e44", (210, 72), 46)]}]})

line_places = [{"name": f"P{i}", "position": [LINE_X, 0, LINE_HEAD_Z - 1.1 * i]} for i in range(6)]
objects.append({"name": "TruckLine", "children": line_places})
paths.append(path("TruckIn", [ENTRANCE, [IN_AT_DOOR[0] + 0.6, 0, IN_AT_DOOR[2]], [LINE_X, 0, -6.5], [LINE_X, 0, LINE_HEAD_Z - 1.1 * 5 - 1.0]]))
# Served customers step out to the right of the line and leave by the front.
paths.append(path("TruckOut", [[LINE_X + 1.3, 0, LINE_HEAD_Z - 0.4], [LINE_X + 1.6, 0, -6], [DOOR[1] - 0.5, 0, FRONT_Z + 1], [DOOR[1] - 0.5, 0, FRONT_Z - 1], EXIT_RIGHT]))
# The truck faces the court: its window and awning towards the camera, its cab to the left.
objects.append({"name": "Truck", "position": [TRUCK[0], 0, TRUCK[1]], "rotation": [0, 180, 0], "components": [
    {"type": "BoxCollider", "center": [0, 1.3, 0], "size": [4.4, 2.6, 2.2]},
    {"type": "Model", "mesh": "truck"},
    {"type": "HotDogQueuManager", "queuPlaceHolder": "TruckLine", "enterPath": "Paths/TruckIn", "exitPath": "Paths/TruckOut",
     "_moneyCollectPlaces": "TruckPile", "_mealType": "Hamburger", "_hotDogCreator": "BurgerStation",
     "MaxQueuPerUpgrade": [3, 4, 5, 6, 7]}], "layer": 8})
objects.append(pile("TruckPile", *TRUCK_PILE))
objects.append({"name": "Paths", "children": paths})
ui = json.loads(json.dumps(byname["UI"]))
money = json.loads(json.dumps(byname["MoneyCanvas"]))
money["children"].append({"name": "Pool", "children": [
    {"name": f"M{i}", "components": [{"type": "UIRect", "size": [54, 54]}, {"type": "Image", "sprite": "icon:coin"},
                                     {"type": "MoneyMove", "moneyStartPlace": "MoneyCanvas/Wallet/Icon"}]} for i in range(6)]})
objects += [ui, money]
save("scenes/court-demo.json", {"objects": objects})

# ---------------------------------------------------------------- the scripted shift
# Cook at the hot-dog station, serve the first table, collect its pile, take 1000 from the C key and pay
# the unlock spot. Each walk is a direction held for a time, played here as the game plays it: a step a
# frame at the player's speed, and no step while the ground ray one unit ahead meets an obstacle. So a walk
# up to a counter ends where the player stops, and the next walk starts from there.

SPEED = next(c["moveSpeed"] for c in player["components"] if c["type"] == "CharacterMover")
HALF = 0.4   # half the player's collider, across

OBSTACLES = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
VOLUMES = {b[0]: b for b in boxes(objects, lambda o, c, lay: c.get("isTrigger"))}

walk = lambda start, target: kit_walk(start, target, SPEED, OBSTACLES)
pile_of = lambda x, z: (x + PILE_CENTER[0], z + PILE_CENTER[1])
STOPS = [  # (where to walk to, the volume to end up in, when to leave it); the walks start at 0.5
    # Onto the pad at a slant: walking straight at a counter stops a step short of its pad.
    ((HOTDOG[0] + 1.2, HOTDOG[1] - PAD_DEPTH - 1.2), None, None),
    ((HOTDOG[0], HOTDOG[1] - PAD_DEPTH), "HotDogStation", 8.439),
    ((TABLE1[0], TABLE1[1] + 0.9), "Table1", 11.152),
    (pile_of(TABLE1[0] + PILE_DX, TABLE1[1] - 0.4), "Table1Pile", 19.5),
    ((TABLE2[0], TABLE2[1]), "UnlockSpot", None),
]
KEYS = [(19.0, "C")]

events = []
pos, t = (START[0], START[2]), 0.5
for target, volume, leave in STOPS:
    joy, took, pos = walk(pos, target)
    events.append({"t": round(t, 3), "joy": list(joy)})
    t += took
    if volume is None:
        continue  # on to the next point at once
    events.append({"t": round(t, 3), "joy": [0, 0]})
    _, x0, x1, z0, z1 = VOLUMES[volume]
    inside = min(pos[0] + HALF, x1) - max(pos[0] - HALF, x0), min(pos[1] + HALF, z1) - max(pos[1] - HALF, z0)
    assert min(inside) > 0.1, f"the walk to {volume} ends at {pos}, outside it"
    assert leave is None or leave > t, f"the walk to {volume} ends at {t:.2f}, after leaving at {leave}"
    if leave is not None:
        t = leave
events += [{"t": kt, "key": k} for kt, k in KEYS]
events.sort(key=lambda e: e["t"])
with open(SHIFT, "w") as f:
    for e in events:
        f.write(json.dumps(e) + "\n")
