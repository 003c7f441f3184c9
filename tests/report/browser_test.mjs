// The model report in a real browser: Debian's Chromium, headless, driven
// through the DevTools protocol by playwright-core (tests/report/package.json;
// scripts/install-deps.sh installs it).
//
//   node browser_test.mjs REPORT CHECK EXAMPLES_DIR ERROR_DECK_DIR OUT_DIR
//
// For every example and for a deck with errors: the report is written, the
// page opens with no console error, its summary and message counts are the
// check program's JSON summary; on the examples that show it, a period or a
// layer switched changes the drawn values and the screenshot's pixels, and
// the hover text at a known element gives its value; screenshots are of
// the page's size and not blank (kept in OUT_DIR); the 3-D view draws.
//
// Chromium is the one on PATH or $DIRUDERERO_CHROMIUM. Without Chromium or
// playwright-core the test is skipped (status 77), unless CI or
// DIRUDERERO_REQUIRE_BROWSER is set: then it fails.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const [report, check, examplesDir, errorDeck, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: node browser_test.mjs REPORT CHECK EXAMPLES_DIR ERROR_DECK_DIR OUT_DIR');
  process.exit(2);
}
const required = !!(process.env.CI || process.env.DIRUDERERO_REQUIRE_BROWSER);
function unavailable(why) {
  console.error(`browser_test: ${why}`);
  process.exit(required ? 1 : 77);
}

function findChromium() {
  if (process.env.DIRUDERERO_CHROMIUM) return process.env.DIRUDERERO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch { /* not here */ }
    }
  }
  return null;
}
const chromiumPath = findChromium();
if (!chromiumPath) unavailable('no chromium on PATH (apt-get install chromium)');
let chromium;
try {
  ({ chromium } = createRequire(path.join(here, 'package.json'))('playwright-core'));
} catch {
  unavailable(`playwright-core is not installed (cd ${here} && npm ci)`);
}

let failures = 0;
function check_(ok, what) {
  if (!ok) {
    failures++;
    console.error(`FAIL: ${what}`);
  }
}
// JSON text with the keys of every object in order.
function canonical(v) {
  if (Array.isArray(v)) return `[${v.map(canonical).join(',')}]`;
  if (v && typeof v === 'object') {
    return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${canonical(v[k])}`).join(',')}}`;
  }
  return JSON.stringify(v);
}
function equal(a, b, what) {
  const sa = canonical(a), sb = canonical(b);
  check_(sa === sb, `${what}: ${sa} != ${sb}`);
}

// Runs the report and the check program on a copy of a deck folder.
function prepare(dir) {
  const name = path.basename(dir);
  const work = fs.mkdtempSync(path.join(os.tmpdir(), `report-${name}-`));
  fs.cpSync(dir, work, { recursive: true });
  const prefix = fs.readdirSync(work).find((f) => f.endsWith('.trans.dat')).replace(/\.trans\.dat$/, '');
  const r = spawnSync(report, [prefix], { cwd: work, encoding: 'utf8' });
  const c = spawnSync(check, ['--format=json', '--summary', prefix], { cwd: work, encoding: 'utf8' });
  const json = JSON.parse(c.stdout);
  const before = fs.readdirSync(work).sort();
  return { name, work, prefix, status: r.status, stderr: r.stderr, checkStatus: c.status, json,
    page: path.join(work, `${prefix}.html`), files: before };
}

// Distinct colours and size of a PNG, counted in the page itself.
async function pngStats(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { width: img.width, height: img.height, colours: colours.size };
  }, png.toString('base64'));
}

const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args });
fs.mkdirSync(outDir, { recursive: true });
const figures = [];

async function open(deck) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:') && !r.url().startsWith('blob:')) errors.push('network request: ' + r.url()); });
  const t0 = Date.now();
  await page.goto('file://' + deck.page);
  await page.evaluate(() => window.modelReport.ready);
  const firstDraw = await page.evaluate(() => window.modelReport.firstDraw);
  figures.push(`${deck.name}: ${fs.statSync(deck.page).size} bytes, first draw ${firstDraw === null ? '-' : firstDraw.toFixed(0)} ms after navigation (${Date.now() - t0} ms to ready)`);
  return { page, errors };
}

