"""Pieces the court scenes share: the court's layout and its shell, labels, stations, piles, tables, paths, and
the walk the scripted shifts play."""
import math

LABEL_PITCH = 62   # world labels lean back by the camera's pitch, so they face it
LABEL_SCALE = 0.01

def world_label(name, pos, text, color, size=(252, 56), font=34):
    return {"name": name, "position": pos, "scale": LABEL_SCALE, "rotation": [-LABEL_PITCH, 180, 0],
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "components": [{"type": "UIRect", "size": list(size)}, {"type": "Image", "color": color, "sprite": "rounded"}],
                          "children": [{"name": "Text", "components": [{"type": "UIRect", "size": list(size)},
                                                                       {"type": "Text", "text": text, "fontSize": font, "color": [1, 1, 1, 1]}]}]}]}

PAD_DEPTH = 0.85        # a station's pad in front of its counter

def station(name, x, z, mesh, meal, tmpl, label, color, places=3, extra=None, label_at=2.7, label_size=(252, 56), label_font=34):
    """A counter that cooks onto `places` places: one row of three, or two rows of three deep on the counter."""
    spots = [[-0.6 + 0.6 * (i % 3), 1.0 + 0.12 * (i // 3), -0.2 + 0.4 * (i // 3)] for i in range(places)]
    n = places
    places = [f"{name}/Places/P{i}" for i in range(n)]
    return {"name": name, "position": [x, 0, z], "components": [
        # A pad in front of the counter, shallow enough that a cook walking up to the counter is still
        # within a step of where they came in.
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, -PAD_DEPTH], "size": [1.9, 2, 0.6]},
        {"type": "Model", "mesh": mesh},
        {"type": "HotDogCreator", "hotDogCreatePos": f"{name}/Spawn", "HotDogPlaces": places,
         "HotDogPlaceInfo": [0] * n, "waitingMeals": [None] * n, "HotDog": tmpl, "_mealType": meal,
         "collectSpeedMultiply": 1, **(extra or {})}],
        "children": [
            {"name": "Counter", "layer": 8, "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1.9, 1, 1.1]}]},
            {"name": "Pad", "position": [0, 0, -PAD_DEPTH], "scale": [1.9, 1, 0.6], "components": [{"type": "Model", "mesh": "pad", "color": color, "shadow": False}]},
            {"name": "Spawn", "position": [0.8, 1.3, 0.3]},
            {"name": "Places", "children": [{"name": f"P{i}", "position": p} for i, p in enumerate(spots)]},
            world_label("Label", [0, label_at, 0], label, color, label_size, label_font)]}

PILE_CENTER = (0.23, 0.24)  # the pile's volume, off its origin

def pile(name, x, z, active=True):
    return {"name": name, "active": active, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [PILE_CENTER[0], 1, PILE_CENTER[1]], "size": [1.6, 2, 1.6]},
        {"type": "Model", "mesh": "pile", "offset": [PILE_CENTER[0], 0, PILE_CENTER[1]], "shadow": False, "color": "#7fd68a"},
        {"type": "MoneyCollectPlaces", "width": 3, "length": 2, "height": 8, "model": "money-slot"}]}

def path(name, points):
    return {"name": name, "children": [{"name": f"W{i}", "position": p} for i, p in enumerate(points)]}

def turned(v, yaw):
    # (x, z) turned by a yaw in degrees, as the engine turns it: +z towards +x.
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return v[0] * c + v[1] * s, -v[0] * s + v[1] * c

def boxes(objs, want, at=(0, 0), layer=0, yaw=0):
    # The xz rectangles of the colliders `want` picks, in the world. Obstacles are turned only about the
    # vertical, by quarter turns: the sizes swap on a quarter turn.
    out = []
    for o in objs:
        p = o.get("position", [0, 0, 0])
        dx, dz = turned((p[0], p[2]), yaw)
        x, z = at[0] + dx, at[1] + dz
        lay = o.get("layer", layer)
        rot = o.get("rotation", [0, 0, 0])
        own = yaw + rot[1] if rot[0] == 0 and rot[2] == 0 else yaw
        quarter = round(own / 90) % 2 == 1
        for c in o.get("components", []):
            if c["type"] == "BoxCollider" and want(o, c, lay):
                cx, cz = turned((c.get("center", [0, 0, 0])[0], c.get("center", [0, 0, 0])[2]), own)
                sx, sz = c["size"][0], c["size"][2]
                if quarter:
                    sx, sz = sz, sx
                out.append((o["name"], x + cx - sx / 2, x + cx + sx / 2, z + cz - sz / 2, z + cz + sz / 2))
        out += boxes(o.get("children", []), want, (x, z), lay, own)
    return out

