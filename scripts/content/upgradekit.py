"""The upgrade stations' pads and canvases, and the checks of the points waiter bots walk to, shared by
staff-demo and the levels."""
import math

from courtkit import world_label

PAD_SIZE = 1.8

# ---------------------------------------------------------------- upgrade stations on the floor

# The station's canvas closes once the player is more than 1 from where they came in: a volume this size
# lets a player walk from its edge to its middle with the canvas open, and the mat around it shows where.
PAD_VOLUME = 1.1

def pad(name, at, comps, label, color, volume=PAD_SIZE):
    return {"name": name, "position": [at[0], 0, at[1]], "components": [
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1, 0], "size": [volume, 2, volume]}] + comps,
        "children": [{"name": "Mat", "components": [{"type": "Model", "mesh": "upgrade-spot", "color": color, "shadow": False}]},
                     # Behind the pad and low, so the player standing on it is not hidden under its name.
                     world_label("Label", [0, 1.0, PAD_SIZE / 2 + 0.3], label, color, (230, 64), 40)]}

# ---------------------------------------------------------------- the two canvases
# Portrait phone first: a panel over the lower half, low enough that the player standing on the pad stays in
# view above it (the follow camera keeps them just above the middle), rows as cards with
# an icon, a name, the level bought and the price on the button that buys it. Fonts of 28 and up at the
# reference size.

PANEL_BG = [0.13, 0.14, 0.19, 0.96]
CARD_BG = [0.23, 0.25, 0.32, 1]
BUY = "#37b24d"
GOLD = "#ffd24a"

def el(name, anchor, size, comps=(), children=(), **extra):
    o = {"name": name, "components": [dict({"type": "UIRect", "anchored": True, "anchor": list(anchor), "size": list(size)},
                                           **extra.pop("rect", {}))] + list(comps)}
    if children:
        o["children"] = list(children)
    o.update(extra)
    return o

def text(s, font, color=(1, 1, 1, 1), align=None):
    t = {"type": "Text", "text": s, "fontSize": font, "color": list(color) if not isinstance(color, str) else color}
    if align:
        t["alignment"] = align
    return t

def card(name, anchor, size, icon, title, level, buy_calls, fonts):
    w, h = size
    name_font, level_font, price_font, button_w = fonts
    icon_x = 64 / w
    text_left = 124
    text_w = w - text_left - button_w - 22
    text_anchor = (text_left + text_w / 2) / w
    return el(name, anchor, size, [{"type": "Image", "color": CARD_BG, "sprite": "rounded"}], [
        el("IconBack", (icon_x, 0.5), (96, 96), [{"type": "Image", "color": [1, 1, 1, 0.14], "sprite": "circle"}],
           [el("Icon", (0.5, 0.5), (76, 76), [{"type": "Image", "sprite": f"icon:{icon}"}])]),
        el("Name", (text_anchor, 0.68), (text_w, 52), [text(title, name_font, align="Left")]),
        el("Level", (text_anchor, 0.3), (text_w, 44), [text("Lv 1", level_font, GOLD, "Left"), level]),
        # The price label lives on the button, so the station greys the whole button with the row.
        el("Buy", ((w - 15 - button_w / 2) / w, 0.5), (button_w, h - 44),
           [{"type": "Image", "color": BUY, "sprite": "rounded"}, {"type": "Button", "onClick": buy_calls}],
           [el("Price", (0.5, 0.5), (button_w - 10, h - 54), [text("", price_font)])])])

def canvas(name, panel_size, title, rows, close_target, close_component, hint=None):
    w, h = panel_size
    header = 120
    kids = [el("Title", (230 / w, 1 - header / 2 / h), (400, 90), [text(title, 60, align="Left")]),
            el("Close", (1 - 65 / w, 1 - 62 / h), (92, 92),
               [{"type": "Image", "color": [0.86, 0.24, 0.2, 1], "sprite": "circle"},
                {"type": "Button", "onClick": [{"target": close_target, "component": close_component, "method": "CloseCanvas"}]}],
               [el("X", (0.5, 0.5), (80, 80), [text("X", 52)])])]
    if hint:
        kids.append(hint)
    kids += rows
    return {"name": name, "active": False, "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "sortOrder": 2}],
            "children": [el("Panel", (0.5, 0), (w, h), [{"type": "Image", "color": PANEL_BG, "sprite": "rounded"}], kids,
                            rect={"pivot": [0.5, 0], "offset": [0, 16]})]}

def notice(target, component, method, args=None):
    call = {"target": target, "component": component, "method": method, "onlyIfDone": True}
    if args is not None:
        call["args"] = args
    return call

