"""Pieces the court scenes share: labels, stations, piles, paths, and the walk the scripted shifts play."""
import math

def world_label(name, pos, text, color, size=(252, 56), font=34):
    return {"name": name, "position": pos, "scale": 0.01, "rotation": [-62, 180, 0],
            "components": [{"type": "Canvas", "renderMode": "WorldSpace"}],
            "children": [{"name": "Face", "rotation": [0, 180, 0],
                          "components": [{"type": "UIRect", "size": list(size)}, {"type": "Image", "color": color, "sprite": "rounded"}],
                          "children": [{"name": "Text", "components": [{"type": "UIRect", "size": list(size)},
                                                                       {"type": "Text", "text": text, "fontSize": font, "color": [1, 1, 1, 1]}]}]}]}

PAD_DEPTH = 0.85        # a station's pad in front of its counter

def station(name, x, z, mesh, meal, tmpl, label, color):
    places = [f"{name}/Places/P{i}" for i in range(3)]
    return {"name": name, "position": [x, 0, z], "components": [
        # A pad in front of the counter, shallow enough that a cook walking up to the counter is still
        # within a step of where they came in.
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, -PAD_DEPTH], "size": [1.9, 2, 0.6]},
        {"type": "Model", "mesh": mesh},
        {"type": "HotDogCreator", "hotDogCreatePos": f"{name}/Spawn", "HotDogPlaces": places,
         "HotDogPlaceInfo": [0, 0, 0], "waitingMeals": [None, None, None], "HotDog": tmpl, "_mealType": meal,
         "collectSpeedMultiply": 1}],
        "children": [
            {"name": "Counter", "layer": 8, "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1.9, 1, 1.1]}]},
            {"name": "Pad", "position": [0, 0, -PAD_DEPTH], "scale": [1.9, 1, 0.6], "components": [{"type": "Model", "mesh": "pad", "color": color, "shadow": False}]},
            {"name": "Spawn", "position": [0.8, 1.3, 0.3]},
            {"name": "Places", "children": [{"name": f"P{i}", "position": [-0.6 + 0.6 * i, 1.0, -0.2]} for i in range(3)]},
            world_label("Label", [0, 2.7, 0], label, color)]}

PILE_CENTER = (0.23, 0.24)  # the pile's volume, off its origin

def pile(name, x, z, active=True):
    return {"name": name, "active": active, "position": [x, 0, z], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [PILE_CENTER[0], 1, PILE_CENTER[1]], "size": [1.6, 2, 1.6]},
        {"type": "Model", "mesh": "pile", "offset": [PILE_CENTER[0], 0, PILE_CENTER[1]], "shadow": False, "color": "#7fd68a"},
        {"type": "MoneyCollectPlaces", "width": 3, "length": 2, "height": 8, "model": "money-slot"}]}

def path(name, points):
    return {"name": name, "children": [{"name": f"W{i}", "position": p} for i, p in enumerate(points)]}

def boxes(objs, want, at=(0, 0), layer=0):
    # The xz rectangles of the colliders `want` picks, in the world; obstacles are never turned but by half turns.
    out = []
    for o in objs:
        x, z = at[0] + o.get("position", [0, 0, 0])[0], at[1] + o.get("position", [0, 0, 0])[2]
        lay = o.get("layer", layer)
        for c in o.get("components", []):
            if c["type"] == "BoxCollider" and want(o, c, lay):
                cx, cz = c.get("center", [0, 0, 0])[0], c.get("center", [0, 0, 0])[2]
                sx, sz = c["size"][0], c["size"][2]
                out.append((o["name"], x + cx - sx / 2, x + cx + sx / 2, z + cz - sz / 2, z + cz + sz / 2))
        out += boxes(o.get("children", []), want, (x, z), lay)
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
