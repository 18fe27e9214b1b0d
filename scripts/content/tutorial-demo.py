#!/usr/bin/env python3
"""Writes content/scenes/tutorial-demo.json and the scripted first minutes that play it
(tests/game/fixtures/tutorial-play.jsonl): court-demo's court with the tutorial's seven arrows and the pointer
that turns around the cook, the starting money, the VIP call button, the loading overlay and the exit into the
next scene of the build. Run court-demo.py first; this starts from its scene."""
import json, os

from courtkit import (HOTDOG, PAD_DEPTH, PILE_CENTER, START, boxes, exit_gate, loading_overlay, tutorial, vip_call,
    world_label)
from courtkit import walk as kit_walk

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "content")
SHIFT = os.path.join(HERE, "..", "..", "tests", "game", "fixtures", "tutorial-play.jsonl")

court = json.load(open(os.path.join(ROOT, "scenes", "court-demo.json")))
objects = court["objects"]
byname = {o["name"]: o for o in objects}

def pos_of(name):
    p = byname[name]["position"]
    return (p[0], p[2])

TABLE1, TABLE2 = pos_of("Table1"), pos_of("Table2")
PILE1 = pos_of("Table1Pile")
PILE1_AT = (PILE1[0] + PILE_CENTER[0], PILE1[1] + PILE_CENTER[1])
PAD = (HOTDOG[0], HOTDOG[1] - PAD_DEPTH)
EXIT = (6.3, -7.3)
BEFORE_EXIT = (EXIT[0], EXIT[1] + 2.0)
STARTING_BILLS = 8          # 160: enough for the unlock spot of stage 3
VIP_WAIT, VIP_FOR = 12, 10

# ---------------------------------------------------------------- the tutorial
# Cook, serve, take the starting money, open the second table, fill both hands, serve the new table, and on
# to the next level.
ARROWS = [  # (where, height over the floor): over the customers' bubbles and the unlock spot's price
    (PAD, 1.5), ((TABLE1[0], TABLE1[1]), 3.0), (PILE1_AT, 1.9), ((TABLE2[0], TABLE2[1]), 4.4),
    (PAD, 1.5), ((TABLE2[0], TABLE2[1]), 3.0), (BEFORE_EXIT, 1.2)]

player = byname["Player"]
player["components"].append({"type": "SceneLoad"})
tutorial(objects, player, ARROWS, "Table1Pile", PILE1_AT, STARTING_BILLS)
objects.append(exit_gate(*EXIT))
objects += [vip_call(VIP_WAIT, VIP_FOR), loading_overlay()]
with open(os.path.join(ROOT, "scenes", "tutorial-demo.json"), "w") as f:
    json.dump({"objects": objects}, f, indent=1)
    f.write("\n")

# ---------------------------------------------------------------- the scripted first minutes
# Each stage's walk ends within reach of its arrow; the waits give the customers time to come, order, eat and
# pay. The VIP call is pressed once it shows.

SPEED = next(c["moveSpeed"] for c in player["components"] if c["type"] == "CharacterMover")
OBSTACLES = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
walk = lambda start, target: kit_walk(start, target, SPEED, OBSTACLES)
STOPS = [  # (where to walk to, the arrow to end within reach of, how long to stay)
    ((HOTDOG[0] + 1.2, HOTDOG[1] - PAD_DEPTH - 1.2), None, 0),
    (PAD, 0, 7.5),
    ((TABLE1[0], TABLE1[1] + 0.9), 1, 3.0),
    (PILE1_AT, 2, 8.0),
    (TABLE2, 3, 3.0),
    ((HOTDOG[0] + 1.2, HOTDOG[1] - PAD_DEPTH - 1.2), None, 0),
    (PAD, 4, 9.0),
    ((TABLE2[0], TABLE2[1] + 0.9), 5, 6.0),
    (BEFORE_EXIT, 6, 0),
    (EXIT, None, 1.0),
]
REACH = [1.5, 1.5, 1.5, 1.5, 2.0, 1.5, 1.5]

events, pos, t = [], (START[0], START[2]), 0.5
for target, arrow, stay in STOPS:
    joy, took, pos = walk(pos, target)
    events.append({"t": round(t, 3), "joy": list(joy)})
    t += took
    if arrow is not None:
        (ax, az), _ = ARROWS[arrow]
        d = ((pos[0] - ax) ** 2 + (pos[1] - az) ** 2) ** 0.5
        assert d < REACH[arrow] - 0.2, f"the walk for arrow {arrow} ends {d:.2f} from it"
    if stay:
        events.append({"t": round(t, 3), "joy": [0, 0]})
        t += stay
events.append({"t": round(t, 3), "joy": [0, 0]})
events.append({"t": VIP_WAIT + 1.0, "press": "VIPCanvas/Button"})
events.sort(key=lambda e: e["t"])
with open(SHIFT, "w") as f:
    for e in events:
        f.write(json.dumps(e) + "\n")
print(f"the walk ends at {t:.1f} s")
