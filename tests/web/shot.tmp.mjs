import { chromium } from 'playwright-core';
import { serve } from './server.mjs';
const server = await serve(process.argv[2]);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
  args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--no-sandbox'] });
const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
const page = await context.newPage();
await page.goto(url + (process.argv[3] || '?scene=level-1'));
await page.waitForFunction(() => window.mealcourt && window.mealcourt.ready() && window.mealcourt.frames() > 2, null, { timeout: 60000 });
await page.waitForTimeout(Number(process.argv[4] || 1500));
await page.screenshot({ path: '/tmp/shots/a.png' });
await page.touchscreen.tap(25, 25);
await page.waitForTimeout(300);
await page.screenshot({ path: '/tmp/shots/b.png' });
await browser.close(); server.close();
