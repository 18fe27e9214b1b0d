// What every browser test file shares: the build folder from the command line served on localhost,
// Debian's chromium launched headless with software WebGL, a phone's profile, and `check` printing one
// TAP-like line a check.
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';

// Headless chromium drawing WebGL in software, quiet on the network; as root, without its sandbox.
export const chromiumArgs = [
  '--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist', '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--no-first-run', '--disable-dev-shm-usage',
  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
];

export async function start(file) {
  const dir = process.argv[2];
  if (!dir) {
    console.error(`usage: node ${file} BUILD_DIR`);
    process.exit(2);
  }
  const server = await serve(dir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: chromiumArgs,
  });
  let failures = 0;
  return {
    dir, server, url, browser,
    async check(name, fn) {
      try {
        await fn();
        console.log(`ok - ${name}`);
      } catch (e) {
        failures++;
        console.log(`not ok - ${name}\n  ${String(e && e.stack || e).split('\n').join('\n  ')}`);
      }
    },
    async finish() {
      await browser.close();
      server.close();
      process.exit(failures ? 1 : 0);
    },
  };
}

export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
