// The web build as an installed app, in headless chromium like a phone: the manifest and its icons, the
// service worker taking the page over, the game opening offline, and a new build replacing the old one.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { phone, start } from './harness.mjs';
import { serve } from './server.mjs';

const { dir, server, url, browser, check, finish } = await start('pwa.test.mjs');

const errors = [];
async function open(context, address) {
  const page = await context.newPage();
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(address);
  await running(page);
  return page;
}
const running = (page) => page.waitForFunction(
  () => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2, null, { timeout: 60000 });
const controlled = (page) => page.waitForFunction(() => !!navigator.serviceWorker.controller, null, { timeout: 30000 });
const cacheNames = (page) => page.evaluate(() => caches.keys());
const versionOf = (swText) => {
  const m = /"version": "([0-9a-f]+)"/.exec(swText);
  assert.ok(m, 'sw.js carries its build version');
  return m[1];
};

// Width, height and straight RGBA rows of an 8-bit PNG, as the icons are written.
function decodePng(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('binary'), '\x89PNG\r\n\x1a\n', 'a PNG signature');
  let at = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (at < bytes.length) {
    const len = bytes.readUInt32BE(at), kind = bytes.toString('ascii', at + 4, at + 8), body = bytes.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      [width, height, type] = [body.readUInt32BE(0), body.readUInt32BE(4), body[9]];
      assert.equal(body[8], 8, 'eight bits a channel');
    }
    if (kind === 'IDAT') idat.push(body);
    at += 12 + len;
  }
  const channels = { 2: 3, 6: 4 }[type];
  assert.ok(channels, `RGB or RGBA, not colour type ${type}`);
  const raw = inflateSync(Buffer.concat(idat)), stride = width * channels, rows = [];
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + pred) & 255;
    }
    rows.push(channels === 4 ? line : Buffer.from(Array.from({ length: width * 4 }, (_, i) => i % 4 === 3 ? 255 : line[(i >> 2) * 3 + i % 4])));
    prev = line;
  }
  return { width, height, at: (x, y) => Array.from(rows[y].subarray(x * 4, x * 4 + 4)) };
}

async function fetchPng(address) {
  const res = await fetch(address);
  assert.equal(res.status, 200, address);
  assert.equal(res.headers.get('content-type'), 'image/png', address);
  return decodePng(Buffer.from(await res.arrayBuffer()));
}

await check('a first visit fetches each file of the build once: the worker keeps what the page has just fetched', async () => {
  const build = JSON.parse(/^const BUILD = (.*);$/m.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1]);
  const fresh = await browser.newContext(phone);
  const asked = [];
  const log = (req) => asked.push(new URL(req.url, 'http://x').pathname);
  server.on('request', log);
  try {
    const p = await open(fresh, url);
    await p.evaluate(() => navigator.serviceWorker.ready);
    const name = `mealcourt-${build.version}`;
    let kept = [];
    for (let i = 0; i < 100 && kept.length < build.files.length; ++i) {
      kept = await p.evaluate(async (n) => (await caches.has(n)) ? (await (await caches.open(n)).keys()).map((r) => r.url) : [], name);
      if (kept.length < build.files.length) await p.waitForTimeout(100);
    }
    assert.equal(kept.length, build.files.length, 'the worker holds the whole build');
    // The page as opened and as index.html are one file, fetched once.
    const counts = {};
    for (const path of asked) counts[path] = (counts[path] || 0) + 1;
    const twice = Object.entries(counts).filter(([, n]) => n > 1);
    assert.deepEqual(twice, [], `each file once: ${JSON.stringify(counts)}`);
    const cachedPage = await p.evaluate(async (n) => {
      const c = await caches.open(n);
      return [await (await c.match('./')).text(), await (await c.match('index.html')).text()];
    }, name);
    assert.equal(cachedPage[0], readFileSync(join(dir, 'index.html'), 'utf8'));
    assert.equal(cachedPage[1], cachedPage[0]);
    assert.deepEqual(errors, []);
  } finally {
    server.off('request', log);
    await fresh.close();
  }
});

const context = await browser.newContext(phone);
let page;

