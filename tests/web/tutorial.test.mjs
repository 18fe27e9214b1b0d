// A newcomer on a phone plays the tutorial's first steps by touch: a thumb dragged on the canvas steers the
// cook to what the arrow points at (the hot-dog station), stands there until the hands are full, serves
// table 0 and collects the pile, and the tutorial moves on at each step while the wallet shows the money.
// The cook is steered in a closed loop from what the page reports (its position and the arrow's), so the
// walk follows wherever the court puts the cook, the stations and the camera.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { phone, start } from './harness.mjs';

const { url, browser, check, finish } = await start('tutorial.test.mjs');
const build = JSON.parse(readFileSync(new URL('../../content/build.json', import.meta.url), 'utf8'));

const profile = {
  ...phone,
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
             'Chrome/124.0.0.0 Mobile Safari/537.36',
};
// A context of its own is a new player: nothing saved, the tutorial at its first arrow.
const context = await browser.newContext(profile);
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
const cdp = await context.newCDPSession(page);
const results = { steps: {} };
const t0 = Date.now();
const seconds = () => +((Date.now() - t0) / 1000).toFixed(1);

// What the steering needs, read in the page so that only a few numbers cross over. Positions are the
// world's x and z.
function read() {
  return page.evaluate(() => {
    const d = window.mealcourt.dump();
    const at = (path) => d.objects.find((o) => o.path === path);
    const player = at('Player');
    const stack = player.components.find((c) => c.type === 'CharacterStackManager').fields;
    const cam = d.objects.find((o) => o.active && o.components.some((c) => c.type === 'Camera'));
    const tut = d.flow && d.flow.tutorial;
    const guide = d.objects.find((o) => o.components.some((c) => c.type === 'Tutorial'));
    const paths = guide ? guide.components.find((c) => c.type === 'Tutorial').fields.arrows : [];
    const c = document.getElementById('canvas');
    return {
      scene: d.scene,
      pos: [player.position[0], player.position[2]],
      stage: tut ? tut.stage : null, arrow: tut ? tut.arrow : null,
      // Every stage's arrow, shown or not: the stage a cook starting beside it skips still says where it was.
      arrows: paths.map((p) => { const a = p && at(p); return a ? { path: p, at: [a.position[0], a.position[2]] } : null; }),
      stack: stack.currentStack, capacity: Math.min(stack.totalStack, stack.StackPlaces.length),
      wallet: d.money ? d.money.wallet : null,
      yaw: cam ? cam.rotation[1] : 0,
      hud: window.mealcourt.texts().filter((t) => !t.world).map((t) => t.text),
      css: [c.clientWidth, c.clientHeight],
    };
  });
}

const fmt = (p) => `(${p.map((v) => v.toFixed(2)).join(', ')})`;
const dist = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1]);
const wrap = (a) => Math.atan2(Math.sin(a), Math.cos(a));

// The thumb. The joystick appears where it lands; how far the knob sits from there sets the speed, past a
// dead zone of a tenth of its travel and full at half of it (the travel being a tenth of the screen's shorter
// side). Screen directions are angles from up, clockwise; world ones from +z towards +x.
const thumb = {
  down: false,
  base: null,
  // Where it lands: the lower middle of the screen, clear of the HUD's buttons at the top; if the cook does
  // not move under it (a button there after all), the next spot.
  spots: [[0.5, 0.72], [0.3, 0.62], [0.7, 0.82], [0.5, 0.5]],
  spot: 0,
  pressedAt: 0,
  pressedPos: null,
  // World angle = screen angle + turn. First guess from the camera's yaw; corrected from how the cook
  // really moves under the thumb.
  turn: null,
  async press(s) {
    const [fx, fy] = this.spots[this.spot % this.spots.length];
    this.base = { x: Math.round(s.css[0] * fx), y: Math.round(s.css[1] * fy) };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...this.base, id: 1 }] });
    this.down = true;
    this.pressedAt = Date.now();
    this.pressedPos = s.pos;
  },
  async steer(s, worldAngle, speed) {
    if (!this.down) await this.press(s);
    const travel = 0.1 * Math.min(s.css[0], s.css[1]);
    const u = 1 - Math.sqrt(1 - Math.min(1, Math.max(0.05, speed)));
    const r = travel * (0.12 + 0.38 * u);
    const a = worldAngle - this.turn;
    await cdp.send('Input.dispatchTouchEvent', {
      type: 'touchMove',
      touchPoints: [{ x: this.base.x + r * Math.sin(a), y: this.base.y - r * Math.cos(a), id: 1 }],
    });
    return a;
  },
  async lift() {
    if (!this.down) return;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    this.down = false;
  },
};

