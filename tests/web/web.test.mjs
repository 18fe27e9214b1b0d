// Loads the web build in headless chromium like a phone: checks the first frame, drags a thumb across the
// canvas and sees the player walk, reloads to find the data folder's files still there, reads the frame
// profile and runs the pinned replay inside the page; the money demo's piles keep their bills across a reload.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { phone, start } from './harness.mjs';

const { dir, url, browser, check, finish } = await start('web.test.mjs');
const results = {};

const context = await browser.newContext(phone);
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

function player(dump) {
  const p = dump.objects.find((o) => o.path === 'Player');
  assert.ok(p, 'the scene has a Player');
  return p.position;
}

await check('the page shows its first frame', async () => {
  const t0 = Date.now();
  await page.goto(url + '?scene=walk-demo');
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                             null, { timeout: 60000 });
  results.firstFrameMs = await page.evaluate(() => Math.round(window.mealcourt.firstFrameAt()));
  results.wallToFrames = Date.now() - t0;
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  assert.deepEqual(size, [780, 1688], 'the canvas has the window size times the pixel ratio');
  const dump = await page.evaluate(() => window.mealcourt.dump());
  assert.equal(dump.scene, 'walk-demo');
  assert.deepEqual(errors, []);
});

await check('a thumb dragged up and right walks the player', async () => {
  const before = player(await page.evaluate(() => window.mealcourt.dump()));
  const cdp = await context.newCDPSession(page);
  const start = { x: 195, y: 650 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...start, id: 1 }] });
  for (let i = 1; i <= 10; ++i)
    await cdp.send('Input.dispatchTouchEvent',
                   { type: 'touchMove', touchPoints: [{ x: start.x + 6 * i, y: start.y - 6 * i, id: 1 }] });
  // While held, the stick's axes are live in the world: up and to the right.
  await page.waitForTimeout(100);
  const held = await page.evaluate(() => window.mealcourt.dump());
  const joy = held.objects.find((o) => o.path === 'UI/Joystick').components.find((c) => c.type === 'Joystick').fields;
  assert.ok(joy.Horizontal > 0.3 && joy.Vertical > 0.3, `axes ${JSON.stringify(joy)}`);
  await page.waitForTimeout(1200);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const after = player(await page.evaluate(() => window.mealcourt.dump()));
  const dx = after[0] - before[0], dz = after[2] - before[2];
  results.walked = [dx, dz].map((v) => +v.toFixed(2));
  assert.ok(dx > 0.5 && dz > 0.5, `moved by ${dx}, ${dz}`);
  // Released: the player stops.
  await page.waitForTimeout(300);
  const p1 = player(await page.evaluate(() => window.mealcourt.dump()));
  await page.waitForTimeout(300);
  const p2 = player(await page.evaluate(() => window.mealcourt.dump()));
  assert.ok(Math.abs(p2[0] - p1[0]) + Math.abs(p2[2] - p1[2]) < 0.01, 'the player stands still after release');
});

await check('a mouse drag steers too', async () => {
  const before = player(await page.evaluate(() => window.mealcourt.dump()));
  await page.mouse.move(200, 600);
  await page.mouse.down();
  await page.mouse.move(140, 600, { steps: 5 });
  await page.waitForTimeout(800);
  await page.mouse.up();
  const after = player(await page.evaluate(() => window.mealcourt.dump()));
  assert.ok(after[0] - before[0] < -0.3, `moved by ${after[0] - before[0]} along x`);
});

await check('saves survive a reload', async () => {
  const token = `token-${Date.now()}`;
  const ok = await page.evaluate((t) => window.mealcourt.saveNow() && window.mealcourt.writeFile('probe.txt', t), token);
  assert.ok(ok, 'the save and the probe file were written');
  const size = await page.evaluate(() => window.mealcourt.fileSize('save.dat'));
  assert.ok(size > 0, 'save.dat exists');
  // A burst of writes costs at most two syncs, counted once the writes above have been synced.
  await page.waitForFunction(() => window.mealcourt.syncs().idle, null, { timeout: 10000 });
  const before = await page.evaluate(() => window.mealcourt.syncs().started);
  await page.evaluate(() => { for (let i = 0; i < 10; ++i) window.mealcourt.writeFile('burst.txt', 'x' + i); });
  await page.waitForFunction(() => window.mealcourt.syncs().idle, null, { timeout: 10000 });
  const after = await page.evaluate(() => window.mealcourt.syncs().started);
  assert.ok(after - before <= 2, `${after - before} syncs for 10 writes`);
  await page.reload();
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready(), null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.mealcourt.readFile('probe.txt')), token);
  assert.equal(await page.evaluate(() => window.mealcourt.readFile('burst.txt')), 'x9');
  assert.equal(await page.evaluate(() => window.mealcourt.fileSize('save.dat')), size);
});