DT = 1 / 60  # the runner's frame time

def walk(start, target, speed, obstacles):
    """A walk as the game plays it: a step a frame at the player's speed, and no step while the ground ray one
    unit ahead meets an obstacle. Gives the joystick direction, the time held and where the walk ends."""
    dx, dz = target[0] - start[0], target[1] - start[1]
    d = math.hypot(dx, dz)
    ux, uz = round(dx / d, 4), round(dz / d, 4)
    x, z, frames, moving = start[0], start[1], 0, True
    blocked = lambda x, z: any(x0 <= x <= x1 and z0 <= z <= z1 for _, x0, x1, z0, z1 in obstacles)
    while moving and (target[0] - x) * ux + (target[1] - z) * uz > speed * DT / 2:
        x, z, frames = x + ux * speed * DT, z + uz * speed * DT, frames + 1
        moving = not blocked(x + ux, z + uz)
    return (ux, uz), frames * DT, (x, z)

# ---------------------------------------------------------------- the court both demos stand in
# Counters along the back wall, tables either side of an aisle, and a door in the front wall.

START = [0.0, 0, -5.2]
FRONT_Z = -9.0          # the court's front wall, with its door on the aisle
DOOR = (-0.5, 2.1)
SIDE_X = (-7.0, 7.8)     # the low side walls
ENTRANCE = [0.8, 0, -12]
EXIT_LEFT = [-5, 0, -13]
HOTDOG = (-3.3, 6.3)
BURGER = (-0.8, 6.3)
AISLE_X = 0.4
TABLE_VOLUME = (3.4, 2.6)
CAM_HEIGHT, CAM_BACK, CAM_PITCH = 13.2, 5.8, 62
CAM_FOV = (66, 44)  # (vertical, least horizontal): a landscape window sees the whole court too
WALL_HEIGHT = 10
# In through the middle of the door, out along its left side.
IN_AT_DOOR = [(DOOR[0] + DOOR[1]) / 2, 0, FRONT_Z + 0.6]
OUT_OF_DOOR = [[DOOR[0] + 0.6, 0, FRONT_Z + 1], [DOOR[0] + 0.6, 0, FRONT_Z - 1]]

def court_shell(sign_x):
    """The entrance, the floor, the street around it, the door's mat, the walls and the court's sign."""
    return [
        {"name": "Entrance", "position": ENTRANCE},
        # The court's floor, inside its walls.
        {"name": "Ground", "layer": 6, "position": [(SIDE_X[0] + SIDE_X[1]) / 2, -0.5, (FRONT_Z + 8) / 2], "components": [
            {"type": "BoxCollider", "size": [SIDE_X[1] - SIDE_X[0] + 0.5, 1, 8 - FRONT_Z]}, {"type": "Model", "mesh": "floor", "color": "#f3e3c3", "shadow": False}]},
        # The pavement around it, past the screen's edges wherever the camera follows the player. Customers
        # come and go over it; it is not walkable ground, so the cook stays in.
        {"name": "Street", "position": [0.6, -0.52, -5], "components": [
            {"type": "BoxCollider", "size": [60, 1, 60]}, {"type": "Model", "mesh": "floor", "color": "#c3cbd1", "shadow": False}]},
        {"name": "Doormat", "position": [(DOOR[0] + DOOR[1]) / 2, 0, FRONT_Z], "scale": [DOOR[1] - DOOR[0] - 0.2, 1, 1.2],
         "components": [{"type": "Model", "mesh": "pad", "color": "#8a6a4f", "shadow": False}]},
        {"name": "BackWall", "layer": 8, "position": [0.6, WALL_HEIGHT / 2, 8.0], "components": [
            {"type": "BoxCollider", "size": [60, WALL_HEIGHT, 1]}, {"type": "Model", "mesh": "wall", "color": "#d9825b"}]},
        # The court's name over the counters, where the follow camera shows the wall above a cook at work.
        {"name": "Sign", "position": [sign_x, 4.1, 7.45], "rotation": [0, 180, 0], "scale": 0.011,
         "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Face", "rotation": [0, 180, 0],
                       "components": [{"type": "UIRect", "size": [520, 110]}, {"type": "Image", "color": "#3a2a22", "sprite": "rounded"}],
                       "children": [{"name": "Text", "components": [{"type": "UIRect", "size": [500, 100]},
                                                                    {"type": "Text", "text": "MEAL COURT", "fontSize": 64, "color": "#ffcf3f"}]}]}]},
    ] + [
        # Low walls keep the court to its floor and frame it; the front stays open to the street.
        {"name": name, "layer": 8, "position": [(x0 + x1) / 2, 0.6, (z0 + z1) / 2], "components": [
            {"type": "BoxCollider", "size": [max(0.5, x1 - x0), 1.2, max(0.5, z1 - z0)]}, {"type": "Model", "mesh": "wall", "color": "#e7a47f"}]}
        for name, x0, x1, z0, z1 in (("LeftWall", SIDE_X[0], SIDE_X[0], FRONT_Z, 7.5), ("RightWall", SIDE_X[1], SIDE_X[1], FRONT_Z, 7.5),
                                     ("FrontWallLeft", SIDE_X[0] - 0.25, DOOR[0], FRONT_Z, FRONT_Z), ("FrontWallRight", DOOR[1], SIDE_X[1] + 0.25, FRONT_Z, FRONT_Z))
    ]

