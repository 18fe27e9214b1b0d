// The browser build against the native runner on the same work: the kitchen demo's scripted run, as the
// page's replay hook runs it inside the page's WebAssembly, and as `mealcourt sim` runs it natively. The
// runs alternate, so that each pair meets the machine in the same mood; prints the best times and
// their ratios' min/median/max. Used by scripts/wasm-vs-native.sh.
// Usage: node bench.mjs WEB_BUILD_DIR NATIVE_MEALCOURT [SECONDS] [RUNS]
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve } from './server.mjs';

const [dir, nativeArg, seconds = '6000', runsText = '7'] = process.argv.slice(2);
if (!dir || !nativeArg) {
  console.error('usage: node bench.mjs WEB_BUILD_DIR NATIVE_MEALCOURT [SECONDS] [RUNS]');
  process.exit(2);
}
const nativeBin = nativeArg && resolve(nativeArg);
const root = new URL('../../', import.meta.url).pathname;
const inputPath = 'tests/game/fixtures/kitchen-loop.jsonl';
const args = ['--scene', 'kitchen-demo', '--seconds', seconds, '--input', inputPath];

// The native process on the same run: it loads the scene, runs, dumps and hashes as the page's hook does
// (and starts a process besides). Returns the hash it printed.
function native() {
  const data = mkdtempSync(join(tmpdir(), 'mc-bench-'));
  try {
    return execFileSync(nativeBin, ['sim', ...args, '--data-dir', data, '--hash'],
                        { cwd: root, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim();
  } catch (e) {
    throw new Error(`native run failed: ${e.stderr || e}`);
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const server = await serve(dir);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
});
try {
  const page = await (await browser.newContext()).newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/?scene=walk-demo`);
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready(), null, { timeout: 60000 });
  const files = { [inputPath]: readFileSync(join(root, inputPath), 'utf8') };
  const ratios = [], pairs = [];
  // One unmeasured run first: the page's WebAssembly is compiled to its faster tier while it runs.
  for (let i = -1; i < +runsText; ++i) {
    const t0 = process.hrtime.bigint();
    const nHash = native();
    const nMs = Number(process.hrtime.bigint() - t0) / 1e6;
    const w = await page.evaluate(([a, f]) => window.mealcourt.replay(a, f), [args, files]);
    if (w.exitCode !== 0) throw new Error(`page replay failed: ${w.errors}`);
    if (w.hash !== nHash) console.log(`  the hashes differ: native ${nHash}, page ${w.hash}`);
    if (i < 0) continue;
    pairs.push([nMs, w.ms]);
    ratios.push(w.ms / nMs);
  }
  ratios.sort((a, b) => a - b);
  const mid = ratios.length >> 1;
  const median = ratios.length % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
  const best = (k) => Math.min(...pairs.map((p) => p[k]));
  console.log(`  native process ${best(0).toFixed(0)} ms, page replay ${best(1).toFixed(0)} ms at best; ` +
              `page/native of ${ratios.length} pairs min/median/max ${ratios[0].toFixed(2)}/${median.toFixed(2)}/` +
              `${ratios[ratios.length - 1].toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
}