await check('the game pauses while the page is hidden', async () => {
  const cdp = await context.newCDPSession(page);
  await page.waitForFunction(() => window.mealcourt.frames() > 5);
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: false });
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  const t1 = await page.evaluate(() => window.mealcourt.dump().time);
  await page.waitForTimeout(500);
  const t2 = await page.evaluate(() => window.mealcourt.dump().time);
  assert.equal(t2, t1, 'no game time passes while hidden');
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => false });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForTimeout(300);
  const t3 = await page.evaluate(() => window.mealcourt.dump().time);
  assert.ok(t3 > t2, 'time runs again when shown');
});

await check('the game draws on after the GL context is lost and given back', async () => {
  await page.evaluate(() => {
    window.__lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.__lose.loseContext();
  });
  await page.waitForTimeout(200);
  const during = await page.evaluate(() => window.mealcourt.frames());
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => window.mealcourt.frames()), during, 'no frames without a context');
  await page.evaluate(() => window.__lose.restoreContext());
  await page.waitForFunction((n) => window.mealcourt.frames() > n + 5, during, { timeout: 10000 });
  // Drawing again means programs made on the new context are in use.
  const state = await page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl2');
    return { lost: gl.isContextLost(), program: gl.getParameter(gl.CURRENT_PROGRAM) !== null };
  });
  assert.deepEqual(state, { lost: false, program: true });
  assert.deepEqual(errors, []);
});

await check('landscape: the canvas follows the window', async () => {
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 1688, null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 780);
  const texts = await page.evaluate(() => window.mealcourt.texts());
  const hint = texts.find((t) => t.text === 'Drag to walk');
  assert.ok(hint && hint.min[0] >= 0 && hint.max[0] <= 1688, `hint laid out inside the screen: ${JSON.stringify(hint)}`);
  if (process.env.MC_WEB_SHOT) await page.screenshot({ path: process.env.MC_WEB_SHOT });
});

await check('the profile hook gives every phase of the frames so far', async () => {
  const p = await page.evaluate(() => window.mealcourt.profile());
  assert.ok(p && p.frames > 0, `frames: ${JSON.stringify(p)}`);
  for (const k of ['input', 'start', 'triggers', 'updates', 'routines', 'destroy', 'drawList', 'drawCalls', 'triangles']) {
    assert.ok(Number.isFinite(p.mean[k]) && p.mean[k] >= 0, `mean ${k}: ${p.mean[k]}`);
    assert.ok(Number.isFinite(p.max[k]) && p.max[k] >= p.mean[k] * (1 - 1e-9), `max ${k}: ${p.max[k]} < ${p.mean[k]}`);
  }
  // Milliseconds: a phase of a frame of this small scene takes far less than a second.
  assert.ok(p.mean.updates < 1000, `updates ${p.mean.updates} ms`);
  results.profileMeanMs = Object.fromEntries(Object.entries(p.mean).map(([k, v]) => [k, +v.toFixed(3)]));
});