def table(name, tid, x, z, pile_name, active, paths, corridor_z, bot=0, meal="Hotdog", route=None, at=""):
    """A two-seat table with its seats' paths (appended to `paths`): a table behind `corridor_z` is reached
    up the aisle and along the corridor, one in front of it from the door. `route(seat_x, z)` gives a seat's
    way in and out instead; `at` is the path of the object the table stands under."""
    seats = []
    for s, (dx, yaw) in enumerate([(-1.0, 90), (1.0, -90)]):
        sx = x + dx
        inn, out = f"Paths/{name}S{s}In", f"Paths/{name}S{s}Out"
        if route:
            way_in, way_out = route(sx, z)
            paths.append(path(f"{name}S{s}In", way_in))
            paths.append(path(f"{name}S{s}Out", way_out))
        elif z > corridor_z:
            paths.append(path(f"{name}S{s}In", [ENTRANCE, [AISLE_X + 0.4, 0, corridor_z], [sx, 0, corridor_z], [sx, 0, z - 0.01]]))
            paths.append(path(f"{name}S{s}Out", [[sx, 0, corridor_z], [AISLE_X - 0.3, 0, corridor_z - 0.3], *OUT_OF_DOOR, EXIT_LEFT]))
        else:
            below = z - 2.1
            paths.append(path(f"{name}S{s}In", [ENTRANCE, IN_AT_DOOR, [sx, 0, below], [sx, 0, z - 0.01]]))
            paths.append(path(f"{name}S{s}Out", [[sx, 0, below], *OUT_OF_DOOR, EXIT_LEFT]))
        seats.append({"name": f"Seat{s}", "position": [dx, 0, 0], "rotation": [0, yaw, 0],
                      "components": [{"type": "Model", "mesh": "chair"},
                                     {"type": "SeatData", "enterPath": inn, "exitPath": out, "sandwichPlace": f"{at}{name}/Spot{s}"}]})
    return {"name": name, "active": active, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [TABLE_VOLUME[0], 2, TABLE_VOLUME[1]]},
        {"type": "Model", "mesh": "table"},
        {"type": "TableManager", "Seats": [f"{at}{name}/Seat0", f"{at}{name}/Seat1"], "TableID": tid, "botIndex": bot,
         "_moneyCollectPlaces": pile_name, "_mealType": meal}],
        "children": seats + [
            {"name": "Spot0", "position": [-0.35, 0.78, 0]}, {"name": "Spot1", "position": [0.35, 0.78, 0]},
            {"name": "Pad", "scale": [TABLE_VOLUME[0], 1, TABLE_VOLUME[1]], "components": [{"type": "Model", "mesh": "pad", "color": "#c9b48a", "shadow": False}]}]}

# ---------------------------------------------------------------- scene flow: exit, loading overlay, VIP call

def screen_el(name, anchor, size, comps=(), children=(), offset=(0, 0), **extra):
    rect = {"type": "UIRect", "anchored": True, "anchor": list(anchor), "size": list(size)}
    if offset != (0, 0):
        rect["offset"] = list(offset)
    o = {"name": name, "components": [rect] + list(comps), "children": list(children)}
    o.update(extra)
    return o

def exit_gate(x, z, label="NEXT LEVEL"):
    """The scene's exit: walking into it loads the next scene of the build."""
    return {"name": "Exit", "tag": "Scene", "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.6, 2, 1.4]}],
        # The gate's floor arrow points out of the court, towards the front wall it stands against.
        "children": [{"name": "Gate", "rotation": [0, 180, 0], "components": [{"type": "Model", "mesh": "exit", "color": "#3f8fe8", "shadow": False}]},
                     world_label("Label", [0, 3.3, 0], label, "#3f8fe8", (260, 64), 40)]}

