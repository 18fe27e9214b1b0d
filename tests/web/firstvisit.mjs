// The web build's size and a new player's first visit to it, in headless chromium with a phone's profile:
// each file of the build raw, gzipped and in Brotli (at their best levels); what goes over the wire (requests
// and bytes a file, until the service worker holds the whole build; the test server sends the precompressed
// files the browser takes); and the time from the navigation to the game's first frame, unthrottled and with
// the CPU slowed 4x, as min/median/max of fresh visits (a new browser profile each: no HTTP cache, no
// worker). Prints each against its goal; exits non-zero if one is missed.
// Usage: node firstvisit.mjs BUILD_DIR [RUNS]      (scripts/web-first-visit.sh builds and runs it)
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { serve } from './server.mjs';
import { chromiumArgs, phone } from './harness.mjs';

const [dir, runsText = '7'] = process.argv.slice(2);
if (!dir) {
  console.error('usage: node firstvisit.mjs BUILD_DIR [RUNS]');
  process.exit(2);
}
const runs = Math.max(1, +runsText);
const build = JSON.parse(/^const BUILD = (.*);$/m.exec(readFileSync(join(dir, 'sw.js'), 'utf8'))[1]);
const files = build.files.length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;

// The build as a host stores it: the worker's files (the page once) and the worker itself.
const sizes = [...build.files.slice(1), 'sw.js'].map((name) => {
  const data = readFileSync(join(dir, name));
  return { name, raw: data.length, gzip: gzipSync(data, { level: 9 }).length,
           brotli: brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11,
                                                        [constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length };
});
const sum = (k) => sizes.reduce((a, f) => a + f[k], 0);
console.log(`the build: ${kb(sum('raw'))}, ${kb(sum('gzip'))} gzip, ${kb(sum('brotli'))} Brotli ` +
            `(goal 450 KB gzip: ${sum('gzip') <= 450 * 1024 ? 'met' : 'not met'})`);
for (const f of sizes.sort((a, b) => b.raw - a.raw))
  console.log(`  ${f.name.padEnd(24)} ${kb(f.raw).padStart(10)} ${kb(f.gzip).padStart(10)} gzip ${kb(f.brotli).padStart(10)} Brotli`);
const server = await serve(dir);
const url = `http://127.0.0.1:${server.address().port}/`;
let log = null;
server.on('request', (req, res) => {
  if (!log) return;
  const entry = { path: new URL(req.url, 'http://x').pathname, bytes: 0, encoding: '' };
  log.push(entry);
  res.on('finish', () => {
    entry.bytes = Number(res.getHeader('content-length') || 0);
    entry.encoding = res.getHeader('content-encoding') || 'identity';
  });
});
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: chromiumArgs,
});

// One fresh visit: the first frame's time after the navigation started, and the requests until the worker
// has cached the build and taken the page (when asked for).
async function visit(throttle, untilCached) {
  const context = await browser.newContext(phone);
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    if (throttle > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    log = [];
    await page.goto(url);
    const ms = await (await page.waitForFunction(() => window.mealcourt && window.mealcourt.firstFrameAt(), null,
                                                 { timeout: 120000, polling: 50 })).jsonValue();
    // Where the time went: the downloads' ends, the runtime's start, the first scene's start (the data folder
    // in from IndexedDB).
    const phases = await page.evaluate(() => {
      const end = (f) => (performance.getEntriesByType('resource').find((e) => e.name.endsWith(f)) || {}).responseEnd;
      return { js: end('mealcourt.js'), wasm: end('mealcourt.wasm'), data: end('mealcourt.data'),
               runtime: Module.mcRuntimeAt, start: Module.mcStartAt, frame: Module.mcFirstFrameAt };
    });
    if (untilCached) {
      await page.evaluate(() => navigator.serviceWorker.ready);
      for (let i = 0; i < 600; ++i) {
        const kept = await page.evaluate(async () => {
          const names = await caches.keys();
          return names.length === 1 ? (await (await caches.open(names[0])).keys()).length : 0;
        });
        if (kept >= files) break;
        await page.waitForTimeout(100);
      }
      await page.waitForTimeout(500);
    }
    const requests = log;
    log = null;
    return { ms, requests, phases };
  } finally {
    await context.close();
  }
}

const stats = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return { min: s[0], median: s[Math.floor(s.length / 2)], max: s[s.length - 1] };
};
const first = await visit(1, true);
const byFile = new Map();
for (const r of first.requests) {
  const e = byFile.get(r.path) || { count: 0, bytes: 0, encoding: r.encoding };
  e.count++;
  e.bytes += r.bytes;
  byFile.set(r.path, e);
}
const total = first.requests.reduce((a, r) => a + r.bytes, 0);
console.log(`first visit: ${first.requests.length} requests, ${kb(total)} over the wire`);
for (const [path, e] of [...byFile].sort((a, b) => b[1].bytes - a[1].bytes))
  console.log(`  ${path.padEnd(24)} ${String(e.count).padStart(2)}x ${kb(e.bytes).padStart(10)}  ${e.encoding}`);
const twice = [...byFile].filter(([, e]) => e.count > 1).map(([p]) => p);
console.log(`  each file once: ${twice.length ? 'no (' + twice.join(', ') + ')' : 'yes'}`);

let failed = twice.length > 0 || sum('gzip') > 450 * 1024;
for (const [throttle, goal] of [[1, 400], [4, 1200]]) {
  const times = [], phases = {};
  for (let i = 0; i < runs; ++i) {
    const v = await visit(throttle, false);
    times.push(v.ms);
    for (const [k, t] of Object.entries(v.phases)) (phases[k] ||= []).push(t || 0);
  }
  const s = stats(times);
  const met = s.median <= goal;
  failed ||= !met;
  console.log(`first frame, CPU ${throttle}x: min ${s.min.toFixed(0)} ms, median ${s.median.toFixed(0)} ms, ` +
              `max ${s.max.toFixed(0)} ms over ${runs} visits (goal ${goal} ms: ${met ? 'met' : 'not met'})`);
  console.log('  medians after the navigation: ' +
              Object.entries(phases).map(([k, t]) => `${k} ${stats(t).median.toFixed(0)} ms`).join(', '));
}
await browser.close();
server.close();
process.exit(failed ? 1 : 0);