const poll = 120;

// Steers the cook towards the current arrow until the tutorial leaves `stage`, and on until the cook
// stands at the arrow or can get no closer (an arrow over a table is reached from its edge). A cook that
// stops short before the stage is done walks round: the wanted way turned to one side, then the other.
async function walk(step, stage, { limit = 40000 } = {}) {
  let s = await read();
  // A cook that starts beside the first arrow has done its stage before the thumb comes down.
  assert.ok(s.stage === stage || (stage === 0 && s.stage === 1),
            `${step}: the tutorial is at stage ${s.stage}, not ${stage}`);
  assert.ok(s.arrows[stage], `${step}: stage ${stage} has no arrow`);
  const arrow = s.arrows[stage].path, target = s.arrows[stage].at;
  assert.ok(s.stage !== stage || s.arrow === arrow, `${step}: stage ${stage} shows ${s.arrow}, not its arrow ${arrow}`);
  if (thumb.turn === null) thumb.turn = (s.yaw * Math.PI) / 180;
  const began = Date.now(), from = s.pos;
  let best = dist(s.pos, target), bestAt = Date.now(), detour = null, detours = 0, advancedAt = null;
  let last = null;
  while (Date.now() - began < limit) {
    const d = dist(s.pos, target);
    if (s.stage !== stage && advancedAt === null) advancedAt = Date.now();
    const stalled = Date.now() - bestAt > 800;
    if (s.stage !== stage && (d < 0.4 || stalled || Date.now() - advancedAt > 4000)) break;
    if (d < best - 0.05) { best = d; bestAt = Date.now(); detour = null; }
    else if (stalled && !detour) {
      detours += 1;
      detour = { side: detours % 2 ? 1 : -1, until: Date.now() + 500 + 150 * detours };
    }
    if (detour && Date.now() > detour.until) { detour = null; bestAt = Date.now(); }
    if (thumb.down && Date.now() - thumb.pressedAt > 1000 && dist(s.pos, thumb.pressedPos) < 0.05) {
      await thumb.lift();
      thumb.spot += 1;
    }
    // Learn the turn from the last stretch walked in one screen direction.
    if (last) {
      const moved = [s.pos[0] - last.pos[0], s.pos[1] - last.pos[1]];
      if (Math.hypot(moved[0], moved[1]) > 0.08) {
        const err = wrap(Math.atan2(moved[0], moved[1]) - (last.screen + thumb.turn));
        thumb.turn = wrap(thumb.turn + 0.5 * err);
      }
    }
    let want = Math.atan2(target[0] - s.pos[0], target[1] - s.pos[1]);
    if (detour) want += detour.side * 1.3;
    const speed = detour ? 1 : Math.min(1, 0.25 + d / 2.5);
    const screen = await thumb.steer(s, want, speed);
    last = { pos: s.pos, screen };
    await page.waitForTimeout(poll);
    s = await read();
  }
  await thumb.lift();
  assert.notEqual(s.stage, stage,
    `${step}: stage ${stage} did not advance within ${limit / 1000} s: the cook went from ${fmt(from)} to ` +
    `${fmt(s.pos)}, ${dist(s.pos, target).toFixed(2)} from the arrow ${arrow} at ${fmt(target)} ` +
    `(closest ${best.toFixed(2)}, ${detours} detours)`);
  assert.equal(s.stage, stage + 1, `${step}: stage ${stage} went on to ${s.stage}`);
  results.steps[step] = { at: seconds(), arrow, target: target.map((v) => +v.toFixed(2)),
                          reached: +dist(s.pos, target).toFixed(2), detours };
  return s;
}

