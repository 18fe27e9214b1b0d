#!/usr/bin/env python3
"""Writes content/scenes/court-demo.json and the customer templates it uses. The layout is easier to keep
in step as code: paths, seats and pads follow from a few positions. Run it after changing them."""
import json, os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")

def save(rel, obj):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")

def world_label(name, pos, text, color, size=(252, 56), font=34):
    return {"name": name, "position": pos, "scale": 0.01, "rotation": [-62, 180, 0],
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "components": [{"type": "UIRect", "size": list(size)}, {"type": "Image", "color": color, "sprite": "rounded"}],
                          "children": [{"name": "Text", "components": [{"type": "UIRect", "size": list(size)},
                                                                       {"type": "Text", "text": text, "fontSize": font, "color": [1, 1, 1, 1]}]}]}]}

def pad(size, offset, color):
    # A volume drawn on the floor, so a player sees where to stand.
    return {"type": "Model", "mesh": "pad", "color": color, "offset": offset, "shadow": False}

# ---------------------------------------------------------------- templates

MEALS = [("Hotdog", "icon:hotdog"), ("Hamburger", "icon:burger"), ("Pizza", "icon:pizza"), ("Chicken", "icon:chicken")]

def bubble(name, y, scale, active):
    # Each picture carries its own bubble, so a display with no picture shown draws nothing.
    return {"name": name, "active": active, "position": [0, y, 0], "scale": scale,
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "children": [{"name": m, "active": False,
                                        "components": [{"type": "UIRect", "size": [84, 84]}, {"type": "Image", "color": [1, 1, 1, 0.95], "sprite": "circle"}],
                                        "children": [{"name": "Icon", "components": [{"type": "UIRect", "size": [62, 62]}, {"type": "Image", "sprite": icon}]}]}
                                       for m, icon in MEALS]}]}

def customer(name, mesh, vip):
    pics = lambda b: [f"{b}/Face/{m}" for m, _ in MEALS]
    comps = [
        {"type": "Model", "mesh": mesh},
        {"type": "Animator"},
        {"type": "AIcontroller", "CustomerWantsImage": pics("Wants"), "CustomerWantsImageStand": pics("StandWants"), "wantedCanvas": "Wants"},
        {"type": "AIpathFollower"},
        {"type": "AIanimController", "anim": ""},
        {"type": "AImoneyDrop", "moneyStackable": "bill", "moneyToDrop": "coin", "VIP": vip},
    ]
    children = [bubble("Wants", 2.2, 0.01, False), bubble("StandWants", 2.2, 0.008, True),
                {"name": "FillBarCanvas", "active": False, "position": [0, 2.05, 0], "scale": 0.01,
                 "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
                 "children": [{"name": "Fill", "rotation": [0, 180, 0], "components": [
                     {"type": "UIRect", "size": [100, 16]},
                     {"type": "Image", "color": "#5fd35f", "fillAmount": 0, "fillMethod": "Horizontal", "sprite": "rounded"}]},
                     {"name": "Back", "rotation": [0, 180, 0], "position": [0, 0, 0.5], "components": [
                     {"type": "UIRect", "size": [108, 24]}, {"type": "Image", "color": [0.15, 0.15, 0.2, 0.8], "sprite": "rounded"}]}]}]
    if vip:
        children.append({"name": "Crown", "position": [0, 1.75, 0], "scale": 0.006,
                         "components": [{"type": "Canvas", "renderMode": "WorldSpace"}, {"type": "LookAtCamera"}],
                         "children": [{"name": "Icon", "rotation": [0, 180, 0], "components": [{"type": "UIRect", "size": [70, 70]}, {"type": "Image", "sprite": "icon:crown"}]}]})
    return {"name": name, "components": comps, "children": children}

save("templates/customer.json", customer("customer", "customer", False))
save("templates/customer-vip.json", customer("customer-vip", "vip", True))
save("templates/eating-puff.json", {"name": "eating-puff", "components": [
    {"type": "ParticleSystem", "duration": 10, "color": [1, 0.93, 0.7, 1], "playOnAwake": True}]})