await check('every pinned replay has its hash inside the page, beside the game, which goes on', async () => {
  // The pins' format and how to re-pin: tests/replay/*.pin and tests/runner/ReplayTest.cpp.
  const pinDir = new URL('../replay/', import.meta.url);
  const pins = readdirSync(pinDir).filter((f) => f.endsWith('.pin')).sort();
  assert.ok(pins.length >= 2, 'the kitchen demo\'s shift and the first level\'s');
  const before = await page.evaluate(() => window.mealcourt.dump());
  results.replayMs = {};
  for (const name of pins) {
    const pinText = readFileSync(new URL(name, pinDir), 'utf8');
    const line = (key) => (pinText.split('\n').find((l) => l.startsWith(key + ':')) || '').slice(key.length + 1).trim();
    const args = line('args').split(/\s+/), want = line('hash');
    assert.ok(args.length > 1 && want, `${name} has its args: and hash: lines`);
    // Paths in the pin are from the repository's root: the input file goes to the same path in the page.
    const files = {};
    for (let i = 0; i + 1 < args.length; ++i)
      if (args[i] === '--input') files[args[i + 1]] = readFileSync(new URL('../../' + args[i + 1], import.meta.url), 'utf8');
    const r = await page.evaluate(([a, f]) => window.mealcourt.replay(a, f), [args, files]);
    results.replayMs[name] = Math.round(r.ms);
    assert.equal(r.exitCode, 0, r.errors);
    assert.equal(r.hash, want, `the pinned replay ${name} changed in the browser: expected hash ${want}, got ${r.hash}. ` +
      'The pin is updated only on purpose, with the reason in the commit message (tests/runner/ReplayTest.cpp says how).');
  }
  // The game goes on where it was, with its own log and counters.
  const frames = await page.evaluate(() => window.mealcourt.frames());
  await page.waitForFunction((n) => window.mealcourt.frames() > n + 5, frames, { timeout: 10000 });
  const after = await page.evaluate(() => window.mealcourt.dump());
  assert.equal(after.scene, before.scene);
  assert.ok(after.time > before.time && after.frame > before.frame, 'the game\'s clock ran on from there');
  assert.ok(!after.log.some((l) => l.includes('Box Deleted')), 'the replay\'s log stays out of the game\'s');
  assert.equal(after.haptics, before.haptics, 'the replay\'s haptic pulses are not the game\'s');
  assert.equal(after.saves, before.saves, 'the replay\'s saves are not the game\'s');
  assert.deepEqual(errors, []);
});

const build = JSON.parse(readFileSync(new URL('../../content/build.json', import.meta.url), 'utf8'));

// A context of its own is a new player: the pages above have left their level in this one's storage.
await check('without ?scene a new player\'s page opens the first scene of the build, and a thumb walks its player', async () => {
  const newPlayer = await browser.newContext(phone);
  const fresh = await newPlayer.newPage();
  fresh.on('pageerror', (e) => errors.push(String(e)));
  await fresh.goto(url);
  await fresh.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                              null, { timeout: 60000 });
  const before = await fresh.evaluate(() => window.mealcourt.dump());
  assert.equal(before.scene, build.scenes[0]);
  const box = await fresh.locator('#canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
  await fresh.mouse.move(x, y);
  await fresh.mouse.down();
  for (let i = 1; i <= 10; i++) await fresh.mouse.move(x + 6 * i, y);
  await fresh.waitForTimeout(800);
  await fresh.mouse.up();
  const after = await fresh.evaluate(() => window.mealcourt.dump());
  assert.ok(player(after)[0] > player(before)[0] + 0.5, `the player walked right: ${player(before)} -> ${player(after)}`);
  if (process.env.MC_WEB_SHOT2) await fresh.screenshot({ path: process.env.MC_WEB_SHOT2 });
  await newPlayer.close();
  assert.deepEqual(errors, []);
});

await check('without ?scene the page resumes the level the player was on; a damaged level file starts the first', async () => {
  const returning = await browser.newContext(phone);
  const p = await returning.newPage();
  p.on('pageerror', (e) => errors.push(String(e)));
  const open = async (query) => {
    await p.goto(url + query);
    await p.waitForFunction(() => window.mealcourt && window.mealcourt.ready(), null, { timeout: 60000 });
    return (await p.evaluate(() => window.mealcourt.dump())).scene;
  };
  // Storage syncs once the level file is written, before the next page reads it.
  const stored = async () => {
    await p.waitForFunction(() => window.mealcourt.readFile('level.json') !== null && window.mealcourt.syncs().idle,
                            null, { timeout: 10000 });
    return p.evaluate(() => window.mealcourt.readFile('level.json'));
  };
  assert.equal(await open('?scene=' + build.scenes[1]), build.scenes[1]);
  assert.deepEqual(JSON.parse(await stored()), { scene: build.scenes[1] });
  assert.equal(await open(''), build.scenes[1], 'resumed after a reload without ?scene');
  assert.ok(await p.evaluate(() => window.mealcourt.writeFile('level.json', '{"scene": ')));
  await stored();
  assert.equal(await open(''), build.scenes[0], 'a damaged level file is level 1');
  assert.deepEqual(JSON.parse(await stored()), { scene: build.scenes[0] });
  await returning.close();
  assert.deepEqual(errors, []);
});

