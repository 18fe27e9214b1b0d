#!/usr/bin/env python3
"""Writes the two levels a player plays, content/scenes/level-1.json and level-2.json, and the scripted first
shift of level 1 (tests/game/fixtures/level-1-play.jsonl). Each level has a floor plan of its own (`plan_1`,
`plan_2`) built from the same pieces:

    level 1                                               level 2
    back wall  [hot dogs] [boxes] [burgers] [pizza         back wall        [hot-dog truck]  [pizza truck]
               boxes] [pizza] [chicken]                    left wall        a row of five tables a meal kind,
    hot-dog    four columns of five tables, one   burger   [hot dogs]       each at its station's height,
    truck bay  column a meal kind, a money pile   truck    [boxes]          a money pile between the two tables
    line       between each pair of tables                 [burgers] ...    of each pair          aisle, door
    front wall [exit]      [UPGRADES]   door   [STAFF]     front wall  [UPGRADES] [STAFF]  [exit]

Table t of a level is of meal kind t // 5 and is numbered SceneIndex * 20 + t. Table 0 is open from the
start; each further table stands behind an unlock spot that shows only once the table before it is bought,
so the court grows one table at a time, at prices that rise through the level. A meal's station (with its
menu board in level 1, and a boxed meal's container) comes with the first table of its kind, and a truck
with the table that brings its meal's station, so nothing in the court cooks what no one orders. Bot c
serves the tables of kind c from its station, and the staff station's hires open at tables 5, 10 and 19:
the first burger table, the first pizza table and the last table. The exit is a last unlock spot by the front wall,
shown with the last table.

Run it after changing courtkit or upgradekit; it checks the bots' points against the walkable grid, the
customers' paths against the counters, trucks and walls, the cook's start, and the scripted walk against the
volumes it must reach, and prints when each step of the walk is done."""
import json, math, os

import courtkit
from courtkit import (PAD_DEPTH, PILE_CENTER, TABLE_VOLUME, boxes, exit_gate, loading_overlay, path, pile, screen_el,
    station, table, tutorial, vip_call, world_label)
from courtkit import walk as kit_walk
from upgradekit import (PAD_VOLUME, RESTAURANT_ROWS, STAFF_ROWS, canvas, entry_along, hint_over_first_button,
    nav_checker, overlaps, pad, rows_of)

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "content")
FIXTURES = os.path.join(HERE, "..", "..", "tests", "game", "fixtures")

def save(rel, obj):
    with open(os.path.join(ROOT, rel), "w") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")

# ---------------------------------------------------------------- what both plans share

KINDS = [  # the meal of each kind of table, its station and its look
    ("Hotdog", "HotDogStation", "station-hotdog", "hotdog", "HOT DOG", "#e8483b"),
    ("Hamburger", "BurgerStation", "station-burger", "burger", "BURGER", "#f08c2e"),
    ("Pizza", "PizzaStation", "station-pizza", "pizza", "PIZZA", "#2f9e55"),
    ("KFC", "ChickenStation", "station-chicken", "chicken", "CHICKEN", "#c8741e"),
]
CONTAINER_OF = {"Pizza": "PizzaBoxes", "KFC": "ChickenBoxes"}
# The follow camera: far off with a narrow view, so the court keeps its shape from edge to edge (a wide view
# from close by lays the people at the screen's foot flat), the player a little above the screen's middle,
# and wide enough on a portrait phone for three columns of tables.
CAM_HEIGHT, CAM_PITCH, CAM_AHEAD = 32, 62, 3
CAM_BACK = CAM_HEIGHT / math.tan(math.radians(CAM_PITCH)) + CAM_AHEAD
CAM_FOV = (40, 24)      # (vertical, least horizontal)
courtkit.LABEL_PITCH = CAM_PITCH
# The camera stands further off than in the demos: labels grow with it, to read on a phone.
courtkit.LABEL_SCALE = 0.0125
KIND_LABEL = dict(label_at=2.7, label_size=(190, 62), label_font=40)
BOX_LABEL = dict(label_at=1.95, label_size=(150, 52), label_font=32)
BOT_BOX = {"center": [0, 0.9, 0], "size": [0.6, 1.8, 0.6]}
BOT_HALF = BOT_BOX["size"][0] / 2
BOT_SLOTS = 6
MIDDLE_OUT, HOLD_OUT = 2.2, 2.9   # a bot's middle and holding points, out from its station's counter
BOT_ASIDE = 0.45                  # a bot's points beside the line through its station's middle
PLAYER_SLOTS = 8
COOK_PLACES = 6
LINE_PITCH = 1.1
EXIT_BACK = 1.8                   # the exit's gate, behind its spot towards the front wall


class Plan:
    """Where everything of a level stands. `kitchen` maps each station and container to its place; the
    kitchen's counters face `kitchen_yaw` (0: their pads towards the front, -90: towards +x); `tables[t]`
    is table t's middle; `piles` maps a pile's name to the middle of its volume and the table it comes
    with, `pile_of[t]` names table t's pile; `truck(side, places)` gives a truck's place, its line's places,
    its paths and its pile's middle by its side (-1 the first, 1 the second)."""

    def out(self, d):
        # A point `d` out from a counter's middle, along the way its pad faces.
        return -math.sin(math.radians(self.kitchen_yaw)) * d, -math.cos(math.radians(self.kitchen_yaw)) * d

    def pad_of(self, name):
        x, z = self.kitchen[name]
        dx, dz = self.out(courtkit.PAD_DEPTH)
        return x + dx, z + dz

    def bot_points(self, c):
        x, z = self.kitchen[KINDS[c][1]]
        # Beside the middle: level 1's bots stand right of it, level 2's in front of it (towards the door).
        ax, az = (BOT_ASIDE, 0) if self.kitchen_yaw == 0 else (0, -BOT_ASIDE)
        at = lambda d: (x + self.out(d)[0] + ax, z + self.out(d)[1] + az)
        return {"Hold": at(HOLD_OUT), "Middle": at(MIDDLE_OUT), "Counter": at(PAD_DEPTH + self.counter_off)}

    def serve(self, t):
        x, z = self.tables[t]
        return x, z + TABLE_VOLUME[1] / 2 - 0.3

    def out_of_door(self, side):
        # Out along the door's left or right side, to the street's corner on that side.
        x = self.door[0] + 0.5 if side < 0 else self.door[1] - 0.5
        return [[x, 0, self.front_z + 1.0], [x, 0, self.front_z - 1.0], self.exits[0 if side < 0 else 1]]

    def seat_route(self, sx, z):
        # Up the aisle to the corridor below the seat's row, along it, and up into the seat; out the same way.
        below = z - 2.0
        way_in = [self.entrance, self.in_at_door, [self.aisle_in, 0, below], [sx, 0, below], [sx, 0, z - 0.01]]
        side = self.leave_side(sx)
        way_out = [[sx, 0, below], [self.aisle_out, 0, below - 0.3]] + self.out_of_door(side)
        return way_in, way_out


# ---------------------------------------------------------------- level 1: the kitchen along the back wall

WALL_X = 14.5            # the side walls' middles
BACK_Z = 14.0            # the back wall's middle
FRONT_Z = -14.5          # the front wall's middle, with the door in it
DOOR = (-1.3, 1.3)
KITCHEN_Z = 12.0
PAD_Z = KITCHEN_Z - PAD_DEPTH
COLUMNS = [-7.5, -2.5, 2.5, 7.5]
ROWS = [6.0, 2.0, -2.0, -6.0, -10.0]
PILE_X = [-5.0, 5.0]     # a pile between the two tables of each pair, one per row
SUPPLY_X = -5.0
CONTAINER_X = {"Pizza": 0.0, "KFC": 5.0}
TRUCK_X, TRUCK_Z = 12.0, 9.6
LINE_DX = 0.5            # the truck's window, off its middle
LINE_HEAD_Z = TRUCK_Z - 2.0
TRUCK_PILE_X = 10.2
RESTAURANT_PAD = (-4.2, -12.6)
STAFF_PAD = (4.2, -12.6)
EXIT_SPOT = (-11.2, -11.4)
EXIT_GATE = (EXIT_SPOT[0], EXIT_SPOT[1] - EXIT_BACK)
# Right below the hot-dog counter the tutorial points at first, facing it, a step from its pad: one push up
# and the cook cooks. Further than the tutorial's reach from its first arrow, which would pass by itself.
START = (COLUMNS[0], 9.5)
START_YAW = 0