save("models/pad.json", {"footprint": 0, "parts": [
    {"shape": "box", "center": [0, 0.012, 0], "size": [1, 0.024, 1], "color": [1, 1, 1]}]})

# ---------------------------------------------------------------- scene

kitchen = json.load(open(os.path.join(ROOT, "scenes", "kitchen-demo.json")))
byname = {o["name"]: o for o in kitchen["objects"]}
player = json.loads(json.dumps(byname["Player"]))
player["position"] = [0, 0, -4]
player["components"].append({"type": "CharacterMoneyInteractive"})

ENTRANCE = [0, 0, -11]
objects = [
    {"name": "Main Camera", "position": [0, 13, -11], "rotation": [55, 0, 0],
     "components": [{"type": "Camera", "fieldOfView": 50, "minHorizontalFieldOfView": 44}]},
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
    {"name": "RestaurantUpgrade", "position": [11, 0, -8], "components": [{"type": "UpgradeController2", "SceneIndex": 0}]},
    {"name": "Entrance", "position": ENTRANCE},
    {"name": "Ground", "layer": 6, "position": [0, -0.5, -2], "components": [
        {"type": "BoxCollider", "size": [28, 1, 22]}, {"type": "Model", "mesh": "floor", "color": "#f3e3c3", "shadow": False}]},
    {"name": "BackWall", "layer": 8, "position": [0, 2.5, 9.5], "components": [
        {"type": "BoxCollider", "size": [28, 5, 1]}, {"type": "Model", "mesh": "wall", "color": "#d9825b"}]},
    player,
    byname["CameraSpots"],
]

def station(name, x, z, mesh, meal, tmpl, label, color):
    places = [f"{name}/Places/P{i}" for i in range(3)]
    return {"name": name, "position": [x, 0, z], "components": [
        # A pad in front of the counter, shallow enough that a cook walking up to the counter is still
        # within a step of where they came in.
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, -0.85], "size": [1.9, 2, 0.6]},
        {"type": "Model", "mesh": mesh},
        {"type": "HotDogCreator", "hotDogCreatePos": f"{name}/Spawn", "HotDogPlaces": places,
         "HotDogPlaceInfo": [0, 0, 0], "waitingMeals": [None, None, None], "HotDog": tmpl, "_mealType": meal,
         "collectSpeedMultiply": 1}],
        "children": [
            {"name": "Counter", "layer": 8, "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1.9, 1, 1.1]}]},
            {"name": "Pad", "position": [0, 0, -0.85], "scale": [1.9, 1, 0.6], "components": [{"type": "Model", "mesh": "pad", "color": color, "shadow": False}]},
            {"name": "Spawn", "position": [0.8, 1.3, 0.3]},
            {"name": "Places", "children": [{"name": f"P{i}", "position": [-0.6 + 0.6 * i, 1.0, -0.2]} for i in range(3)]},
            world_label("Label", [0, 2.7, 0], label, color)]}

objects.append(station("HotDogStation", -4, 6, "station-hotdog", "Hotdog", "hotdog", "HOT DOGS", "#e8483b"))
objects.append(station("BurgerStation", 10, 6.5, "station-burger", "Hamburger", "burger", "BURGERS", "#f08c2e"))

def pile(name, x, z):
    return {"name": name, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0.23, 1, 0.24], "size": [1.6, 2, 1.6]},
        {"type": "Model", "mesh": "pile", "offset": [0.23, 0, 0.24], "shadow": False, "color": "#7fd68a"},
        {"type": "MoneyCollectPlaces", "width": 3, "length": 2, "height": 8, "model": "money-slot"}]}

def path(name, points):
    return {"name": name, "children": [{"name": f"W{i}", "position": p} for i, p in enumerate(points)]}

paths = []

