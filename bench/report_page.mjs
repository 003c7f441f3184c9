// Opens a model report in headless Chromium (Debian's, through
// playwright-core of tests/report) and prints the page's size and the time
// from navigation to its first drawn view, over several loads.
//
//   node bench/report_page.mjs PAGE.html [LOADS]
//
// After the last load it also times the 3-D view's first drawing (WebGL
// through SwiftShader, Chromium's software renderer).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [page, loads = '3'] = process.argv.slice(2);
const { chromium } = createRequire(path.join(here, '../tests/report/package.json'))('playwright-core');
const executablePath = process.env.DIRUDERERO_CHROMIUM || '/usr/bin/chromium';
const browser = await chromium.launch({ executablePath, headless: true,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'] });
const times = [];
for (let n = 0; n < Number(loads); n++) {
  const p = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  p.on('pageerror', (e) => errors.push(String(e)));
  p.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await p.goto('file://' + path.resolve(page));
  await p.evaluate(() => window.modelReport.ready);
  const first = await p.evaluate(() => window.modelReport.firstDraw);
  if (errors.length) console.error('errors:', errors);
  times.push(first);
  if (n + 1 === Number(loads)) {
    const t0 = Date.now();
    await p.click('#show3d');
    await p.waitForFunction(() => window.modelReport.view3d.faces > 0 ||
      document.getElementById('view3d-info').textContent.includes('fail'), null, { timeout: 60000 });
    console.log(`3-D view: ${await p.locator('#view3d-info').textContent()} in ${Date.now() - t0} ms`);
  }
  await p.close();
}
await browser.close();
times.sort((a, b) => a - b);
console.log(`${page}: ${fs.statSync(page).size} bytes; first draw ${times.map((t) => t.toFixed(0)).join(', ')} ms ` +
  `after navigation (median ${times[Math.floor(times.length / 2)].toFixed(0)} ms)`);