await check('the manifest is linked and describes a full-screen portrait app with the page\'s colours', async () => {
  page = await open(context, url + '?scene=walk-demo');
  const head = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]')?.href,
    theme: document.querySelector('meta[name=theme-color]')?.content,
    background: getComputedStyle(document.body).backgroundColor,
  }));
  assert.ok(head.manifest, 'link rel=manifest');
  const res = await fetch(head.manifest);
  assert.equal(res.headers.get('content-type'), 'application/manifest+json');
  const m = await res.json();
  assert.deepEqual({ name: m.name, short_name: m.short_name, start_url: m.start_url, scope: m.scope, display: m.display,
                     display_override: m.display_override, orientation: m.orientation },
                   { name: 'Mealcourt', short_name: 'Mealcourt', start_url: './', scope: './', display: 'fullscreen',
                     display_override: ['fullscreen', 'standalone'], orientation: 'portrait' });
  assert.equal(m.theme_color, head.theme);
  assert.equal(m.background_color, head.theme);
  const hex = m.background_color.match(/[0-9a-f]{2}/gi).map((h) => parseInt(h, 16));
  assert.equal(head.background, `rgb(${hex.join(', ')})`, 'the page is painted in the manifest\'s background');
  const kinds = m.icons.map((i) => `${i.sizes} ${i.purpose || 'any'}`).sort();
  assert.deepEqual(kinds, ['192x192 any', '512x512 any', '512x512 maskable']);
});

await check('every icon of the manifest and the page is a PNG of the size it is declared with', async () => {
  const { manifest, links } = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]').href,
    links: [...document.querySelectorAll('link[rel=icon], link[rel=apple-touch-icon]')].map((l) => ({ rel: l.rel, href: l.href, sizes: l.sizes.value })),
  }));
  assert.deepEqual(links.map((l) => l.rel).sort(), ['apple-touch-icon', 'icon']);
  assert.equal(links.find((l) => l.rel === 'apple-touch-icon').sizes, '180x180');
  const icons = (await (await fetch(manifest)).json()).icons.map((i) => ({ href: new URL(i.src, manifest).href, sizes: i.sizes }));
  for (const { href, sizes } of [...icons, ...links]) {
    const png = await fetchPng(href);
    assert.equal(`${png.width}x${png.height}`, sizes, href);
  }
});

await check('the maskable icon is opaque to its corners with the burger inside the safe circle', async () => {
  const manifest = await page.evaluate(() => document.querySelector('link[rel=manifest]').href);
  const icon = (await (await fetch(manifest)).json()).icons.find((i) => i.purpose === 'maskable');
  const png = await fetchPng(new URL(icon.src, manifest).href);
  const n = png.width;
  let inkInside = 0, inkOutside = 0, seeThrough = 0;
  for (let y = 0; y < n; y += 2) {
    for (let x = 0; x < n; x += 2) {
      const [, , b, a] = png.at(x, y);
      if (a < 255) seeThrough++;
      // Sky, the glow and the burger's shadow are all light blue; the art's outline and buns are not.
      const ink = b < 150;
      if (Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) > 0.4 * n) inkOutside += ink; else inkInside += ink;
    }
  }
  assert.equal(seeThrough, 0, 'no transparent pixels');
  assert.equal(inkOutside, 0, 'nothing but background outside the safe zone');
  assert.ok(inkInside > n * n / 40, `the art is there: ${inkInside} dark samples`);
});

let version = '';
await check('the service worker installs, controls the page after a reload and caches the build and nothing else', async () => {
  version = versionOf(await (await fetch(url + 'sw.js')).text());
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await running(page);
  await controlled(page);
  assert.deepEqual(await cacheNames(page), [`mealcourt-${version}`]);
  const cached = await page.evaluate(async (name) => {
    const cache = await caches.open(name);
    return Promise.all((await cache.keys()).map(async (r) => [new URL(r.url).pathname, (await cache.match(r)).status]));
  }, `mealcourt-${version}`);
  const want = ['/', '/index.html', '/mealcourt.js', '/mealcourt.wasm', '/mealcourt.data', '/manifest.webmanifest',
                '/icon-192.png', '/icon-512.png', '/icon-maskable-512.png', '/apple-touch-icon.png', '/favicon-32.png'];
  assert.deepEqual(cached.map(([p]) => p).sort(), want.sort(), 'the build\'s files, and no page the game fetched besides');
  assert.ok(cached.every(([, status]) => status === 200), JSON.stringify(cached));
  assert.deepEqual(errors, []);
});