def table(name, tid, x, z, pile_name, active):
    seats = []
    for s, (dx, yaw) in enumerate([(-1.0, 90), (1.0, -90)]):
        sx = x + dx
        inn = f"Paths/{name}S{s}In"
        out = f"Paths/{name}S{s}Out"
        side = -1 if dx < 0 else 1
        paths.append(path(f"{name}S{s}In", [ENTRANCE, [sx + side * 0.6, 0, z - 3], [sx, 0, z - 0.01 - 0.0]]))
        exit_x = -12 if x < 0 else 12
        paths.append(path(f"{name}S{s}Out", [[sx + side * 0.6, 0, z - 3], [exit_x, 0, -11]]))
        seats.append({"name": f"Seat{s}", "position": [dx, 0, 0], "rotation": [0, yaw, 0],
                      "components": [{"type": "Model", "mesh": "chair"},
                                     {"type": "SeatData", "enterPath": inn, "exitPath": out, "sandwichPlace": f"{name}/Spot{s}"}]})
    return {"name": name, "active": active, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [3.4, 2, 2.6]},
        {"type": "Model", "mesh": "table"},
        {"type": "TableManager", "Seats": [f"{name}/Seat0", f"{name}/Seat1"], "TableID": tid, "botIndex": 0,
         "_moneyCollectPlaces": pile_name, "_mealType": "Hotdog"}],
        "children": seats + [
            {"name": "Spot0", "position": [-0.35, 0.78, 0]}, {"name": "Spot1", "position": [0.35, 0.78, 0]},
            {"name": "Pad", "scale": [3.4, 1, 2.6], "components": [{"type": "Model", "mesh": "pad", "color": "#c9b48a", "shadow": False}]}]}

objects.append(table("Table1", 0, -4, 0.5, "Table1Pile", True))
objects.append(pile("Table1Pile", -7.2, -1.2))
objects.append(table("Table2", 1, 4, 0.5, "Table2Pile", False))
objects.append(pile("Table2Pile", 6.7, -1.2))
objects.append({"name": "UnlockSpot", "position": [4, 0, -2.6], "components": [
    {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.7, 2, 1.7]},
    {"type": "Model", "mesh": "unlock-spot", "shadow": False},
    {"type": "TableUnlock", "tableID": 1, "moneyToUnlock": 150, "realTable": "Table2",
     "MoneyNeedUI": "UnlockSpot/Label", "MoneyNeedText": "UnlockSpot/Label/Face/Text"}],
    "children": [world_label("Label", [0, 1.6, 0], "$150", "#2f9e44", (200, 64), 40)]})

LINE_X = 7.6
line_places = [{"name": f"P{i}", "position": [LINE_X, 0, 4 - 1.1 * i], "rotation": [0, 90, 0]} for i in range(6)]
objects.append({"name": "TruckLine", "children": line_places})
paths.append(path("TruckIn", [ENTRANCE, [LINE_X, 0, -8], [LINE_X, 0, -4]]))
paths.append(path("TruckOut", [[LINE_X - 1.2, 0, 4.5], [LINE_X - 1.6, 0, -6], [12, 0, -11]]))
objects.append({"name": "Truck", "position": [10, 0, 3.6], "rotation": [0, -90, 0], "components": [
    {"type": "BoxCollider", "center": [0, 1.3, 0], "size": [4.4, 2.6, 2.2]},
    {"type": "Model", "mesh": "truck"},
    {"type": "HotDogQueuManager", "queuPlaceHolder": "TruckLine", "enterPath": "Paths/TruckIn", "exitPath": "Paths/TruckOut",
     "_moneyCollectPlaces": "TruckPile", "_mealType": "Hamburger", "_hotDogCreator": "BurgerStation",
     "MaxQueuPerUpgrade": [3, 4, 5, 6, 7]}], "layer": 8})
objects.append(pile("TruckPile", 5.2, 4.2))
objects.append({"name": "Paths", "children": paths})
ui = json.loads(json.dumps(byname["UI"]))
money = json.loads(json.dumps(byname["MoneyCanvas"]))
money["children"].append({"name": "Pool", "children": [
    {"name": f"M{i}", "components": [{"type": "UIRect", "size": [54, 54]}, {"type": "Image", "sprite": "icon:coin"},
                                     {"type": "MoneyMove", "moneyStartPlace": "MoneyCanvas/Wallet/Icon"}]} for i in range(6)]})
objects += [ui, money]
save("scenes/court-demo.json", {"objects": objects})
