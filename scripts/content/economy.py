#!/usr/bin/env python3
"""Measures a level's economy with the headless runner: how much money its customers pay a minute, with the
player and its bots at work on part or all of the level. Each run buys its way to a stage with the
development key C (the record then holds what a player would have bought by then), leaves the player
standing by the door, and compares what the piles hold a first and a last minute later. With the rates it
estimates when each table of the level comes within a player's reach.

    scripts/content/economy.py [--runner build/release/mealcourt] [--level level-1] [--minutes 4]

Not run by the tests: each stage takes some seconds of the runner's time."""
import argparse, json, math, os, subprocess, tempfile

import levels
from courtkit import boxes
from courtkit import walk as kit_walk

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))

def payment_seconds(price):
    # Steps of 10, 25 or 100 by the price, each 7 to 8 frames at 60 a second.
    step = 100 if price > 900 else 10 if price <= 400 else 25
    return math.ceil(price / step) * 0.13 + 0.5

def stage_script(lv, objects, player, tables, hires, staff_levels):
    """Buys tables 1 .. tables - 1 and `hires` bots with `staff_levels` of capacity and speed, then stands
    aside. Returns the events and when the standing starts."""
    speed = next(c["moveSpeed"] for c in player["components"] if c["type"] == "CharacterMover")
    obstacles = boxes(objects, lambda o, c, lay: lay == 8 and not c.get("isTrigger"))
    plan = levels.plan_of(lv)
    events, pos, t = [], plan.start, 0.5
    money = sum(lv["tables"][:tables - 1]) + sum(lv["staff"]["HireStuffCosts"][:hires]) + \
        sum(lv["staff"]["MaxCapacityCost"][:staff_levels]) + sum(lv["staff"]["StuffMoveSpeedCost"][:staff_levels])
    for k in range(math.ceil(money / 1000) + 1):
        events.append({"t": round(0.1 + 0.02 * k, 3), "key": "C"})

    def go(target, stay):
        nonlocal pos, t
        joy, took, pos = kit_walk(pos, target, speed, obstacles)
        events.append({"t": round(t, 3), "joy": list(joy)})
        t += took
        events.append({"t": round(t, 3), "joy": [0, 0]})
        t += stay

    for k in range(1, tables):
        go(plan.tables[k], payment_seconds(lv["tables"][k - 1]))
    if hires:
        pad = plan.staff_pad
        go((pad[0], pad[1] + 1.6), 0)
        go((pad[0] - 0.3, pad[1] + 0.3), 0.5)
        presses = ["R0"] * hires + ["R1", "R2"] * staff_levels
        for i, row in enumerate(presses):
            events.append({"t": round(t + 0.2 * i, 3), "press": f"StaffUpgradeCanvas/Panel/{row}/Buy"})
        t += 0.2 * len(presses) + 0.5
    go(plan.door_spot, 0)   # by the door, on no pile or pad
    events.sort(key=lambda e: e["t"])
    return events, t

def run(runner, level, events, seconds, data):
    with tempfile.NamedTemporaryFile("w", suffix=".jsonl", delete=False) as f:
        f.write("\n".join(json.dumps(e) for e in events) + "\n")
        script = f.name
    out = subprocess.run([runner, "sim", "--scene", level, "--seconds", f"{seconds:.2f}", "--input", script,
                          "--data-dir", data, "--dump", "/dev/stdout"], capture_output=True, text=True, check=True)
    os.unlink(script)
    return json.loads(out.stdout)

def on_piles(dump):
    # Paid and not yet collected: the bills on the piles and on their way there, as money.
    return dump["money"]["moneyInFlight"]

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runner", default=os.path.join(ROOT, "build", "release", "mealcourt"))
    ap.add_argument("--level", default="level-1")
    ap.add_argument("--minutes", type=float, default=4)
    ap.add_argument("--target", type=float, default=36, help="minutes until the last table")
    ap.add_argument("--first-gap", type=float, default=0.4, help="minutes between the first tables")
    a = ap.parse_args()
    lv = next(l for l in levels.LEVELS if l["name"] == a.level)
    objects, player, _ = levels.build(lv)
    # (tables open, bots hired, staff levels): the stages a player passes through.
    stages = [(1, 0, 0), (5, 1, 0), (10, 2, 1), (15, 3, 2), (20, 4, len(lv["staff"]["MaxCapacityCost"]))]
    rates = []
    for tables, hires, staff in stages:
        events, idle = stage_script(lv, objects, player, tables, hires, staff)
        with tempfile.TemporaryDirectory() as d:
            first = run(a.runner, a.level, events, idle + 60, os.path.join(d, "a"))
            last = run(a.runner, a.level, events, idle + 60 + a.minutes * 60, os.path.join(d, "b"))
        rate = (on_piles(last) - on_piles(first)) / a.minutes
        rates.append((tables, rate))
        print(f"{tables:2d} tables, {hires} bots, staff level {staff}: {rate:7.0f} a minute from the customers "
              f"(bots do the serving; the player only stands by)")
    # When each table comes within reach, at the rate of the stage it falls in, with a third of the income
    # going to upgrades and hires on the way; and the prices that would spread the tables over the target.
    def rate_at(k):
        # Between two measured stages, in proportion; the player serves the first tables as a bot would.
        k = max(k, 5)
        for (n0, r0), (n1, r1) in zip(rates, rates[1:]):
            if n0 <= k <= n1:
                return (r0 + (r1 - r0) * (k - n0) / (n1 - n0)) * 2 / 3
        return rates[-1][1] * 2 / 3
    t = 0.0
    print("\nestimated minutes of play until each table is bought:")
    for k, price in enumerate(lv["tables"], start=1):
        t += price / rate_at(k)
        print(f"  table {k:2d} (${price:5d}): {t:5.1f}")
    first, last = a.first_gap, 2 * a.target / 19 - a.first_gap
    suggested = []
    for k in range(1, 20):
        gap = first + (last - first) * (k - 1) / 18
        step = 50 if k < 10 else 100
        suggested.append(max(step, round(rate_at(k) * gap / step) * step))
    print(f"\nprices spreading the last table over {a.target} minutes: {suggested}")

if __name__ == "__main__":
    main()