def table_at(t):
    return COLUMNS[t // 5], ROWS[t % 5]

def pile_of_table(t):
    c, r = t // 5, t % 5
    return f"Pile{'L' if c < 2 else 'R'}{r}"

def plan_1():
    p = Plan()
    p.wall_x, p.back_z, p.front_z, p.door = WALL_X, BACK_Z, FRONT_Z, DOOR
    p.entrance, p.exits = [0.8, 0, -17.5], ([-6.0, 0, -18.5], [6.0, 0, -18.5])
    p.in_at_door = [(DOOR[0] + DOOR[1]) / 2 + 0.4, 0, FRONT_Z + 0.7]
    p.aisle_in, p.aisle_out = 0.5, -0.5
    p.leave_side = lambda sx: -1 if sx < 0 else 1
    p.nav = {"min": [-14.3, -14.3], "max": [14.3, 13.5], "cellSize": 0.15, "agentRadius": 0.2, "walkableMask": [6],
             "obstacleMask": [8], "followChanges": True}
    p.start, p.start_yaw = START, START_YAW
    p.kitchen_yaw = 0
    p.counter_off = 0
    p.kitchen = {sname: (COLUMNS[c], KITCHEN_Z) for c, (_, sname, *_r) in enumerate(KINDS)}
    p.kitchen["SupplyStation"] = (SUPPLY_X, KITCHEN_Z)
    p.kitchen.update({CONTAINER_OF[m]: (x, KITCHEN_Z) for m, x in CONTAINER_X.items()})
    # A menu board over each meal's station, leaning out from the wall towards the camera, which sees the
    # wall itself at a slant.
    p.menus = [(COLUMNS[c], 4.6, BACK_Z - 1.0) for c in range(4)]
    p.menu_scale = 0.013
    p.sign = (0, 7.0, BACK_Z - 1.0)
    p.band = {"position": [0, 0.9, BACK_Z - 0.52], "scale": [90, 1.8, 0.04]}
    p.tables = [table_at(t) for t in range(20)]
    p.pile_of = [pile_of_table(t) for t in range(20)]
    # A pair's pile comes with the table of the pair's first column in its row.
    p.piles = {pile_of_table(t): (PILE_X[0 if t // 5 == 0 else 1], table_at(t)[1] - 0.4, t) for t in range(20) if t // 5 in (0, 2)}
    p.restaurant_pad, p.staff_pad, p.exit_spot = RESTAURANT_PAD, STAFF_PAD, EXIT_SPOT
    p.exit_gate = EXIT_GATE
    p.door_spot = (0.0, -12.5)

    def truck(side, places):
        # A truck at each side, its line running down its bay, out past the line's outer side and down the
        # bay along the wall.
        tx = side * TRUCK_X
        lx = tx + LINE_DX
        tail = LINE_HEAD_Z - LINE_PITCH * places - 1.0
        bay_in = lx - side * 0.2
        outer = lx + side * 1.3
        return {"at": (tx, TRUCK_Z), "line": [(lx, LINE_HEAD_Z - LINE_PITCH * i) for i in range(places)],
                "in": [p.entrance, p.in_at_door, [bay_in, 0, FRONT_Z + 1.4], [bay_in, 0, tail]],
                "out": [[outer, 0, LINE_HEAD_Z - 0.4], [outer, 0, FRONT_Z + 1.6],
                        [DOOR[0] + 0.5 if side < 0 else DOOR[1] - 0.5, 0, FRONT_Z + 1.6]] + p.out_of_door(side)[1:],
                "pile": (side * TRUCK_PILE_X, LINE_HEAD_Z - 1.0)}
    p.truck = truck
    return p

# ---------------------------------------------------------------- level 2: the kitchen along the left wall
# A wider room. The counters stand against the left wall facing into the court, each meal's station at the
# height of its row of tables, the boxes between them; the trucks stand at the back wall with their lines
# along it; the way in and out is an aisle by the right wall, to a door at the front wall's right.

L2_WALL_X = 16.5
L2_DOOR = (11.4, 14.0)
L2_KITCHEN_X = -15.4
L2_ROWS = [6.5, 1.5, -3.5, -8.5]          # kind c's row, level with its station
L2_BOXES_Z = {"SupplyStation": 4.0, "PizzaBoxes": -1.0, "ChickenBoxes": -6.0}
# Five tables a row: two pairs around their piles, and the fifth with a pile of its own beside it.
L2_TABLE_X = [-9.6, -4.5, -0.7, 4.4, 9.6]
L2_PILE_X = [-7.05, 1.85, 7.0]
L2_PILE_OF = [0, 0, 1, 1, 2]
L2_TRUCK_X, L2_TRUCK_Z = (-6.0, 5.0), 12.3
L2_LINE_Z = 9.9

def plan_2():
    p = Plan()
    p.wall_x, p.back_z, p.front_z, p.door = L2_WALL_X, BACK_Z, FRONT_Z, L2_DOOR
    mid = (L2_DOOR[0] + L2_DOOR[1]) / 2
    p.entrance, p.exits = [mid + 0.3, 0, -17.5], ([mid - 5.5, 0, -18.5], [L2_WALL_X + 3, 0, -18.5])
    p.in_at_door = [mid + 0.4, 0, FRONT_Z + 0.7]
    p.aisle_in, p.aisle_out = mid + 0.4, mid - 0.7
    p.leave_side = lambda sx: -1
    p.nav = {"min": [-16.3, -14.3], "max": [16.3, 13.5], "cellSize": 0.15, "agentRadius": 0.2, "walkableMask": [6],
             "obstacleMask": [8], "followChanges": True}
    p.kitchen_yaw = -90
    # A little further off the counter than level 1's: the walkable grid's cells fall otherwise here.
    p.counter_off = 0.1
    p.kitchen = {sname: (L2_KITCHEN_X, L2_ROWS[c]) for c, (_, sname, *_r) in enumerate(KINDS)}
    p.kitchen.update({name: (L2_KITCHEN_X, z) for name, z in L2_BOXES_Z.items()})
    hot = p.pad_of("HotDogStation")
    # Beside the hot-dog counter, facing it.
    p.start, p.start_yaw = (hot[0] + 0.95, hot[1]), -90
    # No boards over the counters: they stand one behind the other here, and a board would cover the next
    # one's name. Each counter's name carries its meal's picture instead.
    p.menus = None
    # Over the left of the back wall, which a phone sees from the start (the court is wider than it).
    p.sign = (-9.0, 7.0, BACK_Z - 1.0)
    p.band = {"position": [-L2_WALL_X + 0.52, 0.9, 0], "scale": [0.04, 1.8, 60]}
    p.tables = [(L2_TABLE_X[t % 5], L2_ROWS[t // 5]) for t in range(20)]
    p.pile_of = [f"Pile{t // 5}{L2_PILE_OF[t % 5]}" for t in range(20)]
    p.piles = {}
    for t in range(20):
        name = p.pile_of[t]
        if name not in p.piles:
            p.piles[name] = (L2_PILE_X[L2_PILE_OF[t % 5]], L2_ROWS[t // 5] - 0.4, t)
    p.restaurant_pad, p.staff_pad = (-4.0, -12.6), (0.6, -12.6)
    p.exit_spot = (6.2, -11.8)
    p.exit_gate = (p.exit_spot[0], p.exit_spot[1] - EXIT_BACK)
    p.door_spot = (mid, -12.8)

    def truck(side, places):
        # Against the back wall, the line along it to the left of the window; in along the wall's foot below
        # the lines and up into the line's tail, out below that and down the aisle.
        tx = L2_TRUCK_X[0 if side < 0 else 1]
        head = tx + LINE_DX
        line = [(head - LINE_PITCH * i, L2_LINE_Z) for i in range(places)]
        tail_x = line[-1][0] - 0.9
        return {"at": (tx, L2_TRUCK_Z), "line": line,
                "in": [p.entrance, p.in_at_door, [p.aisle_in, 0, L2_LINE_Z - 1.2], [tail_x, 0, L2_LINE_Z - 1.2],
                       [tail_x, 0, L2_LINE_Z]],
                "out": [[head, 0, L2_LINE_Z - 1.6], [p.aisle_out, 0, L2_LINE_Z - 1.6]] + p.out_of_door(-1),
                "pile": (head + 1.6, L2_LINE_Z - 0.2)}
    p.truck = truck
    return p

PLANS = {"level-1": plan_1(), "level-2": plan_2()}

def plan_of(lv):
    return PLANS[lv["name"]]

# ---------------------------------------------------------------- per-level tuning
# Money is counted in bills of 20. Upgrade tables give one value per level from 0 to the last level on sale;
# rows 0 and 1 (carry capacity and collecting speed) are the player's own and shared by both levels, so both
# levels sell them from the same tables.
# The prices are tuned to the pace scripts/balance.sh measures; content/README.md (Balance) gives the targets
# and the rules for tuning them again.

CARRY = {"characterCarryCapacityMoney": [0, 250, 600, 1200, 2200], "carryCapacityPerUpgrade": [3, 4, 5, 6, 7, 8]}
COLLECT = {"CollectChargeSpeedIncreaseMoney": [200, 500, 1000, 2000], "chargeSpeedPerUpgrade": [0.3, 0.25, 0.2, 0.16, 0.12]}

def rising(first, last, n, step):
    # n prices from first to last, each a constant factor above the one before, rounded to `step`.
    r = (last / first) ** (1 / (n - 1)) if n > 1 else 1
    out, prev = [], 0
    for k in range(n):
        p = max(prev + step, int(round(first * r ** k / step)) * step)
        out.append(p)
        prev = p
    return out

LEVELS = [
    {"name": "level-1", "SceneIndex": 0, "sign": "MEAL COURT", "floor": "#f3e3c3", "wall": "#d9825b", "band": "#9c4f33",
     "side": "#e7a47f", "tables": rising(150, 6400, 19, 50), "exit": 8000, "exitLabel": "NEXT LEVEL",
     "boxes": ["Pizza"], "trucks": [("HotDogTruck", -1, "Hotdog", "HotDogStation"), ("BurgerTruck", 1, "Hamburger", "BurgerStation")],
     "sitting": 2, "standing": 1, "truckEat": 8,
     "eat": [6, 5.4, 4.8, 4.2, 3.6, 3.0], "walk": [2.6, 2.9, 3.2, 3.5, 3.8, 4.1], "vip": [6, 7, 8, 10, 12, 14],
     "line": [3, 4, 5, 6, 7], "botStack": [2, 3, 4, 5, 6], "botSpeed": [2.6, 3.0, 3.4, 3.8, 4.2],
     "prices": {"HotDogLineCapacityIncreaseMoney": [350, 700, 1450, 2400],
                "VIPtipsMoney": [400, 900, 1750, 2800, 4800],
                "CustomerEatSpeedIncreaseMoney": [350, 800, 1600, 2600, 4400],
                "CustomerMoveSpeedIncreaseMoney": [300, 650, 1350, 2300, 4100]},
     "staff": {"HireStuffCosts": [800, 1600, 2800, 4800], "MaxCapacityCost": [500, 1100, 2000, 3400],
               "StuffMoveSpeedCost": [500, 1100, 2000, 3400]},
     "vipRatio": 6, "vipCall": (45, 15)},
    {"name": "level-2", "SceneIndex": 1, "sign": "SEASIDE COURT", "floor": "#d6e8e2", "wall": "#2f8f8a", "band": "#1d5c58",
     "side": "#8fb0de", "tables": rising(1000, 7000, 19, 100), "exit": 8000, "exitLabel": "LEVEL 1",
     "boxes": ["Pizza", "KFC"], "trucks": [("HotDogTruck", -1, "Hotdog", "HotDogStation"), ("PizzaTruck", 1, "Pizza", "PizzaStation")],
     "sitting": 3, "standing": 2, "truckEat": 7,
     "eat": [5.5, 5.0, 4.5, 4.0, 3.5, 3.0], "walk": [2.8, 3.1, 3.4, 3.7, 4.0, 4.3], "vip": [10, 12, 14, 16, 18, 21],
     "line": [4, 5, 6, 7], "botStack": [3, 4, 5, 6], "botSpeed": [3.0, 3.4, 3.8, 4.2],
     "prices": {"HotDogLineCapacityIncreaseMoney": [1800, 3500, 5000],
                "VIPtipsMoney": [2000, 4000, 5000, 6000, 7500],
                "CustomerEatSpeedIncreaseMoney": [2000, 4000, 5000, 6000, 7500],
                "CustomerMoveSpeedIncreaseMoney": [1800, 3500, 4500, 5500, 7500]},
     "staff": {"HireStuffCosts": [3000, 4500, 6000, 7500], "MaxCapacityCost": [3000, 4000, 5500],
               "StuffMoveSpeedCost": [3000, 4000, 5500]},
     "vipRatio": 5, "vipCall": (40, 15)},
]

# The rest of each level's look, with the colours above: the street, the sign's face and letters, the side
# walls, and how high the left wall stands (level 2's kitchen stands against it, below the counters' names).
LOOKS = {
    "level-1": {"street": "#c3cbd1", "signFace": "#3a2a22", "signText": "#ffcf3f"},
    "level-2": {"street": "#b7c9cf", "signFace": "#113a4a", "signText": "#8fe6ff", "side": "#86c4b8", "leftWall": 1.6},
}

def look(lv):
    return dict(lv, **LOOKS[lv["name"]])

# ---------------------------------------------------------------- pieces

def shell(lv, P):
    """The entrance, the floor, the street, the door's mat, the walls and the sign."""
    width, depth = 2 * P.wall_x, P.back_z - P.front_z
    wall = lambda name, x0, x1, z0, z1, h, color: {"name": name, "layer": 8, "position": [(x0 + x1) / 2, h / 2, (z0 + z1) / 2],
        "components": [{"type": "BoxCollider", "size": [max(0.5, x1 - x0), h, max(0.5, z1 - z0)]}, {"type": "Model", "mesh": "wall", "color": color}]}
    door = P.door
    return [
        {"name": "Entrance", "position": P.entrance},
        {"name": "Ground", "layer": 6, "position": [0, -0.5, (P.back_z + P.front_z) / 2], "components": [
            {"type": "BoxCollider", "size": [width + 0.5, 1, depth]}, {"type": "Model", "mesh": "floor", "color": lv["floor"], "shadow": False}]},
        # The street reaches past the screen's edges wherever the camera follows the player; it is no walkable
        # ground, so the cook stays in.
        {"name": "Street", "position": [0, -0.52, -8], "components": [
            {"type": "BoxCollider", "size": [90, 1, 90]}, {"type": "Model", "mesh": "floor", "color": lv["street"], "shadow": False}]},
        {"name": "Doormat", "position": [(door[0] + door[1]) / 2, 0, P.front_z], "scale": [door[1] - door[0] - 0.2, 1, 1.2],
         "components": [{"type": "Model", "mesh": "pad", "color": "#8a6a4f", "shadow": False}]},
        wall("BackWall", -45, 45, P.back_z, P.back_z, 24, lv["wall"]),
        {"name": "Sign", "position": list(P.sign), "rotation": [-50, 180, 0], "scale": 0.013,
         "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
         "children": [{"name": "Face", "rotation": [0, 180, 0],
                       "components": [{"type": "UIRect", "size": [560, 110]}, {"type": "Image", "color": lv["signFace"], "sprite": "rounded"}],
                       "children": [{"name": "Text", "components": [{"type": "UIRect", "size": [540, 100]},
                                                                    {"type": "Text", "text": lv["sign"], "fontSize": 64, "color": lv["signText"]}]}]}]},
        # A darker band along the foot of the kitchen's wall, behind the counters.
        {"name": "BackWallBand", "position": P.band["position"], "scale": P.band["scale"],
         "components": [{"type": "Model", "mesh": "wall", "color": lv["band"]}]},
    ] + [
        # The side walls stand high enough to close the room at the screen's edges; the front one stays low so
        # the camera sees over it.
        wall("LeftWall", -P.wall_x, -P.wall_x, P.front_z, P.back_z - 0.5, lv.get("leftWall", 2.4), lv["side"]),
        wall("RightWall", P.wall_x, P.wall_x, P.front_z, P.back_z - 0.5, 2.4, lv["side"]),
        wall("FrontWallLeft", -P.wall_x - 0.25, door[0], P.front_z, P.front_z, 1.2, lv["side"]),
        wall("FrontWallRight", door[1], P.wall_x + 0.25, P.front_z, P.front_z, 1.2, lv["side"]),
    ]

def menu(c, P):
    # A menu board over a meal's station: what is cooked where reads from across the court.
    _, _, _, icon, _, color = KINDS[c]
    return {"name": f"Menu{c}", "position": list(P.menus[c]), "rotation": [-50, 180, 0], "scale": P.menu_scale,
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "components": [{"type": "UIRect", "size": [170, 170]}, {"type": "Image", "color": color, "sprite": "rounded"}],
                          "children": [{"name": "Icon", "components": [{"type": "UIRect", "size": [130, 130]}, {"type": "Image", "sprite": f"icon:{icon}"}]}]}]}

def pictured(counter, icon):
    # The counter's name with its meal's picture before it.
    face = next(ch for ch in counter["children"] if ch["name"] == "Label")["children"][0]
    w, h = face["components"][0]["size"]
    face["components"][0]["size"] = [w + h, h]
    text = face["children"][0]
    text["position"] = [h / 2, 0, 0]
    face["children"].insert(0, {"name": "Icon", "position": [-w / 2, 0, 0], "components": [
        {"type": "UIRect", "size": [h - 10, h - 10]}, {"type": "Image", "sprite": f"icon:{icon}"}]})

def facing_camera(obj, yaw):
    # A counter turned by `yaw` turns its labels back, so they still face the camera, and moves them a little
    # off the wall behind it, which would hide their ends.
    if yaw:
        obj["rotation"] = [0, yaw, 0]
        for child in obj["children"]:
            if child["name"] == "Label":
                child["rotation"][1] -= yaw
                child["position"][2] -= 0.4
    return obj

def container(name, x, z):
    # Stocked from a shallow pad in front of its pallet, as a station is, so a cook walking in stays within a
    # step of where they came in; the pallet stops them there.
    return {"name": name, "tag": "SupplyBoxContainer", "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, -PAD_DEPTH], "size": [1.9, 2, 0.6]},
        {"type": "SupplyBoxContainer", "boxPlaces": [f"{name}/B{i}" for i in range(4)]}],
        "children": [{"name": f"B{i}", "position": [0, 0.22 + 0.45 * i, 0.2]} for i in range(4)] + [
            {"name": "Counter", "layer": 8, "components": [{"type": "BoxCollider", "center": [0, 0.5, 0.1], "size": [1.9, 1, 1.1]}]},
            {"name": "Pallet", "position": [0, 0.06, 0.2], "scale": [1.1, 0.12, 1.1], "components": [{"type": "Model", "mesh": "box", "color": "#a8794a"}]},
            {"name": "Pad", "position": [0, 0, -PAD_DEPTH], "scale": [1.9, 1, 0.6], "components": [{"type": "Model", "mesh": "pad", "color": "#8a5a2b", "shadow": False}]},
            world_label("Label", [0, BOX_LABEL["label_at"], 0], "STOCK", "#8a5a2b", BOX_LABEL["label_size"], BOX_LABEL["label_font"])]}

def unlock_spot(name, tid, x, z, price, real, label=None, at=""):
    """An unlock spot showing `real` once paid; `at` is the path of the object the spot stands under."""
    kids = [{"name": "Mat", "scale": [1.25, 1, 1.25], "components": [{"type": "Model", "mesh": "unlock-spot", "shadow": False}]},
            world_label("Label", [0, 2.0, 0], f"${price}", "#2f9e44", (210, 72), 46)]
    if label:
        # Behind the price, so the camera sees the two apart.
        kids.append(world_label("Title", [0, 2.4, 1.1], label, "#3f8fe8", (260, 56), 34))
    return {"name": name, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [1.7, 2, 1.7]},
        {"type": "TableUnlock", "tableID": tid, "moneyToUnlock": price, "realTable": real,
         "MoneyNeedUI": f"{at}{name}/Marker", "MoneyNeedText": f"{at}{name}/Marker/Label/Face/Text"}],
        "children": [{"name": "Marker", "children": kids}]}

# ---------------------------------------------------------------- one level

def first_table_of(kind):
    return 5 * kind

# A truck comes with the table that brings its meal's station, and in level 1 never among the tutorial's
# first two tables: a line eating from the counter the tutorial points at would empty it under a newcomer's
# eyes. Level 2's player knows the game: its hot-dog line is there from the start.
TRUCKS_FROM = {"level-1": 2, "level-2": 0}

def truck_table(lv, meal):
    return max(first_table_of(next(c for c, k in enumerate(KINDS) if k[0] == meal)), TRUCKS_FROM[lv["name"]])

def rewrite_refs(node, moved):
    # References are paths from the scene's root: what moved into a group is reached through it.
    if isinstance(node, dict):
        return {k: rewrite_refs(v, moved) for k, v in node.items()}
    if isinstance(node, list):
        return [rewrite_refs(v, moved) for v in node]
    if isinstance(node, str):
        head = node.split("/", 1)[0]
        if head in moved:
            return moved[head] + node[len(head):]
    return node

def rewrite_all(objects, moved):
    for o in objects:
        o["components"] = rewrite_refs(o.get("components", []), moved)
        rewrite_all(o.get("children", []), moved)

def build(lv):
    si = lv["SceneIndex"]
    P = plan_of(lv)
    tutorial = si == 0
    kitchen = json.load(open(os.path.join(ROOT, "scenes", "kitchen-demo.json")))
    byname = {o["name"]: o for o in kitchen["objects"]}
    player = json.loads(json.dumps(byname["Player"]))
    player["position"] = [P.start[0], 0, P.start[1]]
    if P.start_yaw:
        player["rotation"] = [0, P.start_yaw, 0]
    player["components"] += [{"type": "CharacterMoneyInteractive"}, {"type": "SceneLoad"}]
    for c in player["components"]:
        if c["type"] == "CharacterStackManager":
            c["carryCapacityPerUpgrade"] = CARRY["carryCapacityPerUpgrade"]
            c["chargeSpeedPerUpgrade"] = COLLECT["chargeSpeedPerUpgrade"]
        if c["type"] == "CameraFollow":
            c["hotDogLookPlace"] = "CameraSpots/TruckLine"
    # The upgrade notices over the cook must read on a phone from the level's camera, further off than the
    # kitchen demo's.
    for child in player.get("children", []):
        if child["name"] == "NoticeCanvas":
            child["scale"] = 0.018

    objects = [
        {"name": "Main Camera", "position": [P.start[0], CAM_HEIGHT, P.start[1] - CAM_BACK], "rotation": [CAM_PITCH, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": CAM_FOV[0], "minHorizontalFieldOfView": CAM_FOV[1]}]},
        {"name": "SceneRegistry", "components": [
            {"type": "SceneData", "hotDogQueuWaitTimer": lv["truckEat"], "hotDogQueuMaxCount": lv["line"][-1],
             "tableEatTimePerUpgrade": lv["eat"], "customerMoveSpeedPerUpgrade": lv["walk"],
             "VIPEatMoneyDropPerLevel": lv["vip"], "sittingEatMoneyDropAmount": lv["sitting"],
             "standEatMoneyDropAmount": lv["standing"], "stuffMaxStack": lv["botStack"], "stuffMoveSpeed": lv["botSpeed"]},
            {"type": "SceneReferences", "moneyMoveCanvas": "MoneyCanvas", "moneyTargetMoveImage": "MoneyCanvas/Wallet/Icon",
             "moneyMoveImage": "money-image", "moneyMoveImage2": "money-image-out", "TotalMoneyText": "MoneyCanvas/Wallet/Amount",
             "HandFullImage": "hand-full", "eatingParticle": "eating-puff"},
            {"type": "CommonFunctions"}, {"type": "GameData", "BotMoveSpeed": lv["botSpeed"][0], "BotEatSpeed": 1},
            {"type": "PlayerAIdatabase", "AllPlayerAIlist": [f"Bot{i}" for i in range(4)]},
            {"type": "PlayerMoneyData", "totalMoney": "MoneyCanvas/Wallet/Amount"},
            {"type": "AIcreator", "allAI": ["customer", "customer-vip"], "AIstartPos": ["Entrance"], "VIPcustomerRatio": lv["vipRatio"]},
            {"type": "MoneyController", "allMoneyMove": [f"MoneyCanvas/Pool/M{i}" for i in range(8)]},
            dict({"type": "NavSurface"}, **P.nav),
        ]},
    ] + shell(look(lv), P) + [player]

    # What comes with which table: table t's group shows these besides the table (0: shown from the start).
    comes = {t: [] for t in range(20)}

    # ------------------------------------------------------------ kitchen
    # The boxes' labels sit lower than the meals', so neighbours never cover each other. The supply-box
    # station and a boxed meal's container come with that meal's station.
    yaw = P.kitchen_yaw
    for c, (meal, sname, mesh, tmpl, label, color) in enumerate(KINDS):
        extra = None
        with_it = comes[first_table_of(c)]
        if meal in lv["boxes"]:
            if not any(o["name"] == "SupplyStation" for t in comes for o in comes[t]):
                with_it.append(facing_camera(station("SupplyStation", *P.kitchen["SupplyStation"], "station-supply", "SupplyBox",
                                                     "supplybox", "BOXES", "#3a6fd8", **BOX_LABEL), yaw))
            cname = CONTAINER_OF[meal]
            with_it.append(facing_camera(container(cname, *P.kitchen[cname]), yaw))
            extra = {"_supplyBoxContainer": cname, "perBoxMealCount": 3}
        counter = facing_camera(station(sname, *P.kitchen[sname], mesh, meal, tmpl, label, color, COOK_PLACES, extra,
                                        **KIND_LABEL), yaw)
        with_it.append(counter)
        if P.menus:
            with_it.append(menu(c, P))
        else:
            pictured(counter, tmpl)

    # ------------------------------------------------------------ trucks
    paths = []
    lines = {}
    for tname, side, meal, sname in lv["trucks"]:
        T = P.truck(side, max(lv["line"]))
        line = f"{tname}Line"
        lines[side] = T["line"]
        objects.append({"name": line, "children": [{"name": f"P{i}", "position": [x, 0, z]} for i, (x, z) in enumerate(T["line"])]})
        paths.append(path(f"{tname}In", T["in"]))
        paths.append(path(f"{tname}Out", T["out"]))
        tx, tz = T["at"]
        comes[truck_table(lv, meal)] += [
            {"name": tname, "layer": 8, "position": [tx, 0, tz], "rotation": [0, 180, 0], "components": [
                {"type": "BoxCollider", "center": [0, 1.3, 0], "size": [4.4, 2.6, 2.2]},
                {"type": "Model", "mesh": "truck"},
                {"type": "HotDogQueuManager", "queuPlaceHolder": line, "enterPath": f"Paths/{tname}In", "exitPath": f"Paths/{tname}Out",
                 "_moneyCollectPlaces": f"{tname}Pile", "_mealType": meal, "_hotDogCreator": sname, "MaxQueuPerUpgrade": lv["line"]}]},
            pile(f"{tname}Pile", T["pile"][0] - PILE_CENTER[0], T["pile"][1] - PILE_CENTER[1])]
    first_line = lines[-1]
    mid_x = sum(x for x, _ in first_line) / len(first_line)
    mid_z = sum(z for _, z in first_line) / len(first_line)
    objects.append({"name": "CameraSpots", "children": [
        # Looking down the first truck's line from above its middle, nearer than the follow camera.
        {"name": "TruckLine", "position": [mid_x + 1.0, 20, mid_z - 20 / math.tan(math.radians(55))],
         "rotation": [55, 0, 0]}]})

    # ------------------------------------------------------------ tables, piles and unlock spots
    for name, (px, pz, t) in P.piles.items():
        comes[t].append(pile(name, px - PILE_CENTER[0], pz - PILE_CENTER[1]))
    groups = {}
    moved = {}
    for t in range(20):
        x, z = P.tables[t]
        c = t // 5
        tid = si * 20 + t
        name = f"Table{tid}"
        at = "" if t == 0 else f"Open{tid}/"
        pile_at = "" if P.piles[P.pile_of[t]][2] == 0 else f"Open{si * 20 + P.piles[P.pile_of[t]][2]}/"
        tab = table(name, tid, x, z, pile_at + P.pile_of[t], True, paths, 0, c, KINDS[c][0], P.seat_route, at)
        add_footprint(tab)
        members = [tab] + comes[t]
        if t == 0:
            objects += members
            continue
        for m in comes[t]:
            moved[m["name"]] = f"Open{tid}/{m['name']}"
        group = {"name": f"Open{tid}", "active": False, "children": members}
        groups[t] = group
        objects.append(group)
    # Spot t stands where table t will be, inside the group of table t - 1 (table 1's in the open court), so it
    # shows once the table before it is bought.
    for t in range(1, 20):
        x, z = P.tables[t]
        tid = si * 20 + t
        spot_name = f"Unlock{tid}"
        holder = groups.get(t - 1)
        at = f"Open{si * 20 + t - 1}/" if holder is not None else ""
        spot = unlock_spot(spot_name, tid, x, z, lv["tables"][t - 1], f"Open{tid}", at=at)
        (holder["children"] if holder is not None else objects).append(spot)
    objects.append({"name": "Paths", "children": paths})

    # ------------------------------------------------------------ waiter bots
    serve = {t: serving_point(objects, f"Table{si * 20 + t}", P.nav) for t in range(20)}
    points = [P.bot_points(i) for i in range(4)]

    def bot(i):
        name, pts = f"Bot{i}", f"BotPoints/Bot{i}"
        # Entry t + 1 is the serving point of the table numbered t: this bot's five, none for the others.
        moves = [f"{pts}/Hold"] + [None] * (si * 20 + 20)
        for t in range(i * 5, i * 5 + 5):
            moves[si * 20 + t + 1] = f"{pts}/Table{si * 20 + t}"
        hx, hz = points[i]["Hold"]
        return {"name": name, "position": [hx, 0, hz], "components": [
            dict({"type": "BoxCollider"}, **BOT_BOX),
            {"type": "Animator"},
            {"type": "AnimationController", "anim": name},
            {"type": "NavMeshAgent", "speed": lv["botSpeed"][0], "stoppingDistance": 0.01},
            {"type": "CharacterStackManager", "RealPlayer": False,
             "StackPlaces": [f"{name}/Back/Slot{k}" for k in range(BOT_SLOTS)], "stackMeals": [None] * BOT_SLOTS},
            {"type": "PlayerUpgradeController", "playerAI": True},
            {"type": "PlayerAIMove", "RealAI": f"{name}/Body", "botIndex": i},
            {"type": "PlayerAITakeOrder", "MovePathMiddle": f"{pts}/Middle", "MoveToHotDogPath": f"{pts}/Counter", "moveSpeed": 3},
            {"type": "PlayerAISendTable", "MovePaths": moves, "moveSpeed": 3}],
            "children": [
                {"name": "Body", "active": False, "components": [{"type": "Model", "mesh": "bot"}]},
                {"name": "Back", "children": [{"name": f"Slot{k}", "position": [0, 1.05 + 0.22 * k, -0.42]} for k in range(BOT_SLOTS)]}]}

    objects += [bot(i) for i in range(4)]
    objects.append({"name": "BotPoints", "children": [{"name": f"Bot{i}", "children": [
        {"name": k, "position": [points[i][k][0], 0, points[i][k][1]]} for k in ("Hold", "Middle", "Counter")] + [
        {"name": f"Table{si * 20 + t}", "position": [serve[t][0], 0, serve[t][1]]} for t in range(i * 5, i * 5 + 5)]}
        for i in range(4)]})

    # ------------------------------------------------------------ upgrade stations
    prices = {k: [] for k in ("PizzaLineCapacityIncreaseMoney", "HotDogTruckDecorationUpgradeMoney",
                              "HamburgerTruckDecorationUpgradeMoney", "PizzaTruckDecorationUpgradeMoney")}
    prices.update(lv["prices"])
    prices["characterCarryCapacityMoney"] = CARRY["characterCarryCapacityMoney"]
    prices["CollectChargeSpeedIncreaseMoney"] = COLLECT["CollectChargeSpeedIncreaseMoney"]
    R_PANEL, S_PANEL = (1040, 760), (1040, 600)
    # Rows 4 to 7 sell nothing: their labels stay, out of sight, and the six rows that do something fill the panel.
    shown = [k for k in range(10) if k not in (4, 5, 6, 7)]
    r_cards, _ = rows_of("RestaurantUpgradeCanvas", "RestaurantUpgrade", "UpgradeController2",
                         [RESTAURANT_ROWS[k] for k in shown], False, R_PANEL, 2, shown, says=True)
    hidden = {"name": "Unsold", "active": False, "children": [
        {"name": f"R{k}", "children": [{"name": "Buy", "children": [{"name": "Price", "components": [
            {"type": "UIRect", "size": [10, 10]}, {"type": "Text", "text": "", "fontSize": 20}]}]}]} for k in (4, 5, 6, 7)]}
    r_labels = [f"RestaurantUpgradeCanvas/Panel/{'Unsold/' if k in (4, 5, 6, 7) else ''}R{k}/Buy/Price" for k in range(10)]
    s_rows, s_labels = rows_of("StaffUpgradeCanvas", "StaffUpgrade", "UpgradeController", STAFF_ROWS, True, S_PANEL, 1, says=True)
    hint = hint_over_first_button(r_cards, R_PANEL)
    objects.append(pad("RestaurantUpgrade", P.restaurant_pad, [dict({"type": "UpgradeController2", "SceneIndex": si,
        "upgradeCanvas": "RestaurantUpgradeCanvas", "notEnoughMoneyText": "not-enough-money",
        "clickImage": "RestaurantUpgradeCanvas/Panel/Hint", "allUpgrades": r_labels}, **prices)], "UPGRADES", "#f0a020",
        PAD_VOLUME))
    objects.append(pad("StaffUpgrade", P.staff_pad, [dict({"type": "UpgradeController", "UpgradeCanvas": "StaffUpgradeCanvas",
        "notEnoughMoneyText": "not-enough-money", "allUpgrades": s_labels}, **lv["staff"])], "STAFF", "#4d8ff0",
        PAD_VOLUME))

    # ------------------------------------------------------------ the way on
    # Its spot comes with the last table: saved up for, it would skip the level's tables.
    gate = exit_gate(*P.exit_gate, lv["exitLabel"])
    gate["active"] = False
    objects.append(gate)
    last = f"Open{si * 20 + 19}"
    groups[19]["children"].append(unlock_spot("ExitUnlock", 40 + si, *P.exit_spot, lv["exit"], "Exit", lv["exitLabel"],
                                              at=last + "/"))

    # ------------------------------------------------------------ screens
    ui = json.loads(json.dumps(byname["UI"]))
    money = json.loads(json.dumps(byname["MoneyCanvas"]))
    money["children"].append({"name": "Pool", "children": [
        {"name": f"M{i}", "components": [{"type": "UIRect", "size": [54, 54]}, {"type": "Image", "sprite": "icon:coin"},
                                         {"type": "MoneyMove", "moneyStartPlace": "MoneyCanvas/Wallet/Icon"}]} for i in range(8)]})
    rcanvas = canvas("RestaurantUpgradeCanvas", R_PANEL, "UPGRADES", r_cards, "RestaurantUpgrade", "UpgradeController2", hint)
    rcanvas["children"][0]["children"].append(hidden)
    objects += [ui, money, rcanvas,
                canvas("StaffUpgradeCanvas", S_PANEL, "STAFF", s_rows, "StaffUpgrade", "UpgradeController"),
                with_vip_tip(vip_call(*lv["vipCall"]), lv["vipCall"][1]), loading_overlay()]
    objects += level_goal(si, tutorial)
    objects += away_card(si)
    objects.append(renovation_canvas())
    add_carry_hint(player)
    rewrite_all(objects, moved)
    arrows = add_tutorial(objects, player) if tutorial else None
    if arrows:
        (ax, az), _ = arrows[0]
        assert math.dist(P.start, (ax, az)) > TUTORIAL_REACH + 0.1, "the tutorial's first stage would pass before a move"
    phone_view(objects, player)
    check(lv, P, objects, points, serve)
    return objects, player, arrows

# ---------------------------------------------------------------- what the player is told

def with_vip_tip(vip, duration):
    """On its first showing the VIP button says what it does, for as long as the VIPs last."""
    # On a phone the HUD's row has no room beside the button: the tip hangs below the goal line, from the
    # screen's left margin; on a wide screen it stands to the button's right, over the street. A sibling of
    # the button, not its child, so the button's own rectangle stays its own.
    tip = screen_el("Tip", (0, 1), (600, 84), [
        {"type": "Image", "color": [0.1, 0.1, 0.15, 0.82], "sprite": "rounded"},
        {"type": "Text", "text": "", "fontSize": 34, "color": [1, 1, 1, 1]}], active=False,
        offset=(HUD_EDGE, -(HUD_ROW + 35)))
    tip["components"][0].update({"pivot": [0, 1], "landscapeLayout": True, "landscapeAnchor": [0, 1],
                                 "landscapePivot": [0, 0.5],
                                 "landscapeOffset": [VIP_SLOT_WIDE[0] + 190 + 20, VIP_SLOT_WIDE[1] - 95]})
    vip["children"].append(tip)
    joker = next(c for c in vip["components"] if c["type"] == "CallVIPJoker")
    joker.update({"firstTip": "VIPCanvas/Tip", "firstTipLine": "VIP guests pay more for {s} s",
                  "firstTipSeconds": 8})
    assert joker["ActivateTimer"] == duration
    return vip

def level_goal(si, tutorial):
    """The goal line under the wallet (what to buy next, and a bar of the tables opened) and the card shown
    when the exit is bought, which the scene change waits for."""
    spots = [("" if t == 1 else f"Open{si * 20 + t - 1}/") + f"Unlock{si * 20 + t}" for t in range(1, 20)]
    # Under the wallet, right-aligned with it, inside the HUD's row: clear of the VIP call's slot on the left.
    line = screen_el("Goal", (1, 1), (580, 88), [{"type": "Image", "color": [0.1, 0.1, 0.15, 0.62], "sprite": "rounded"}], [
        screen_el("Text", (0.5, 0.68), (580, 44), [{"type": "Text", "text": "", "fontSize": 32, "color": [1, 1, 1, 1]}]),
        screen_el("BarBack", (0.43, 0.24), (460, 16), [{"type": "Image", "color": [1, 1, 1, 0.18], "sprite": "rounded"}], [
            screen_el("Fill", (0.5, 0.5), (460, 16), [{"type": "Image", "color": "#ffd24a", "sprite": "rounded",
                                                     "fillMethod": "Horizontal", "fillAmount": 0}])]),
        screen_el("Count", (0.9, 0.24), (96, 34), [{"type": "Text", "text": "", "fontSize": 26, "color": "#ffd24a"}])],
        offset=(-HUD_EDGE, -(HUD_EDGE + WALLET[1] + 12)), active=False)
    line["components"][0]["pivot"] = [1, 1]
    card = screen_el("Card", (0.5, 0.56), (760, 520), [{"type": "Image", "color": [0.13, 0.14, 0.19, 0.96], "sprite": "rounded"}], [
        screen_el("Title", (0.5, 0.8), (700, 90), [{"type": "Text", "text": "Level complete!", "fontSize": 64, "color": "#ffd24a"}]),
        screen_el("Time", (0.5, 0.56), (640, 64), [{"type": "Text", "text": "", "fontSize": 46, "color": [1, 1, 1, 1]}]),
        screen_el("Tables", (0.5, 0.4), (640, 64), [{"type": "Text", "text": "", "fontSize": 46, "color": [1, 1, 1, 1]}]),
        screen_el("Earned", (0.5, 0.24), (640, 64), [{"type": "Text", "text": "", "fontSize": 46, "color": "#8ce99a"}])],
        active=False)
    goal = {"type": "LevelGoal", "spots": spots, "exitSpot": f"Open{si * 20 + 19}/ExitUnlock", "openFromStart": 1,
            "goalLine": "GoalCanvas/Goal", "goalText": "GoalCanvas/Goal/Text", "goalBar": "GoalCanvas/Goal/BarBack/Fill",
            "goalCount": "GoalCanvas/Goal/Count", "card": "GoalCanvas/Card", "cardTime": "GoalCanvas/Card/Time",
            "cardTables": "GoalCanvas/Card/Tables", "cardEarned": "GoalCanvas/Card/Earned", "cardSeconds": 3.5}
    if tutorial:
        goal["tutorial"] = "Player/Tutorial"
    return [{"name": "GoalCanvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 3}, goal],
             "children": [line, card]}]

# A tenth of what the court earns alone: an hour away pays a few minutes of play (content/README.md, Balance).
AWAY = {"awayShare": 0.1, "awayCapSeconds": 7200, "minAbsenceSeconds": 120, "rateWindowSeconds": 300,
        "heartbeatSeconds": 10}

def away_card(si):
    """The welcome-back card: what the court earned while the player was away, and the button that credits
    it. Over the court, which plays on beneath it; wide enough for the sentence in three lines on a phone."""
    card = screen_el("Card", (0.5, 0.55), (860, 560), [{"type": "Image", "color": [0.13, 0.14, 0.19, 0.96], "sprite": "rounded"}], [
        screen_el("Badge", (0.5, 0.84), (130, 130), [{"type": "Image", "color": "#ffcf3f", "sprite": "circle"}], [
            screen_el("Icon", (0.5, 0.5), (96, 96), [{"type": "Image", "sprite": "icon:money"}])]),
        screen_el("Text", (0.5, 0.5), (780, 230), [{"type": "Text", "text": "", "fontSize": 50, "color": [1, 1, 1, 1]}]),
        screen_el("Collect", (0.5, 0.15), (440, 120), [
            {"type": "Image", "color": "#2f9e55", "sprite": "rounded"},
            {"type": "Button", "onClick": [{"target": "AwayCanvas", "component": "AwayEarnings", "method": "Collect"}]}], [
            screen_el("Label", (0.5, 0.5), (420, 100), [{"type": "Text", "text": "COLLECT", "fontSize": 58, "color": [1, 1, 1, 1]}])])],
        active=False)
    away = dict({"type": "AwayEarnings", "card": "AwayCanvas/Card", "cardText": "AwayCanvas/Card/Text"}, **AWAY)
    return [{"name": "AwayCanvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 4}, away],
             "children": [card]}]

def renovation_canvas():
    """The card the last level's exit offers (start again from level 1, every payment worth more), and in
    every level the badge by the wallet with the court's income multiplier once it has been renovated."""
    def answer(name, label, color, x, method):
        return screen_el(name, (x, 0.15), (330, 120), [
            {"type": "Image", "color": color, "sprite": "rounded"},
            {"type": "Button", "onClick": [{"target": "RenovateCanvas", "component": "Renovation", "method": method}]}], [
            screen_el("Label", (0.5, 0.5), (310, 100), [{"type": "Text", "text": label, "fontSize": 48, "color": [1, 1, 1, 1]}])])
    card = screen_el("Card", (0.5, 0.56), (800, 600), [{"type": "Image", "color": [0.13, 0.14, 0.19, 0.97], "sprite": "rounded"}], [
        screen_el("Title", (0.5, 0.85), (740, 90), [{"type": "Text", "text": "Renovate the court?", "fontSize": 62, "color": "#ffd24a"}]),
        screen_el("Text", (0.5, 0.55), (700, 200), [{"type": "Text", "text": "", "fontSize": 42, "color": [1, 1, 1, 1]}]),
        answer("Renovate", "Renovate", "#2f9e44", 0.28, "Renovate"),
        answer("Decline", "Not now", "#5c6270", 0.72, "Decline")], active=False)
    # Left of the wallet, in the HUD's top row, as tall as the wallet's amount.
    badge = screen_el("Badge", (1, 1), (230, 70), [{"type": "Image", "color": [0.1, 0.1, 0.15, 0.7], "sprite": "rounded"}], [
        screen_el("Text", (0.5, 0.5), (214, 60), [{"type": "Text", "text": "", "fontSize": 36, "color": "#8ce99a"}])],
        offset=(-(HUD_EDGE + WALLET[0] + 14), -(HUD_EDGE + (WALLET[1] - 70) / 2)), active=False)
    badge["components"][0]["pivot"] = [1, 1]
    return {"name": "RenovateCanvas", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 4},
        {"type": "Renovation", "card": "RenovateCanvas/Card", "cardText": "RenovateCanvas/Card/Text",
         "badge": "RenovateCanvas/Badge", "badgeText": "RenovateCanvas/Badge/Text", "keepWallet": True}],
        "children": [badge, card]}

def add_carry_hint(player):
    """A line over the cook for a pick-up nothing shown in the court takes; the exit waits for the card."""
    player["components"].append({"type": "CarryHint", "notice": "carry-hint", "canvas": "MoneyCanvas"})
    for c in player["components"]:
        if c["type"] == "SceneLoad":
            c["waitFor"] = "GoalCanvas/Card"

# ---------------------------------------------------------------- where bots and customers keep off
# A table's footprint is its top and its chairs, from their models and the seats' places. The bots' walkable
# grid keeps clear of it while the table shows (a NavMeshObstacle: no collider, so the cook still walks into
# the table's volume to serve it, as before), which keeps them off seated customers too; and no customer's
# way crosses a footprint but its own table's, nor a counter, a truck or a wall.

def model_reach(mesh):
    """How far the model reaches from its origin across the floor, along x or z."""
    reach = 0.0
    for p in json.load(open(os.path.join(ROOT, "models", f"{mesh}.json")))["parts"]:
        if p["shape"] == "cylinder":
            reach = max(reach, max(abs(p["base"][0]), abs(p["base"][2])) + p["radius"])
        elif p["shape"] == "box":
            reach = max(reach, abs(p["center"][0]) + p["size"][0] / 2, abs(p["center"][2]) + p["size"][2] / 2)
    return reach

def mesh_of(o):
    return next((c["mesh"] for c in o.get("components", []) if c["type"] == "Model"), None)

def add_footprint(tab):
    top = model_reach(mesh_of(tab))
    x0, x1, z0, z1 = -top, top, -top, top
    for seat in tab.get("children", []):
        if any(c["type"] == "SeatData" for c in seat.get("components", [])):
            r, (sx, _, sz) = model_reach(mesh_of(seat)), seat["position"]
            x0, x1, z0, z1 = min(x0, sx - r), max(x1, sx + r), min(z0, sz - r), max(z1, sz + r)
    tab["components"].append({"type": "NavMeshObstacle", "center": [round((x0 + x1) / 2, 4), 0.5, round((z0 + z1) / 2, 4)],
                              "size": [round(x1 - x0, 4), 1, round(z1 - z0, 4)]})

def walk_tree(objs, fn, at=(0, 0)):
    for o in objs:
        x, z = at[0] + o.get("position", [0, 0, 0])[0], at[1] + o.get("position", [0, 0, 0])[2]
        fn(o, x, z)
        walk_tree(o.get("children", []), fn, (x, z))

def footprints(objects):
    """Every table's footprint in the world, open or not, named by its table."""
    out = []
    def take(o, x, z):
        for c in o.get("components", []):
            if c["type"] == "NavMeshObstacle":
                (cx, _, cz), (sx, _, sz) = c["center"], c["size"]
                out.append((o["name"], x + cx - sx / 2, x + cx + sx / 2, z + cz - sz / 2, z + cz + sz / 2))
    walk_tree(objects, take)
    return out

def serving_point(objects, name, nav):
    """Behind the table, the nearest point to its footprint the bots' grid lets them stand on."""
    ground = boxes(objects, lambda o, c, lay: o["name"] == "Ground")[0]
    walls = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
    walkable = nav_checker(nav, ground, walls + footprints(objects))
    _, x0, x1, z0, z1 = next(f for f in footprints(objects) if f[0] == name)
    x, z = (x0 + x1) / 2, z1
    while not walkable((x, z)):
        z = round(z + 0.05, 4)
        assert z < z1 + 1.0, f"{name}: no walkable point behind the table"
    return x, z

def customer_ways(objects):
    """Every straight walk a customer takes, with the table it may walk into: (path, from, to, own table)."""
    paths, seats, lines, trucks = {}, [], {}, []
    def take(o, x, z):
        comps = [c["type"] for c in o.get("components", [])]
        if "TableManager" in comps:
            for ch in o.get("children", []):
                for c in ch.get("components", []):
                    if c["type"] == "SeatData":
                        seats.append((c, (x + ch["position"][0], z + ch["position"][2]), o["name"]))
        trucks.extend(c for c in o.get("components", []) if c["type"] == "HotDogQueuManager")
        if o["name"] == "Paths":
            for p in o["children"]:
                paths[f"Paths/{p['name']}"] = [(w["position"][0], w["position"][2]) for w in p["children"]]
        lines[o["name"]] = [(x + w.get("position", [0, 0, 0])[0], z + w.get("position", [0, 0, 0])[2]) for w in o.get("children", [])]
    walk_tree(objects, take)
    ways = []
    def legs(who, points, own):
        ways.extend((who, a, b, own) for a, b in zip(points, points[1:]))
    for seat, at, own in seats:
        legs(seat["enterPath"], paths[seat["enterPath"]] + [at], own)
        legs(seat["exitPath"], [at] + paths[seat["exitPath"]], own)
    for q in trucks:
        # In to the line's tail and up it place by place; out from its head.
        line = lines[q["queuPlaceHolder"]]
        legs(q["enterPath"], paths[q["enterPath"]] + line[::-1], None)
        legs(q["exitPath"], [line[0]] + paths[q["exitPath"]], None)
    return ways

def customer_crossings(objects):
    blocks = footprints(objects) + boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
    bad = []
    for who, a, b, own in customer_ways(objects):
        n = max(1, int(math.dist(a, b) / 0.02))
        for name, x0, x1, z0, z1 in blocks:
            if name == own:
                continue
            if any(x0 < a[0] + (b[0] - a[0]) * k / n < x1 and z0 < a[1] + (b[1] - a[1]) * k / n < z1 for k in range(n + 1)):
                bad.append((who, name))
    return bad

# ---------------------------------------------------------------- the phone's view: camera and HUD
# In reference pixels (1080 on the screen's shorter side), inside the screen's safe area. One row along the
# top holds the HUD: the gear (drawn by the front-end, at most about 165 across from the corner), the VIP
# call in a slot of its own beside it, the wallet in the right corner; the camera frames the court below
# that row, and the joystick's area at the foot stays clear of all of it.
HUD_EDGE = 24
VIP_SLOT = (190, 20)         # its top-left corner, from the screen's
VIP_SLOT_WIDE = (24, -200)   # under the gear
WALLET = (340, 110)
HUD_ROW = 240                # the row's depth, kept out of the framed court
HUD_ROW_WIDE = 40            # on a wide screen the corners stand beside the court, over the street
# What is in play, whatever the floor plan: every shown table, spot, station, truck, stock and pad.
FRAMED = ["TableManager", "TableUnlock", "HotDogCreator", "HotDogQueuManager", "SupplyBoxContainer",
          "UpgradeController2", "UpgradeController"]
# Seen from the levels' steep camera a notice rises less than its own height in its two seconds: the next
# waits until it is gone (at most this long).
NOTICE_GAP = 2.5

def _rect(o):
    return next(c for c in o["components"] if c["type"] == "UIRect")

def phone_view(objects, player):
    byname = {o["name"]: o for o in objects}
    for c in player["components"]:
        if c["type"] == "CameraFollow":
            c.update({"frameCourt": True, "frameTypes": FRAMED, "frameAlso": ["Sign"], "frameMargin": 1.0,
                      "frameHeight": 3.2, "frameEase": 3.0, "frameInsets": [0, 0, 0, HUD_ROW],
                      "frameInsetsLandscape": [0, 0, 0, HUD_ROW_WIDE],
                      "frameAvoid": ["RestaurantUpgradeCanvas/Panel", "StaffUpgradeCanvas/Panel"]})
        if c["type"] == "PlayerUpgradeController":
            c["noticeGap"] = NOTICE_GAP
    for child in player.get("children", []):
        if child["name"] == "NoticeCanvas":
            for c in child["components"]:
                if c["type"] == "LookAtCamera":
                    c["faceView"] = True
    for c in byname["SceneRegistry"]["components"]:
        if c["type"] == "PlayerMoneyData":
            c["compactText"] = True
    # The wallet: the icon at its left, the amount right of it with room for five digits or a short form.
    wallet = next(ch for ch in byname["MoneyCanvas"]["children"] if ch["name"] == "Wallet")
    _rect(wallet).update({"anchor": [1, 1], "pivot": [1, 1], "offset": [-HUD_EDGE, -HUD_EDGE], "size": list(WALLET)})
    for ch in wallet["children"]:
        if ch["name"] == "Icon":
            _rect(ch).update({"anchor": [0, 0.5], "pivot": [0, 0.5], "offset": [18, 0], "size": [80, 80]})
        if ch["name"] == "Amount":
            _rect(ch).update({"anchor": [1, 0.5], "pivot": [1, 0.5], "offset": [-18, 0], "size": [WALLET[0] - 136, 90]})
    vip = next(ch for ch in byname["VIPCanvas"]["children"] if ch["name"] == "Button")
    # Placed by its middle (taps aim at a button's position): the slot's corner plus half the button.
    half = _rect(vip)["size"][0] / 2
    _rect(vip).update({"anchor": [0, 1], "offset": [VIP_SLOT[0] + half, -VIP_SLOT[1] - half],
                       # On a wide screen under the gear, over the street beside the court.
                       "landscapeLayout": True, "landscapeAnchor": [0, 1], "landscapePivot": [0.5, 0.5],
                       "landscapeOffset": [VIP_SLOT_WIDE[0] + half, VIP_SLOT_WIDE[1] - half]})
    # On a wide screen the shops stand at the right, beside the cook rather than over them.
    for name in ("RestaurantUpgradeCanvas", "StaffUpgradeCanvas"):
        panel = next(ch for ch in byname[name]["children"] if ch["name"] == "Panel")
        _rect(panel).update({"landscapeLayout": True, "landscapeAnchor": [1, 0], "landscapePivot": [1, 0],
                             "landscapeOffset": [-16, 16]})

# ---------------------------------------------------------------- the tutorial (level 1)

STARTING_BILLS = 8
TUTORIAL_REACH = 1.5     # a stage passes once the cook is this near its arrow, on the floor

def add_tutorial(objects, player):
    t0, t1 = table_at(0), table_at(1)
    pile0 = (PILE_X[0], t0[1] - 0.4)
    hot_pad = (COLUMNS[0], PAD_Z)
    # Heights over the floor: just above what each points at (a table's bubbles, the spot's price), as the
    # camera looks down steeply and a high arrow drifts up the screen onto the row behind.
    arrows = [(hot_pad, 1.5), (t0, 2.6), (pile0, 1.6), (t1, 3.4), (hot_pad, 1.5), (t1, 2.6), (RESTAURANT_PAD, 1.6)]
    tutorial(objects, player, arrows, pile_of_table(0), pile0, STARTING_BILLS)
    return arrows


# ---------------------------------------------------------------- checks

def check(lv, P, objects, points, serve):
    obstacles = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
    ground = boxes(objects, lambda o, c, lay: o["name"] == "Ground")[0]
    volumes = {b[0]: b for b in boxes(objects, lambda o, c, lay: c.get("isTrigger"))}
    # With every table open: the bots' points stay walkable however far the court has grown.
    walkable = nav_checker(P.nav, ground, obstacles + footprints(objects))
    for i in range(4):
        kind = KINDS[i][1]
        pts = points[i]
        for p in [pts["Hold"], pts["Middle"], pts["Counter"]] + [serve[t] for t in range(i * 5, i * 5 + 5)]:
            assert walkable(p), f"{lv['name']}: bot {i}: point {p} is not on walkable ground"
        for p in (pts["Hold"], pts["Middle"]):
            hit = [v for v, b in volumes.items() if overlaps(p, BOT_HALF, b)]
            assert not hit, f"{lv['name']}: bot {i}: {p} is inside {hit}"
        assert overlaps(pts["Counter"], BOT_HALF, volumes[kind]), f"bot {i}: its counter point is off the pad"
    for t in range(20):
        assert overlaps(serve[t], BOT_HALF, volumes[f"Table{lv['SceneIndex'] * 20 + t}"])
    # The player's volumes apart: standing in one must not act on another.
    keys = sorted(n for n in volumes if n != "Exit" and not n.startswith("Unlock") and n != "ExitUnlock")
    bad = pairwise_clear(volumes, keys)
    assert not bad, f"{lv['name']}: volumes overlap: {bad}"
    # The cook starts on open floor, a step from the hot-dog pad and facing it.
    start_in = [v for v, b in volumes.items() if overlaps(P.start, HALF, b)]
    assert walkable(P.start) and not start_in, f"{lv['name']}: the cook starts inside {start_in}"
    pad = P.pad_of("HotDogStation")
    assert math.dist(P.start, pad) < 1.8, f"{lv['name']}: the cook starts {math.dist(P.start, pad):.2f} from the hot-dog pad"
    yaw = math.radians(P.start_yaw)
    facing = (math.sin(yaw), math.cos(yaw))
    to_pad = ((pad[0] - P.start[0]) / math.dist(P.start, pad), (pad[1] - P.start[1]) / math.dist(P.start, pad))
    assert facing[0] * to_pad[0] + facing[1] * to_pad[1] > 0.99, f"{lv['name']}: the cook does not face the hot-dog pad"
    # Customers keep to their paths: no leg of one runs through another table, a counter, a truck or a wall.
    crossed = customer_crossings(objects)
    assert not crossed, f"{lv['name']}: customers' ways cross tables or counters: {crossed}"

def pairwise_clear(volumes, keys):
    bad = []
    for i, a in enumerate(keys):
        for b in keys[i + 1:]:
            A, B = volumes[a], volumes[b]
            if A[1] < B[2] and B[1] < A[2] and A[3] < B[4] and B[3] < A[4]:
                bad.append((a, b))
    return bad

# ---------------------------------------------------------------- the scripted first shift of level 1
# A new player as the tutorial leads them: cook, serve table 0, take the starting money, buy table 1, fill
# both hands, serve it, and on to the restaurant station, where the free capacity level and a collecting-speed
# level are bought; then a hire at the staff station, and the exit. The development key C (1000 a press)
# stands in for the money the rest of a level would earn. Each walk is a direction held for a time, played
# as the game plays it (a step a frame, no step while the ray one unit ahead meets an obstacle), and each
# stop is checked against the volume or the arrow it must reach.

HALF = 0.4
REACH = 1.5

def pay_seconds(price):
    # Steps of 10, 25 or 100 by the price, each 7 to 8 frames at 60 a second.
    step = 100 if price > 900 else 10 if price <= 400 else 25
    return math.ceil(price / step) * 0.135 + 0.3


def first_shift(objects, player, arrows):
    speed = next(c["moveSpeed"] for c in player["components"] if c["type"] == "CharacterMover")
    obstacles = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
    volumes = {b[0]: b for b in boxes(objects, lambda o, c, lay: c.get("isTrigger"))}
    events, state = [], {"pos": START, "t": 0.5}
    marks = {}

    def go(target, stay=0.0, arrow=None, volume=None):
        joy, took, pos = kit_walk(state["pos"], target, speed, obstacles)
        events.append({"t": round(state["t"], 3), "joy": list(joy)})
        state["t"] += took
        state["pos"] = pos
        events.append({"t": round(state["t"], 3), "joy": [0, 0]})
        if arrow is not None:
            (ax, az), _ = arrows[arrow]
            d = math.hypot(pos[0] - ax, pos[1] - az)
            assert d < (2.0 if arrow == 4 else REACH) - 0.2, f"the walk for arrow {arrow} ends {d:.2f} from it"
        if volume is not None:
            assert overlaps(pos, HALF - 0.1, volumes[volume]), f"the walk to {volume} ends at {pos}, outside it"
        state["t"] += stay

    def at(dt, **what):
        events.append(dict({"t": round(state["t"] + dt, 3)}, **what))

    def onto_pad(name, pad_at):
        # Into the pad's middle, as a player would: its canvas must stay open there.
        came_in, _ = entry_along(state["pos"], pad_at, volumes[name], HALF)
        go(pad_at, 0.4, volume=name)
        assert math.dist(state["pos"], came_in) < 1.0, f"{name}'s canvas would close under the player"

    hot = (COLUMNS[0], PAD_Z)
    t0, t1 = table_at(0), table_at(1)
    slant = (hot[0] + 1.2, hot[1] - 1.2)     # walking straight at a counter stops a step short of its pad
    go(slant)
    go(hot, 13.0, arrow=0, volume="HotDogStation")
    marks["cooked"] = state["t"]
    go((t0[0], t0[1] + 0.9), 9.0, arrow=1, volume="Table0")
    go((PILE_X[0], t0[1] - 0.4), 6.0, arrow=2, volume="PileL0")
    go(t1, 2.5, arrow=3, volume="Unlock1")
    marks["table1"] = state["t"]
    go(slant)
    go(hot, 3.0, arrow=4, volume="HotDogStation")
    go((t1[0], t1[1] + 0.9), 15.0, arrow=5, volume="Table1")
    go((PILE_X[0], t1[1] - 0.4), 2.0, volume="PileL1")   # table 1's bills, and clear of the next spot
    onto_pad("RestaurantUpgrade", RESTAURANT_PAD)
    (ax, az), _ = arrows[6]
    assert math.hypot(state["pos"][0] - ax, state["pos"][1] - az) < REACH - 0.2, "the restaurant pad is the last arrow"
    at(0.0, press="RestaurantUpgradeCanvas/Panel/R0/Buy")
    at(0.3, key="C")
    at(0.6, press="RestaurantUpgradeCanvas/Panel/R1/Buy")
    state["t"] += 1.0
    go((STAFF_PAD[0], -10.4))   # straight down onto it: walked in at a slant, its middle is more than 1 in
    onto_pad("StaffUpgrade", STAFF_PAD)
    at(0.0, press="StaffUpgradeCanvas/Panel/R0/Buy")
    marks["hired"] = state["t"]
    # Enough for every table left and the exit, beside what the shift has earned.
    lv = LEVELS[0]
    for k in range(math.ceil((sum(lv["tables"][1:]) + lv["exit"]) / 1000) + 1):
        at(0.3 + 0.05 * k, key="C")
    state["t"] += 3.5
    # Round the court: each spot shows once the table before it is bought, the exit's once the last is.
    for t in range(2, 20):
        go(table_at(t), pay_seconds(lv["tables"][t - 1]), volume=f"Unlock{t}")
        marks[f"table{t}"] = state["t"]
    go((EXIT_SPOT[0] + 3.0, EXIT_SPOT[1] + 0.6))
    go(EXIT_SPOT, pay_seconds(lv["exit"]), volume="ExitUnlock")
    marks["exit"] = state["t"]
    go(EXIT_GATE, 1.0)
    _, x0, x1, z0, z1 = volumes["Exit"]
    assert x0 < state["pos"][0] < x1 and z0 < state["pos"][1] < z1, "the walk ends short of the exit"
    events.sort(key=lambda e: e["t"])
    with open(os.path.join(FIXTURES, "level-1-play.jsonl"), "w") as f:
        for e in events:
            f.write(json.dumps(e) + "\n")
    return state["t"], marks

# ---------------------------------------------------------------- write

if __name__ == "__main__":
    for lv in LEVELS:
        objects, player, arrows = build(lv)
        save(f"scenes/{lv['name']}.json", {"objects": objects})
        if arrows:
            end, marks = first_shift(objects, player, arrows)
            print(f"the first shift of {lv['name']} ends at {end:.1f} s; " + ", ".join(f"{k} {v:.1f}" for k, v in marks.items()))