# Each row's name is the wording of the notice its purchase shows, so the player reads the same words twice.
RESTAURANT_ROWS = [  # (row name, icon, method, notice call or None)
    ("Capacity", "supplybox", "CharacterCarryCapacityIncrease", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnPlayer", [0])),
    ("Charge Speed", "bolt", "CollectChargeSpeedIncrease", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnPlayer", [1])),
    ("Hot Dog Line", "person", "HotDogLineCapacityIncrease", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnLine")),
    ("VIP Tip", "crown", "VIPupgradeButton", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnPlayer", [4])),
    ("Pizza Line", "pizza", "PizzaLineCapacityIncrease", None),
    ("Hot Dog Truck", "hotdog", "HotDogTruckDecorationUpgrade", None),
    ("Burger Truck", "burger", "HamburgerTruckDecorationUpgrade", None),
    ("Pizza Truck", "star", "PizzaTruckDecorationUpgrade", None),
    ("Customer Eat Speed", "clock", "CustomerEatSpeedIncrease", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnPlayer", [2])),
    ("Customer Move Speed", "up", "CustomerMoveSpeedIncrease", notice("Player", "PlayerUpgradeController", "InstantiatePrefabsOnPlayer", [3])),
]
STAFF_ROWS = [
    ("Hire Staff", "bot", "EnableHotDogAI", None),
    ("Staff Capacity", "supplybox", "IncreaseMaxCapacity", notice("Player", "CameraFollow", "LookAtStuff", [5])),
    ("Staff Speed", "bolt", "IncreaseMoveSpeed", notice("Player", "CameraFollow", "LookAtStuff", [6])),
]


def rows_of(canvas_name, station_name, component, rows, staff, panel, cols, numbers=None, says=False):
    """The cards of `rows` in `cols` columns; `numbers` gives each card's row of the station when only some
    rows get one. `says`: the buttons show what the wallet can pay and the level lines what a row waits for."""
    numbers = numbers or list(range(len(rows)))
    w, h = panel
    header = 120
    per_col = math.ceil(len(rows) / cols)
    card_w = (w - 30 - 10 * (cols - 1)) / cols
    pitch = (h - header - 20) / per_col
    card_h = pitch - 10
    fonts = (28, 28, 36, 136) if cols == 2 else (38, 32, 42, 230)
    out = []
    for i, (k, (title, icon, method, extra)) in enumerate(zip(numbers, rows)):
        c, r = divmod(i, per_col)
        x = 15 + card_w / 2 + c * (card_w + 10)
        y = h - header - pitch / 2 - r * pitch
        base = f"{canvas_name}/Panel/R{k}"
        calls = [{"target": station_name, "component": component, "method": method}] + ([extra] if extra else [])
        level = {"type": "UpgradeLevelText", "label": f"{base}/Level", "staff": staff, "row": k}
        if says and staff:
            level.update(row_waits(k))
        out.append(card(f"R{k}", (x / w, y / h), (card_w, card_h), icon, title, level, calls, fonts))
        if says:
            buy = next(c for c in out[-1]["children"] if c["name"] == "Buy")
            buy["components"].append(row_look(f"{base}/Buy/Price"))
    return out, [f"{canvas_name}/Panel/R{k}/Buy/Price" for k in numbers]

# ---------------------------------------------------------------- what a row says

def row_look(price_path):
    # Dimmed while the wallet is short of the price, grey while blocked, dark with gold letters once done.
    return {"type": "ShopRowLook", "price": price_path}

def row_waits(k):
    # The hire row names the table it waits for; the bots' own rows say there is no bot to raise yet.
    return {"lockedLine": "Open table "} if k == 0 else {"noBotLine": "No waiter yet"}

# The hint points down at the first row's button, from the header above it, until the free first level is
# taken.
def hint_over_first_button(rows, panel, button_w=136):
    (ax, ay), (cw, ch) = rows[0]["components"][0]["anchor"], rows[0]["components"][0]["size"]
    x = ax * panel[0] - cw / 2 + cw - 15 - button_w / 2
    y = ay * panel[1] + ch / 2 + 44
    return el("Hint", (x / panel[0], y / panel[1]), (64, 78), [{"type": "Image", "color": GOLD, "sprite": "arrow"}],
              rotation=[0, 0, 180])

# ---------------------------------------------------------------- checks of the bots' points
# The grid as NavSurface bakes it: floor under the cell, no obstacle within the agent's radius (in whole cells,
# as the bake counts them).

def nav_checker(nav, ground, obstacles):
    cell, r = nav["cellSize"], math.ceil(nav["agentRadius"] / nav["cellSize"] - 1e-9)

    def blocked_cell(cx, cz):
        x, z = nav["min"][0] + (cx + 0.5) * cell, nav["min"][1] + (cz + 0.5) * cell
        _, gx0, gx1, gz0, gz1 = ground
        if not (gx0 <= x <= gx1 and gz0 <= z <= gz1):
            return True
        return any(x0 - 1e-4 <= x <= x1 + 1e-4 and z0 - 1e-4 <= z <= z1 + 1e-4 for _, x0, x1, z0, z1 in obstacles)

    def walkable(p):
        cx, cz = int((p[0] - nav["min"][0]) // cell), int((p[1] - nav["min"][1]) // cell)
        return all(not blocked_cell(cx + dx, cz + dz) for dx in range(-r, r + 1) for dz in range(-r, r + 1)
                   if dx * dx + dz * dz <= r * r)
    return walkable

def overlaps(p, half, box):
    _, x0, x1, z0, z1 = box
    return p[0] + half > x0 and p[0] - half < x1 and p[1] + half > z0 and p[1] - half < z1

def entry_along(start, towards, box, half):
    """Where a straight walk from start towards a point first touches the volume, and its direction."""
    dx, dz = towards[0] - start[0], towards[1] - start[1]
    d = math.hypot(dx, dz)
    for k in range(int(d / 0.01)):
        p = (start[0] + dx / d * k * 0.01, start[1] + dz / d * k * 0.01)
        if overlaps(p, half, box):
            return p, (dx / d, dz / d)
    raise AssertionError("the walk never reaches the volume")