await check('court demo: customers walk in, sit down and order', async () => {
  const court = await context.newPage();
  court.on('pageerror', (e) => errors.push(String(e)));
  await court.goto(url + '?scene=court-demo');
  await court.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                              null, { timeout: 60000 });
  // Both seats of the first table wait for their meal; the truck's line is filling.
  await court.waitForFunction(() => {
    const c = window.mealcourt.dump().court;
    return c && c.seats.filter((s) => s.seat.startsWith('Table1/') && s.condition === 2).length === 2;
  }, null, { timeout: 60000 });
  const c = await court.evaluate(() => window.mealcourt.dump().court);
  results.courtCustomers = c.customers.length;
  assert.ok(c.customers.some((x) => x.behaviour === 'AItruckEat'));
  if (process.env.MC_WEB_SHOT4) await court.screenshot({ path: process.env.MC_WEB_SHOT4 });
  await court.close();
  assert.deepEqual(errors, []);
});

await check('staff demo: the court loads with its bots waiting, and a finger on the FREE row buys it', async () => {
  const staff = await context.newPage();
  staff.on('pageerror', (e) => errors.push(String(e)));
  await staff.goto(url + '?scene=staff-demo');
  await staff.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 10,
                              null, { timeout: 60000 });
  const d = await staff.evaluate(() => window.mealcourt.dump());
  assert.equal(d.scene, 'staff-demo');
  assert.equal(d.hookExceptions, 0);
  const at = (path) => d.objects.find((o) => o.path === path);
  // Nobody hired yet: four bots, bodies hidden; both canvases shut until the player steps on a pad.
  for (let i = 0; i < 4; i++) assert.equal(at(`Bot${i}/Body`).active, false, `Bot${i} hidden`);
  assert.equal(at('RestaurantUpgradeCanvas').active, false);
  assert.equal(at('StaffUpgradeCanvas').active, false);
  const p = await staff.evaluate(() => window.mealcourt.profile());
  assert.ok(p.mean.drawCalls > 0, `draw calls: ${p.mean.drawCalls}`);
  // Walk up onto the restaurant pad (ahead and a little right of the start) until its panel opens.
  const box = await staff.locator('#canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
  await staff.mouse.move(x, y);
  await staff.mouse.down();
  for (let i = 1; i <= 10; i++) await staff.mouse.move(x + 1.5 * i, y - 6 * i);
  await staff.waitForFunction(() => window.mealcourt.dump().objects.find((o) => o.path === 'RestaurantUpgradeCanvas').active,
                              null, { timeout: 10000 });
  await staff.mouse.up();
  // The cook walks on until the finger's lift reaches the page, and walking closes the panel; standing
  // still inside the pad opens it again. On a loaded machine that takes some frames.
  const panelOpen = () => window.mealcourt.dump().objects.find((o) => o.path === 'RestaurantUpgradeCanvas').active;
  await staff.waitForFunction(panelOpen, null, { timeout: 5000 }).catch(() => {});
  // A finger on the FREE button buys the first carry level: the row then shows its next price.
  const row = () => staff.evaluate(() => window.mealcourt.dump().staff.stations.find((s) => s.path === 'RestaurantUpgrade').rows[0]);
  assert.equal((await row()).label, 'FREE');
  const buy = await staff.evaluate(() => {
    const o = window.mealcourt.dump().objects.find((x) => x.path === 'RestaurantUpgradeCanvas/Panel/R0/Buy');
    const c = document.getElementById('canvas');
    return { px: o.position[0], py: o.position[1], w: c.width, h: c.height };
  });
  // Screen pixels count from the bottom left; the page from the top left, in CSS pixels. On a loaded machine
  // a tap can fall between frames the page drops: tap again until the row changes, the panel still open.
  const bought = () => staff.evaluate(() =>
    window.mealcourt.dump().staff.stations.find((s) => s.path === 'RestaurantUpgrade').rows[0].label !== 'FREE');
  for (let tries = 0; tries < 5 && !(await bought()); ++tries) {
    assert.ok(await staff.evaluate(() => window.mealcourt.dump().objects.find((o) => o.path === 'RestaurantUpgradeCanvas').active),
              'the panel is still open for the tap');
    await staff.touchscreen.tap(box.x + buy.px * box.width / buy.w, box.y + box.height - buy.py * box.height / buy.h);
    await staff.waitForFunction(() => window.mealcourt.dump().staff.stations.find((s) => s.path === 'RestaurantUpgrade').rows[0].label !== 'FREE',
                                null, { timeout: 3000 }).catch(() => {});
  }
  assert.ok(await bought(), 'the FREE row was bought');
  assert.match((await row()).label, /^\$\d+$/);
  if (process.env.MC_WEB_SHOT5) await staff.screenshot({ path: process.env.MC_WEB_SHOT5 });
  await staff.close();
  assert.deepEqual(errors, []);
});

