// The settings card on a phone, through its real touches: the switches survive a reload, the mute
// silences what the speakers are fed, the pause stops the game's clock, and a file that is not a save
// changes nothing when imported (while a save exported from the card goes back in).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { phone, start } from './harness.mjs';

const { dir, url, browser, check, finish } = await start('settings.test.mjs');

const context = await browser.newContext({ ...phone, acceptDownloads: true });
// The phone's vibrator, counted.
await context.addInitScript(() => {
  window.__vibrations = 0;
  navigator.vibrate = () => { window.__vibrations++; return true; };
});
const page = await context.newPage();
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

const settings = () => page.evaluate(() => window.mealcourt.settings());
async function ready() {
  await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2,
                             null, { timeout: 60000 });
}
// Taps the card's button for `action` where the player sees it: framebuffer pixels (y up) to the page's.
// A loaded machine handles the touch and draws its frames late: wait for the card to change (unless the
// button only starts something outside it), then for two frames drawn since.
const cardState = () => page.evaluate(() => {
  const s = window.mealcourt.settings();
  return JSON.stringify([s.open, s.paused, s.music, s.sound, s.vibration]);
});
async function tap(action, { changes = true } = {}) {
  const s = await settings();
  const b = s.buttons.find((x) => x.action === action);
  assert.ok(b, `no "${action}" button among ${s.buttons.map((x) => x.action)}`);
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height,
                                          window.innerWidth, window.innerHeight]);
  const sx = size[2] / size[0], sy = size[3] / size[1];
  const before = await cardState();
  await page.touchscreen.tap(((b.min[0] + b.max[0]) / 2) * sx, size[3] - ((b.min[1] + b.max[1]) / 2) * sy);
  if (changes) await page.waitForFunction((was) => {
    const s = window.mealcourt.settings();
    return JSON.stringify([s.open, s.paused, s.music, s.sound, s.vibration]) !== was;
  }, before, { timeout: 15000 });
  const frames = await page.evaluate(() => window.mealcourt.frames());
  await page.waitForFunction((f) => window.mealcourt.frames() >= f + 2, frames, { timeout: 15000 });
}
const saveBytes = () => page.evaluate(() => {
  try { return Array.from(Module.FS.readFile('/data/save.dat')); } catch (e) { return null; }
});
const gameTime = () => page.evaluate(() => window.mealcourt.dump().time);

await check('the settings card opens from the gear and its switches survive a reload', async () => {
  await page.goto(url + '?scene=level-1');
  await ready();
  let s = await settings();
  assert.equal(s.open, false);
  assert.deepEqual([s.music, s.sound, s.vibration], [true, true, true], 'a first visit has everything on');
  await tap('open');
  s = await settings();
  assert.equal(s.open, true);
  const labels = (await page.evaluate(() => window.mealcourt.texts())).map((t) => t.text);
  for (const want of ['Settings', 'Music', 'Sound', 'Vibration', 'Pause', 'Export save', 'Import save'])
    assert.ok(labels.includes(want), `"${want}" on the card: ${labels}`);
  await page.evaluate(() => window.mealcourt.pulse());
  assert.equal(await page.evaluate(() => window.__vibrations), 1, 'a pulse vibrates the phone');
  await tap('music');
  await tap('vibration');
  s = await settings();
  assert.deepEqual([s.music, s.sound, s.vibration], [false, true, false]);
  await page.evaluate(() => window.mealcourt.pulse());
  assert.equal(await page.evaluate(() => window.__vibrations), 1, 'with vibration off the pulse stays still');
  await page.waitForFunction(() => window.mealcourt.syncs().idle, null, { timeout: 10000 });
  await page.reload();
  await ready();
  s = await settings();
  assert.deepEqual([s.music, s.sound, s.vibration], [false, true, false], 'as the player left them');
  assert.equal(s.open, false, 'the card is closed on a new visit');
  // Back on for the checks below.
  await tap('open');
  await tap('music');
  await tap('vibration');
  await tap('close');
  s = await settings();
  assert.deepEqual([s.music, s.sound, s.vibration, s.open], [true, true, true, false]);
});

await check('with sound and music off nothing reaches the speakers', async () => {
  // What the speakers get: the OpenAL context's master gain through an analyser.
  const level = async (ms) => page.evaluate(async (ms) => {
    const g = Module.mcAudioGraph();
    if (!window.__meter) {
      const an = g.context.createAnalyser();
      an.fftSize = 2048;
      g.master.connect(an);
      window.__meter = an;
    }
    const buf = new Float32Array(window.__meter.fftSize);
    let peak = 0;
    const until = performance.now() + ms;
    while (performance.now() < until) {
      window.__meter.getFloatTimeDomainData(buf);
      for (const v of buf) peak = Math.max(peak, Math.abs(v));
      await new Promise((r) => setTimeout(r, 20));
    }
    return peak;
  }, ms);
  let graph = await page.evaluate(() => window.mealcourt.audioGraph());
  assert.ok(graph, 'the page has an audio context');
  assert.equal(graph.state, 'running', 'the first touch started the audio');
  await page.evaluate(() => { for (const c of ['unlock', 'upgrade', 'money', 'serve']) window.mealcourt.playCue(c); });
  const loud = await level(400);
  assert.ok(loud > 0.01, `the effects sound with the switches on (peak ${loud})`);
  await tap('open');
  await tap('sound');
  await tap('music');
  await tap('close');
  await page.waitForTimeout(200);
  await page.evaluate(() => { for (const c of ['unlock', 'upgrade', 'money', 'serve', 'pickup']) window.mealcourt.playCue(c); });
  graph = await page.evaluate(() => window.mealcourt.audioGraph());
  assert.equal(graph.masterGain, 0, 'the master gain is shut');
  assert.equal(graph.playing, 0, 'no source plays');
  const quiet = await level(500);
  assert.equal(quiet, 0, 'silence at the speakers');
  const s = await settings();
  assert.deepEqual([s.sound, s.music, s.audio.soundOn, s.audio.musicOn], [false, false, false, false]);
  await tap('open');
  await tap('sound');
  await tap('music');
  await tap('close');
});