// The summary shown (table cells and embedded data) against the check program's.
async function sameSummary(page, deck) {
  const shown = await page.evaluate(() => {
    const m = JSON.parse(document.getElementById('model-data').textContent);
    const cells = {};
    for (const td of document.querySelectorAll('#periods-table td[data-key]')) {
      cells[td.dataset.period + ':' + td.dataset.key] = td.textContent;
    }
    const counts = {};
    for (const s of ['error', 'warning', 'note']) {
      counts[s] = Number(document.getElementById('messages-' + s).dataset.count);
    }
    return { summary: m.summary, cells, counts };
  });
  equal(shown.summary, deck.json.summary, `${deck.name}: embedded summary`);
  for (const p of deck.json.summary.periods) {
    for (const key of ['nodes', 'active_elements', 'specified_nodes', 'flux_nodes', 'leaky_nodes',
      'river_nodes', 'river_pieces']) {
      equal(shown.cells[`${p.period}:${key}`], String(p[key]), `${deck.name}: period ${p.period} ${key}`);
    }
    equal(shown.cells[`${p.period}:wells`], String(p.wells.length), `${deck.name}: period ${p.period} wells`);
  }
  const expected = { error: 0, warning: 0, note: 0 };
  for (const d of deck.json.diagnostics) expected[d.severity]++;
  equal(shown.counts, expected, `${deck.name}: messages by severity`);
}

// The drawn values and the canvas's pixels before and after a change.
async function changes(page, canvas, set0, set1, what) {
  await page.evaluate((s) => window.modelReport.set(s), set0);
  const a = await page.evaluate(() => JSON.parse(JSON.stringify(window.modelReport.drawn)));
  const pa = await page.locator(canvas).screenshot();
  await page.evaluate((s) => window.modelReport.set(s), set1);
  const b = await page.evaluate(() => JSON.parse(JSON.stringify(window.modelReport.drawn)));
  const pb = await page.locator(canvas).screenshot();
  const key = canvas === '#plan' ? 'plan' : 'section';
  check_(a[key].sum !== b[key].sum, `${what}: drawn values unchanged (${a[key].sum})`);
  check_(!pa.equals(pb), `${what}: pixels unchanged`);
}

// The hover text with the pointer at plan coordinates (x, y).
async function hoverAt(page, x, y) {
  const box = await page.locator('#plan').boundingBox();
  const p = await page.evaluate(([x, y]) => window.modelReport.planPixel(x, y), [x, y]);
  await page.mouse.move(box.x + p[0], box.y + p[1]);
  await page.waitForFunction(() => document.getElementById('hover').textContent.includes('('));
  return page.locator('#hover').textContent();
}