await check('tutorial demo: the first arrow shows, a tap calls the VIPs, and the exit loads the first level behind the overlay', async () => {
  const tut = await context.newPage();
  tut.on('pageerror', (e) => errors.push(String(e)));
  await tut.goto(url + '?scene=tutorial-demo');
  await tut.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 10,
                            null, { timeout: 60000 });
  const flow = () => tut.evaluate(() => window.mealcourt.dump().flow);
  const f0 = await flow();
  assert.equal(f0.scene, 'tutorial-demo');
  assert.equal(f0.tutorial.arrow, 'TutorialArrows/A0');
  assert.equal(f0.loading.shown, false);
  // Ten times the time until the VIP call shows, then back to real time.
  await tut.keyboard.press('Space');
  await tut.waitForFunction(() => window.mealcourt.dump().flow.vipCall.state === 'Idle', null, { timeout: 20000 });
  await tut.keyboard.press('KeyB');
  const box = await tut.locator('#canvas').boundingBox();
  const button = await tut.evaluate(() => {
    const o = window.mealcourt.dump().objects.find((x) => x.path === 'VIPCanvas/Button');
    const c = document.getElementById('canvas');
    return { px: o.position[0], py: o.position[1], w: c.width, h: c.height };
  });
  await tut.touchscreen.tap(box.x + button.px * box.width / button.w, box.y + box.height - button.py * box.height / button.h);
  await tut.waitForFunction(() => window.mealcourt.dump().flow.vipCall.state === 'AvtiveNow', null, { timeout: 5000 });
  assert.equal((await flow()).vipCall.vipAlways, true);
  // The exit is ahead to the right and a little down the screen: drag that way until the scene changes.
  const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
  await tut.mouse.move(x, y);
  await tut.mouse.down();
  for (let i = 1; i <= 10; i++) await tut.mouse.move(x + 6 * i, y + 2 * i);
  await tut.waitForFunction(() => window.mealcourt.dump().flow.scene === 'level-1', null, { timeout: 20000 });
  await tut.mouse.up();
  const after = await flow();
  assert.equal(after.loading.shown, false, "the new scene's overlay hides itself");
  const changes = await tut.evaluate(() => window.mealcourt.sceneChanges());
  assert.equal(changes.length, 1);
  assert.equal(changes[0].to, 'level-1');
  results.sceneChange = changes[0];
  await tut.close();
  assert.deepEqual(errors, []);
});

await check('?record: a thumb drag on the page comes back as an input script the runner can replay', async () => {
  const rec = await context.newPage();
  rec.on('pageerror', (e) => errors.push(String(e)));
  await rec.goto(url + '?scene=walk-demo&record');
  await rec.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                            null, { timeout: 60000 });
  const cdp = await context.newCDPSession(rec);
  const start = { x: 195, y: 650 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ ...start, id: 1 }] });
  for (let i = 1; i <= 10; ++i)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: start.x + 6 * i, y: start.y, id: 1 }] });
  await rec.waitForTimeout(300);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await rec.waitForTimeout(100);
  const lines = (await rec.evaluate(() => window.mealcourt.recording())).trim().split('\n').map((l) => JSON.parse(l));
  assert.ok(lines.some((e) => e.joy && e.joy[0] > 0.3), 'a joystick line to the right');
  for (let i = 1; i < lines.length; ++i) assert.ok(lines[i].t >= lines[i - 1].t, 'in time order');
  assert.match(await rec.evaluate(() => window.mealcourt.replayCommand()), /sim --scene walk-demo .*--input/);
  await rec.close();
  assert.deepEqual(errors, []);
});