def loading_overlay():
    """Covers the screen while the next scene loads. Active in the file so that it registers; it hides
    itself as the scene starts. The cover is larger than any screen at the canvas's scale."""
    return {"name": "LoadingCanvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 10},
        {"type": "LoadingScreen", "LoadingText": "LoadingCanvas/Cover/Text"}],
        "children": [screen_el("Cover", (0.5, 0.5), (8000, 8000), [{"type": "Image", "color": [0.13, 0.1, 0.16, 1], "sprite": "rect"}], [
            # Placed from the cover's middle, the screen's, in reference pixels: a fraction of the cover would
            # spread them apart with its size.
            screen_el("Badge", (0.5, 0.5), (220, 220), [{"type": "Image", "color": "#ffcf3f", "sprite": "circle"}], [
                screen_el("Icon", (0.5, 0.5), (150, 150), [{"type": "Image", "sprite": "icon:hotdog"}])], offset=(0, 170)),
            screen_el("Text", (0.5, 0.5), (520, 110), [{"type": "Text", "text": "Loading.  ", "fontSize": 78, "color": [1, 1, 1, 1]}],
                      offset=(0, -20))])]}

VIP_GOLD = "#ffc928"

def vip_call(wait, duration):
    """A round button at the screen's left edge, shown after `wait` seconds: pressed, every new customer is a
    VIP for `duration` seconds while it counts them down."""
    button = screen_el("Button", (0.13, 0.7), (190, 190), [
        {"type": "Image", "color": VIP_GOLD, "sprite": "circle"},
        {"type": "Button", "onClick": [{"target": "VIPCanvas", "component": "CallVIPJoker", "method": "EnableBuff"}]}], [
        screen_el("Ring", (0.5, 0.5), (166, 166), [{"type": "Image", "color": "#8a4fe0", "sprite": "circle"}]),
        screen_el("Before", (0.5, 0.5), (166, 166), [], [
            screen_el("Crown", (0.5, 0.64), (86, 86), [{"type": "Image", "sprite": "icon:crown"}]),
            screen_el("Label", (0.5, 0.3), (160, 56), [{"type": "Text", "text": "CALL VIP", "fontSize": 30, "color": [1, 1, 1, 1]}])]),
        screen_el("After", (0.5, 0.5), (160, 100), [{"type": "Text", "text": str(duration), "fontSize": 80, "color": [1, 1, 1, 1]}],
                  active=False)])
    return {"name": "VIPCanvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 2},
        {"type": "CallVIPJoker", "timerForActivate": wait, "ActivateTimer": duration, "ButtonHolder": "VIPCanvas/Button",
         "BeforeText": "VIPCanvas/Button/Before", "AfterText": "VIPCanvas/Button/After"}],
        "children": [button]}

# ---------------------------------------------------------------- the tutorial

ARROW_GOLD = "#ffb81c"

def tutorial(objects, player, arrows, pile_path, money_at, bills):
    """The seven arrows (`arrows`: ((x, z), height) each), the tutorial on the player with the pointer it
    turns, and the money giver that puts `bills` on the pile at `pile_path` at stage 2."""
    # The tutorial rides on the cook at floor height; it turns to face the arrow, and the pointer in front of
    # it swings round the cook to show the way.
    player.setdefault("children", []).append({"name": "Tutorial", "position": [0, 0.06, 0], "components": [
        {"type": "Tutorial", "arrows": [f"TutorialArrows/A{i}" for i in range(7)], "arrowIndicator": "Player/Tutorial/Pointer",
         "_moneyCreateForTutorial": "TutorialMoney"}],
        "children": [{"name": "Pointer", "position": [0, 0.08, 1.6], "rotation": [-90, 0, 0], "scale": 1.3,
                      "components": [{"type": "Model", "mesh": "arrow", "color": ARROW_GOLD, "shadow": False}]}]})
    objects.append({"name": "TutorialArrows", "children": [
        {"name": f"A{i}", "active": False, "position": [x, y, z], "components": [{"type": "Model", "mesh": "arrow", "color": ARROW_GOLD}]}
        for i, ((x, z), y) in enumerate(arrows)]})
    objects.append({"name": "TutorialMoney", "position": [money_at[0], 0, money_at[1]], "components": [
        {"type": "MoneyCreateForTutorial", "moneyStackable": "bill", "_moneyCollectPlaces": pile_path, "amount": bills}]})
