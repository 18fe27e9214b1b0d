// The court earns while the page is hidden: a tab holds the court's Web Lock and a second one does not;
// a short glance elsewhere counts nothing; hidden for an hour (the page's clock moved on while hidden),
// the page shown again shows the welcome-back card with what the court's truck line earned.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { phone, start } from './harness.mjs';

const { url, browser, check, finish } = await start('away.test.mjs');

const context = await browser.newContext(phone);
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

// 64-bit FNV-1a as 16 hex digits: how a side file names the record it goes with.
function recordHash(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
}

// A court whose truck line is open (a record from a few minutes of play on level 1), as another device
// exported it, with the court's measured rate: dollars a second it earns without the player.
const kRate = 8;
const bundle = JSON.parse(readFileSync(new URL('./fixtures/truck-line-bundle.json', import.meta.url)));
bundle['court.json'] = {
  now: {
    record: recordHash(Buffer.from(bundle['save.dat'], 'base64')),
    court: { renovations: 0, scene: 'level-1', rate: kRate, leftAt: 1700000000, owed: 0, owedSeconds: 0 },
  },
};

const away = () => page.evaluate(() => window.mealcourt.away());
// Hides or shows the page as the browser does, the page's clock moved on by `advanceMs` meanwhile.
async function setHidden(hidden, advanceMs = 0) {
  await page.evaluate(([h, ms]) => {
    window.mcClockOffset = (window.mcClockOffset || 0) + ms;
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, [hidden, advanceMs]);
}

await check('the page holds the court and takes in a bundle with its court', async () => {
  // The page's wall clock, which the test moves on while the page is hidden.
  await page.addInitScript(() => {
    const realNow = Date.now.bind(Date);
    Date.now = () => realNow() + (window.mcClockOffset || 0);
  });
  await page.goto(url);
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                             null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.mealcourt.ownsCourt()), true, 'the first tab counts absences');
  const message = await page.evaluate((text) => window.mealcourt.importSave(new TextEncoder().encode(text)),
                                      JSON.stringify(bundle));
  assert.equal(message, 'Save imported');
  await page.waitForFunction(() => window.mealcourt.frames() > 0 && window.mealcourt.away() !== null, null,
                             { timeout: 30000 });
  await page.waitForTimeout(500);
  const a = await away();
  assert.equal(a.showing, false, 'the bundle\'s time on its way is no absence');
  assert.equal(a.amount, 0);
  assert.ok(a.rate > 0, `the court earns without the player: ${JSON.stringify(a)}`);
  const court = JSON.parse(await page.evaluate(() => window.mealcourt.readFile('court.json')));
  assert.ok(Math.abs(court.now.court.leftAt - Date.now() / 1000) < 120, `left now: ${JSON.stringify(court)}`);
  assert.deepEqual(errors, []);
});

await check('a second tab on the same data counts no absence', async () => {
  const second = await context.newPage();
  await second.goto(url);
  await second.waitForFunction(() => window.mealcourt && window.mealcourt.ready(), null, { timeout: 60000 });
  assert.equal(await second.evaluate(() => window.mealcourt.ownsCourt()), false);
  await second.close();
  assert.equal(await page.evaluate(() => window.mealcourt.ownsCourt()), true, 'the first keeps the court');
});

await check('a minute hidden is a glance, not an absence', async () => {
  await setHidden(true);
  await setHidden(false, 60 * 1000);
  await page.waitForTimeout(500);
  const a = await away();
  assert.equal(a.showing, false);
  assert.equal(a.amount, 0);
});

await check('the page shown again after an hour hidden shows the welcome-back card', async () => {
  await setHidden(true);
  const left = JSON.parse(await page.evaluate(() => window.mealcourt.readFile('court.json'))).now.court;
  assert.ok(left.rate > 0, `the court's rate is kept as the page hides: ${JSON.stringify(left)}`);
  await setHidden(false, 3600 * 1000);
  await page.waitForFunction(() => window.mealcourt.away().showing, null, { timeout: 10000 });
  const a = await away();
  assert.match(a.text, /^Welcome back! Your court earned \$[\d,]+ while you were away \(1 h( \d+ min)?\)$/);
  assert.ok(a.seconds >= 3600 && a.seconds < 3600 + 120, `an hour: ${a.seconds}`);
  // The scene's share of the rate the court kept as it was left, for the hour.
  const share = (await page.evaluate(() => window.mealcourt.dump())).objects.flatMap((o) => o.components || [])
    .find((c) => c.type === 'AwayEarnings').fields.awayShare;
  assert.ok(share > 0 && share <= 1, `share ${share}`);
  assert.ok(a.amount > 0 && Math.abs(a.amount - left.rate * share * a.seconds) <= 1 + left.rate * share,
            `${a.amount} for ${a.seconds} s at ${left.rate} $/s`);
  assert.ok(a.text.includes('$' + a.amount.toLocaleString('en-US')), a.text);
  await page.waitForTimeout(300);
  const shown = (await page.evaluate(() => window.mealcourt.texts())).map((t) => t.text);
  assert.ok(shown.includes(a.text), 'the player reads it on screen');
  // Counted once, written at once: the court's file owes it.
  const court = JSON.parse(await page.evaluate(() => window.mealcourt.readFile('court.json'))).now.court;
  assert.equal(court.owed, a.amount);
  assert.deepEqual(errors, []);
});

await finish();