// Stands still (no thumb on the screen) until `ok` holds for the page's state.
async function stand(step, what, ok, limit) {
  const began = Date.now();
  let s = await read();
  while (!ok(s) && Date.now() - began < limit) {
    await page.waitForTimeout(200);
    s = await read();
  }
  assert.ok(ok(s), `${step}: ${what} within ${limit / 1000} s (the cook at ${fmt(s.pos)}, stack ` +
                   `${s.stack}/${s.capacity}, wallet ${s.wallet}, stage ${s.stage})`);
  return s;
}

// The wallet's figure as the HUD writes it: whole dollars, or compact beyond five digits (261.4K, 1.2M).
function shows(text, amount) {
  const m = /^\$?\s*([\d.,]+)\s*([KMB]?)$/i.exec(String(text).trim());
  if (!m) return false;
  const n = Number(m[1].replace(/,/g, '')) * ({ '': 1, K: 1e3, M: 1e6, B: 1e9 }[m[2].toUpperCase()]);
  return m[2] ? Math.abs(n - amount) <= amount * 0.05 : n === amount;
}

// Each step starts where the one before left the cook: after a failure the rest says so and stops.
let broken = null;
async function step(name, fn) {
  await check(name, async () => {
    assert.ok(!broken, `not tried: "${broken}" failed`);
    try {
      await fn();
    } catch (e) {
      broken = name;
      throw e;
    }
  });
}

let state;
await step('a new player\'s phone page opens the first level at the tutorial\'s first arrow', async () => {
  await page.goto(url);
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                             null, { timeout: 60000 });
  state = await read();
  results.loaded = seconds();
  assert.equal(state.scene, build.scenes[0]);
  assert.ok(state.arrows.length >= 3 && state.arrows.slice(0, 3).every(Boolean), 'the first three stages have their arrows');
  // A cook placed beside the first arrow has done its stage by the first frame.
  const first = state.arrows[0];
  assert.ok(state.stage === 0 || (state.stage === 1 && dist(state.pos, first.at) < 1.5),
            `a new player starts the tutorial: stage ${state.stage}, the cook ${dist(state.pos, first.at).toFixed(2)} from ${first.path}`);
  assert.equal(state.arrow, state.arrows[state.stage].path, 'the stage\'s arrow shows');
  assert.equal(state.wallet, 0);
  results.start = { cook: state.pos.map((v) => +v.toFixed(2)), yaw: state.yaw };
});

await step('a thumb steers the cook to the first arrow, and standing there fills the hands', async () => {
  await walk('the first arrow (the hot-dog station)', 0);
  const s = await stand('the hot-dog station', 'the hands fill', (x) => x.capacity > 0 && x.stack >= x.capacity, 30000);
  results.steps.full = { at: seconds(), stack: s.stack };
});

await step('the thumb takes the full hands to table 0, which is served', async () => {
  const s0 = await read();
  assert.equal(s0.stack, s0.capacity, 'the hands are full on the way to the table');
  await walk('the second arrow (table 0)', 1);
  const s = await stand('table 0', 'a hot dog is served', (x) => x.stack < s0.capacity, 45000);
  results.steps.served = { at: seconds(), left: s.stack };
});

await step('the thumb takes the cook to the money pile, and the wallet shows the money', async () => {
  await walk('the third arrow (the money pile)', 2);
  const s = await stand('the money pile', 'the wallet fills and the HUD shows it',
                        (x) => x.wallet > 0 && x.hud.some((t) => shows(t, x.wallet)), 20000);
  results.steps.collected = { at: seconds(), wallet: s.wallet };
  assert.deepEqual(errors, []);
});

results.seconds = seconds();
console.log(`# ${JSON.stringify(results)}`);
if (process.env.MC_WEB_SHOT6) await page.screenshot({ path: process.env.MC_WEB_SHOT6 });
await finish();