await check('?autoplay: the built-in player walks to the first arrow and takes hot dogs', async () => {
  // A fresh save, so the tutorial starts at its first arrow.
  const fresh = await browser.newContext(phone);
  const demo = await fresh.newPage();
  demo.on('pageerror', (e) => errors.push(String(e)));
  await demo.goto(url + '?scene=level-1&autoplay');
  await demo.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                             null, { timeout: 60000 });
  const start = await demo.evaluate(() => window.mealcourt.dump().objects.find((o) => o.path === 'Player').position);
  // Nobody touches the page: the player walks to the hot dog station the first arrow points at and takes
  // hot dogs onto its stack.
  await demo.waitForFunction(() => {
    const p = window.mealcourt.dump().objects.find((o) => o.path === 'Player');
    return p.components.find((c) => c.type === 'CharacterStackManager').fields.currentStack >= 1;
  }, null, { timeout: 60000 });
  const now = await demo.evaluate(() => window.mealcourt.dump().objects.find((o) => o.path === 'Player').position);
  assert.notDeepEqual(now, start);
  await fresh.close();
  assert.deepEqual(errors, []);
});

await check('money demo: walking onto the pile fills the wallet', async () => {
  const money = await context.newPage();
  money.on('pageerror', (e) => errors.push(String(e)));
  await money.goto(url + '?scene=money-demo');
  const wallet = () => money.evaluate(() => {
    const o = window.mealcourt.dump().objects.find((x) => x.path === 'MoneyCanvas/Wallet/Amount');
    return Number(o.components.find((c) => c.type === 'Text').fields.text);
  });
  const pileBills = () => {
    const o = window.mealcourt.dump().objects.find((x) => x.path === 'Pile');
    return o.components.find((c) => c.type === 'MoneyCollectPlaces').fields.currentFillPlaces.length;
  };
  await money.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                              null, { timeout: 60000 });
  await money.waitForFunction(pileBills, null, { timeout: 20000 });
  const before = await wallet();
  // The pile is a step to the player's right: drag right until the player is on it, then let go.
  const box = await money.locator('#canvas').boundingBox();
  const x = box.x + box.width / 2, y = box.y + box.height * 0.7;
  await money.mouse.move(x, y);
  await money.mouse.down();
  for (let i = 1; i <= 10; i++) await money.mouse.move(x + 6 * i, y);
  await money.waitForFunction(() => window.mealcourt.dump().objects.find((o) => o.path === 'Player').position[0] > 1,
                              null, { timeout: 10000 });
  await money.mouse.up();
  await money.waitForFunction((b) => {
    const o = window.mealcourt.dump().objects.find((x) => x.path === 'MoneyCanvas/Wallet/Amount');
    return Number(o.components.find((c) => c.type === 'Text').fields.text) > b;
  }, before, { timeout: 10000 });
  results.walletGrew = [before, await wallet()];
  if (process.env.MC_WEB_SHOT3) await money.screenshot({ path: process.env.MC_WEB_SHOT3 });
  await money.close();
  assert.deepEqual(errors, []);
});

await check('money demo: the bills lying on its piles come back after a reload', async () => {
  const money = await context.newPage();
  money.on('pageerror', (e) => errors.push(String(e)));
  await money.goto(url + '?scene=money-demo');
  const onPiles = () => money.evaluate(() => window.mealcourt.dump().money.billsOnPiles);
  await money.waitForFunction(() => window.mealcourt && window.mealcourt.ready() &&
                              window.mealcourt.dump().money.billsOnPiles >= 8, null, { timeout: 30000 });
  // Hidden, the game stands still: no bill lands while the piles' file reaches the page's storage.
  await money.evaluate(() => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await money.waitForTimeout(200);
  await money.waitForFunction(() => window.mealcourt.syncs().idle, null, { timeout: 10000 });
  const before = await onPiles();
  assert.ok(await money.evaluate(() => window.mealcourt.fileSize('piles.json') > 0), 'piles.json is written');
  await money.reload();
  await money.waitForFunction(() => window.mealcourt && window.mealcourt.ready(), null, { timeout: 60000 });
  const after = await onPiles();
  results.pilesKept = [before, after];
  assert.ok(after >= before, `${before} bills on the piles before the reload, ${after} after`);
  await money.close();
  assert.deepEqual(errors, []);
});

console.log(`# ${JSON.stringify(results)}`);
await finish();