await check('the pause stops the game clock and a touch starts it again', async () => {
  await tap('open');
  const t0 = await gameTime();
  await page.waitForTimeout(300);
  assert.equal(await gameTime(), t0, 'no game time passes while the card is open');
  await tap('pause');
  let s = await settings();
  assert.deepEqual([s.paused, s.open], [true, false]);
  const frames = await page.evaluate(() => window.mealcourt.frames());
  const t1 = await gameTime();
  await page.waitForTimeout(1000);
  assert.equal(await gameTime(), t1, 'no game time passes while paused');
  assert.ok(await page.evaluate(() => window.mealcourt.frames()) > frames + 1, 'the page still draws');
  const labels = (await page.evaluate(() => window.mealcourt.texts())).map((t) => t.text);
  assert.ok(labels.includes('Paused') && labels.includes('Tap to resume'), `${labels}`);
  await tap('resume');
  s = await settings();
  assert.equal(s.paused, false);
  await page.waitForTimeout(500);
  assert.ok(await gameTime() > t1 + 0.2, 'the clock runs again');
});

await check('an imported file that is not a save changes nothing; an exported save goes back in', async () => {
  await page.evaluate(() => window.mealcourt.saveNow());
  const before = await saveBytes();
  assert.ok(before && before.length > 100, 'a save to protect');
  // Export through the card: the download is one bundle, save.dat in it byte for byte.
  await tap('open');
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: 15000 }), tap('export', { changes: false })]);
  assert.equal(download.suggestedFilename(), 'mealcourt-save.json');
  const exportedText = readFileSync(await download.path(), 'utf8');
  const bundle = JSON.parse(exportedText);
  assert.equal(bundle.mealcourt, 'save bundle');
  const plain = await saveBytes();
  assert.deepEqual(Array.from(Buffer.from(bundle['save.dat'], 'base64')), plain,
                   'the same bytes as the data folder holds');

  const damaged = Buffer.from(plain);
  for (let i = 20; i < damaged.length; i += 7) damaged[i] ^= 0x5a;
  const badPart = JSON.parse(exportedText);
  badPart['level.json'] = { scene: 'level-99' };
  const money = (await page.evaluate(() => window.mealcourt.dump())).objects
    .flatMap((o) => o.components || []).find((c) => c.type === 'PlayerMoneyData').fields.TotalMoney;
  for (const [name, bytes, refusal] of [['damaged.dat', damaged, /^Not a Mealcourt save/],
                                        ['notes.txt', Buffer.from('hello, not a save'), /^Not a Mealcourt save/],
                                        ['bad.json', Buffer.from(JSON.stringify(badPart)),
                                         /^Save not imported \(level\.json: /]]) {
    const onDisk = await saveBytes();
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 15000 }), tap('import', { changes: false })]);
    await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer: bytes });
    await page.waitForFunction((r) => new RegExp(r).test(window.mealcourt.settings().message), refusal.source,
                               { timeout: 10000 });
    // Read from a drawn frame at once: the line does not stay for ever, and a loaded machine takes its time
    // over the checks below.
    const reads = await page.waitForFunction(
      (r) => window.mealcourt.texts().some((t) => new RegExp(r).test(t.text)), refusal.source,
      { timeout: 10000 }).then(() => true, () => false);
    assert.ok(reads, `${name}: the player reads why`);
    assert.deepEqual(await saveBytes(), onDisk, `${name}: the save file is untouched`);
    const now = (await page.evaluate(() => window.mealcourt.dump())).objects
      .flatMap((o) => o.components || []).find((c) => c.type === 'PlayerMoneyData').fields.TotalMoney;
    assert.equal(now, money, `${name}: the wallet is untouched`);
  }

  // The bundle goes back in, and so does a plain save.dat, as it always did.
  for (const [name, bytes] of [['mealcourt-save.json', Buffer.from(exportedText)], ['save.dat', Buffer.from(plain)]]) {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', { timeout: 15000 }), tap('import', { changes: false })]);
    await chooser.setFiles({ name, mimeType: 'application/octet-stream', buffer: bytes });
    await page.waitForFunction(() => window.mealcourt.settings().message === 'Save imported', null, { timeout: 10000 });
    // The message stays until the next; a new one must be told apart from it.
    await page.evaluate(() => window.mealcourt.importSave(new Uint8Array(0)));
  }
  await tap('close');
  assert.deepEqual(errors, []);
});

await finish();