await check('the page opens from the cache whatever its query, and offline too', async () => {
  const asked = [];
  const log = (req) => asked.push(req.url);
  server.on('request', log);
  await page.goto(url + '?scene=walk-demo&online');
  await running(page);
  server.off('request', log);
  // The browser may look for a new sw.js on the way; nothing else reaches the server.
  assert.deepEqual(asked.filter((u) => u !== '/sw.js'), [], 'the server was asked for nothing of the build');
  await context.setOffline(true);
  try {
    await page.goto(url + '?scene=walk-demo&offline');
    await running(page);
    assert.equal((await page.evaluate(() => window.mealcourt.dump())).scene, 'walk-demo');
    assert.deepEqual(errors, []);
    const missing = await page.evaluate(() => fetch('not-in-the-build.txt').then(() => 'fetched', () => 'failed'));
    assert.equal(missing, 'failed', 'what is not the build\'s goes to the network, which is gone');
  } finally {
    await context.setOffline(false);
    errors.length = 0;
  }
});
await check('in a phone\'s browser tab the first touch asks for full screen; a touch screen with a fine pointer does not', async () => {
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  await page.touchscreen.tap(195, 400);
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement, null, { timeout: 5000 });
  await page.evaluate(() => document.exitFullscreen());
  // Once: the game's own taps do not keep asking.
  await page.touchscreen.tap(195, 400);
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
  // A desktop with a touch screen: the touch goes in by hand, as emulating one would make the pointer coarse.
  const desktop = await browser.newContext({ viewport: { width: 800, height: 600 } });
  const d = await desktop.newPage();
  d.on('pageerror', (e) => errors.push(String(e)));
  await d.goto(url + '?scene=walk-demo');
  assert.ok(await d.evaluate(() => matchMedia('(pointer: fine)').matches), 'a desktop\'s pointer');
  await d.evaluate(() => document.addEventListener('touchend', () => { window.touched = true; }));
  const cdp = await desktop.newCDPSession(d);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: 400, y: 300, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await d.waitForFunction(() => window.touched, null, { timeout: 5000 });
  await d.waitForTimeout(300);
  assert.equal(await d.evaluate(() => document.fullscreenElement), null);
  await desktop.close();
  assert.deepEqual(errors, []);
});
await context.close();

// Builds one after another in a copy of the build folder: each changes the page and makes its sw.js anew.
const copy = mkdtempSync(join(tmpdir(), 'mealcourt-pwa-'));
cpSync(dir, copy, { recursive: true });
process.on('exit', () => rmSync(copy, { recursive: true, force: true }));
const copyServer = await serve(copy);
const copyUrl = `http://127.0.0.1:${copyServer.address().port}/`;
const updates = await browser.newContext(phone);
const pageText = (p) => p.evaluate(() => new XMLSerializer().serializeToString(document));
function nextBuild(mark) {
  appendFileSync(join(copy, 'index.html'), `<!-- ${mark} -->\n`);
  execFileSync(process.env.PYTHON || 'python3', [new URL('../../web/webapp.py', import.meta.url).pathname, 'sw', copy]);
  return versionOf(readFileSync(join(copy, 'sw.js'), 'utf8'));
}
let p;

await check('a new build takes over without stopping the game, drops the old cache and opens next time', async () => {
  p = await open(updates, copyUrl + '?scene=walk-demo');
  await controlled(p);
  // A page that opened under the worker: the first visit's page had none to be replaced.
  await p.reload();
  await running(p);
  const v1 = versionOf(readFileSync(join(copy, 'sw.js'), 'utf8'));
  assert.deepEqual(await cacheNames(p), [`mealcourt-${v1}`]);
  const v2 = nextBuild('the second build');
  assert.notEqual(v2, v1, 'a changed page is a new version');

  await p.evaluate(() => {
    window.stillThisPage = true;
    navigator.serviceWorker.addEventListener('controllerchange', () => { window.tookOver = true; });
    return navigator.serviceWorker.getRegistration().then((r) => r.update());
  });
  await p.waitForFunction((name) => window.tookOver && caches.keys().then((k) => k.length === 1 && k[0] === name),
                          `mealcourt-${v2}`, { timeout: 30000, polling: 250 });
  assert.ok(await p.evaluate(() => window.stillThisPage), 'the running game was not reloaded');
  const frames = await p.evaluate(() => window.mealcourt.frames());
  await p.waitForFunction((n) => window.mealcourt.frames() > n + 2, frames, { timeout: 10000 });

  await p.reload();
  await running(p);
  assert.ok((await pageText(p)).includes('the second build'), 'the next load is the new build\'s page');
  assert.deepEqual(await cacheNames(p), [`mealcourt-${v2}`]);
  assert.deepEqual(errors, []);
});