try {
  // The example folders that hold a deck.
  const examples = fs.readdirSync(examplesDir).sort().map((d) => path.join(examplesDir, d))
    .filter((d) => fs.statSync(d).isDirectory() && fs.readdirSync(d).some((f) => f.endsWith('.trans.dat')));
  check_(examples.length >= 4, `only ${examples.length} example decks in ${examplesDir}`);
  for (const dir of examples) {
    const deck = prepare(dir);
    equal(deck.status, 0, `${deck.name}: report status (${deck.stderr.trim()})`);
    check_(!deck.files.includes('Kalvo.tmp') && !deck.files.some((f) => f.endsWith('.log')),
      `${deck.name}: the report wrote a data file or log: ${deck.files}`);
    const { page, errors } = await open(deck);
    await sameSummary(page, deck);
    if (deck.name === 'confined') {
      // The lens: kx 0.5 in the lower elements between x 800 and 1200,
      // 10 elsewhere; the upper layer all 10.
      await changes(page, '#plan', { field: 'kx', layer: 0 }, { field: 'kx', layer: 2 }, 'confined: layer');
      await page.evaluate(() => window.modelReport.set({ field: 'kx', layer: 0 }));
      const text = await hoverAt(page, 900, 500);
      check_(text.includes('element (5, 3, 1)') && text.includes('Hydraulic conductivity, x: 0.5 m/d'),
        `confined: hover at the lens: ${JSON.stringify(text)}`);
      const outside = await hoverAt(page, 300, 500);
      check_(outside.includes('element (2, 3, 1)') && outside.includes(': 10 m/d'),
        `confined: hover outside the lens: ${JSON.stringify(outside)}`);
      await page.evaluate(() => window.modelReport.set({ field: 'initial_head', layer: 1 }));
      const head = await hoverAt(page, 1000, 400);
      check_(head.includes('node (6, 3, 2)') && head.includes('Initial head: 27.5 m'),
        `confined: hover at a node's initial head: ${JSON.stringify(head)}`);
      // The lens in plan and in the section through row 3, for the guide's picture.
      await page.evaluate(() => window.modelReport.set({ field: 'kx', layer: 0, axis: 'x', row: 2 }));
      await hoverAt(page, 900, 500);
    }
    if (deck.name === 'multi_period') {
      // The west face's specified head: 18 m in period 1, 17.5 m in period 2.
      await changes(page, '#plan', { field: 'specified_head', layer: 3, period: 0 },
        { field: 'specified_head', layer: 3, period: 1 }, 'multi_period: period');
      const text = await hoverAt(page, 0, 200);
      check_(text.includes('node (1, 3, 4)') && text.includes('Specified head: 17.5 m'),
        `multi_period: hover at the west face in period 2: ${JSON.stringify(text)}`);
      await changes(page, '#section', { field: 'kx', axis: 'x', row: 2, period: 0 },
        { field: 'boundary', axis: 'x', row: 2, period: 0 }, 'multi_period: section array');
    }
    if (deck.name === 'steady_river') {
      await page.click('#show3d');
      await page.waitForFunction(() => window.modelReport.view3d.faces > 0 ||
        document.getElementById('view3d-info').textContent.includes('fail'), null, { timeout: 20000 });
      const info = await page.locator('#view3d-info').textContent();
      check_(!info.includes('fail') && !info.includes('no WebGL'), `steady_river: 3-D view: ${info}`);
      const shot = await page.locator('#view3d-canvas').screenshot({ path: path.join(outDir, 'report_3d_steady_river.png') });
      const stats = await pngStats(page, shot);
      check_(stats.colours > 20, `steady_river: 3-D view blank (${stats.colours} colours)`);
    }
    const views = await page.locator('#views').screenshot({ path: path.join(outDir, `report_${deck.name}.png`) });
    const stats = await pngStats(page, views);
    const box = await page.locator('#views').boundingBox();
    check_(Math.abs(stats.width - box.width) <= 2 && Math.abs(stats.height - box.height) <= 2,
      `${deck.name}: screenshot ${stats.width}x${stats.height}, views ${box.width}x${box.height}`);
    check_(stats.colours > 10, `${deck.name}: screenshot blank (${stats.colours} colours)`);
    equal(errors, [], `${deck.name}: console errors`);
    await page.close();
  }

  // A deck with errors: the report is still written, with its messages.
  const bad = prepare(errorDeck);
  equal(bad.status, 1, `${bad.name}: report status`);
  equal(bad.checkStatus, 1, `${bad.name}: check status`);
  const { page, errors } = await open(bad);
  await sameSummary(page, bad);
  const first = bad.json.diagnostics.find((d) => d.severity === 'error' && d.line);
  const shown = await page.locator('#messages-error .message').first().textContent();
  check_(shown.includes(`${first.file}:${first.line}`) && shown.includes(first.message.split('\n')[0]),
    `${bad.name}: first error shown as ${JSON.stringify(shown)}`);
  if (first.source) check_(shown.includes(first.source.trim()), `${bad.name}: source line not shown`);
  await page.locator('#messages').screenshot({ path: path.join(outDir, `report_messages_${bad.name}.png`) });
  equal(errors, [], `${bad.name}: console errors`);
  await page.close();
} finally {
  await browser.close();
}
for (const f of figures) console.log(f);
if (failures) {
  console.error(`browser_test: ${failures} failure(s)`);
  process.exit(1);
}
console.log('browser_test: all checks passed');