await check('a new build that takes over while the game is still loading reloads the page once, into that build', async () => {
  // The next load never gets its WebAssembly going: it stays loading until the page reloads itself.
  await p.addInitScript(() => {
    if (window.name === 'held once') return;
    window.name = 'held once';
    const gate = new Promise(() => {});
    for (const k of ['instantiateStreaming', 'instantiate']) {
      const f = WebAssembly[k];
      WebAssembly[k] = (...args) => gate.then(() => f.apply(WebAssembly, args));
    }
  });
  await p.reload();
  assert.equal(await p.evaluate(() => window.mealcourt.ready()), false, 'the game is held');
  const v3 = nextBuild('the third build');
  // Not waiting for update(): the page may be gone before it settles.
  await Promise.all([p.waitForEvent('framenavigated', { timeout: 30000 }),
                     p.evaluate(() => { navigator.serviceWorker.getRegistration().then((r) => r.update()); })]);
  await running(p);
  assert.ok((await pageText(p)).includes('the third build'), 'the reloaded page is the new build\'s');
  assert.deepEqual(await cacheNames(p), [`mealcourt-${v3}`]);
  // Once: the page stays, playing.
  const frames = await p.evaluate(() => window.mealcourt.frames());
  await p.waitForTimeout(1000);
  assert.ok(await p.evaluate((n) => window.mealcourt.frames() > n + 2, frames));
  assert.deepEqual(errors, []);
});
await check('a new build\'s worker takes from the HTTP cache only what is of its build: a changed file comes anew', async () => {
  // A visit to the bare address leaves the page, as it was, in the HTTP cache, where the next worker looks.
  const visit = await browser.newContext(phone);
  const asked = [];
  const log = (req) => asked.push(new URL(req.url, 'http://x').pathname);
  try {
    const q = await open(visit, copyUrl);
    await controlled(q);
    const v = nextBuild('the fourth build');
    copyServer.on('request', log);
    await q.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    // The new cache is whole once the old one is gone (the worker activated).
    for (let i = 0; i < 150; ++i) {
      const k = await q.evaluate(() => caches.keys());
      if (k.length === 1 && k[0] === `mealcourt-${v}`) break;
      await q.waitForTimeout(200);
    }
    const page = await q.evaluate(async (name) => {
      const r = await (await caches.open(name)).match('./');
      return r ? r.text() : '';
    }, `mealcourt-${v}`);
    assert.ok(page.includes('the fourth build'), 'the cached page is the new build\'s, not the one the HTTP cache held');
    assert.ok(!asked.includes('/mealcourt.wasm'), `what did not change is not fetched again: ${asked}`);
    assert.deepEqual(errors, []);
  } finally {
    copyServer.off('request', log);
    await visit.close();
  }
});
await updates.close();
copyServer.close();

await check('without its service worker (a host that drops sw.js) the page still plays', async () => {
  const copy = mkdtempSync(join(tmpdir(), 'mealcourt-pwa-'));
  const copyServer = await serve(copy);
  const plain = await browser.newContext(phone);
  try {
    cpSync(dir, copy, { recursive: true });
    rmSync(join(copy, 'sw.js'));
    const p = await open(plain, `http://127.0.0.1:${copyServer.address().port}/?scene=walk-demo`);
    await p.waitForFunction(() => window.mealcourt.frames() > 10, null, { timeout: 10000 });
    assert.equal(await p.evaluate(() => navigator.serviceWorker.controller), null);
    assert.equal((await p.evaluate(() => window.mealcourt.dump())).scene, 'walk-demo');
    // The browser's own line about the missing script is the only one.
    assert.deepEqual(errors.filter((e) => !e.includes('(404) was received when fetching the script')), []);
  } finally {
    errors.length = 0;
    await plain.close();
    copyServer.close();
    rmSync(copy, { recursive: true, force: true });
  }
});

await finish();
