// The same frames on both builds: the web build's screenshots (made by the game, as --screenshot
// makes them) of the menu, a game with a full glass and the high-score page, each against the
// desktop build's headless screenshot of the same frame, with the same seed, fixed step and key
// script.
//
// The metric: the share of pixels whose colour differs by more than 40 in any channel must stay
// under 3%, and the mean difference per channel under 4. The two software rasterizers (llvmpipe,
// SwiftShader) differ along the edges of the bricks and glyphs only; a wrong layout, colour or
// text moves far more. Each screen against another one must fail it.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, open, storeFiles} from './browser.mjs';

const root = new URL('../../', import.meta.url).pathname;
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');
const frame = {seed: 7, fixedStep: 16};

// A Classic table in highscores.dat's own format: each byte of a rank's entry (name, 255, points,
// 32) XORed with the rank's mask; the other three tables are empty.
function highScores() {
  const masks = [0x5A, 0xC3, 0x2E, 0x91, 0x6B, 0xD4, 0x37, 0xA8, 0x1F, 0xE6];
  const classic = [['Ada', 48210], ['Grace', 41775], ['Linus', 35120], ['Margaret', 30460],
                   ['Ken', 24980], ['Barbara', 19315], ['Dennis', 15020], ['Frances', 9870],
                   ['Edsger', 6240], ['Alan', 3105]];
  const bytes = [];
  for (const table of [classic, ...Array(3).fill(Array(10).fill(['Noname', 0]))]) {
    table.forEach(([name, points], rank) => {
      for (const b of [...Buffer.from(name), 255, ...Buffer.from(String(points)), 32])
        bytes.push(b ^ masks[rank]);
    });
  }
  return Buffer.from(bytes);
}

// The glass filled to its fourteenth row, each row with one gap, and a figure coming down.
function fullGlass() {
  let script = '';
  for (let row = 1; row <= 14; ++row) {
    const cells = Array.from({length: 10}, (_, column) => String(1 + (row + column) % 7));
    cells[(row * 3) % 10] = '.';
    script += `at 0 glass ${row} ${cells.join('')}\n`;
  }
  return script + 'at 0 next 3 1\nat 0 current 5 1\nat 20 tap Left\nat 40 tap Up\nat 60 quit\n';
}

// The screens compared: how each is reached, from the same start on both builds.
const screens = [
  {name: 'menu', frames: 120},
  {name: 'full-glass', game: 1, script: fullGlass()},
  {name: 'high-scores', script: 'at 30 tap Down\nat 40 tap Down\nat 50 tap Enter\nat 150 quit\n',
   files: {'highscores.dat': highScores()}},
];

export const limits = {differingShare: 0.03, meanDifference: 4};

// Compares two pictures given as PNG bytes, decoded by the browser; resolves to the share of
// clearly differing pixels and the mean difference per channel.
export async function comparePictures(page, a, b) {
  return page.evaluate(async (a, b) => {
    async function pixels(base64) {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      const g = c.getContext('2d');
      g.drawImage(image, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    }
    const [p, q] = [await pixels(a), await pixels(b)];
    if (p.width !== q.width || p.height !== q.height)
      return {size: `${p.width}x${p.height} against ${q.width}x${q.height}`};
    let differing = 0, sum = 0;
    for (let i = 0; i < p.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(p.data[i + c] - q.data[i + c]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > 40) differing++;
    }
    const count = p.data.length / 4;
    return {differingShare: differing / count, meanDifference: sum / (3 * count)};
  }, a.toString('base64'), b.toString('base64'));
}

export function withinLimits(result) {
  return !result.size && result.differingShare < limits.differingShare &&
         result.meanDifference < limits.meanDifference;
}

// The command line's options for `screen` and its script's file name.
function options(screen) {
  const list = [['seed', frame.seed], ['fixed-step', frame.fixedStep]];
  if (screen.frames) list.push(['frames', screen.frames]);
  if (screen.game) list.push(['game', screen.game]);
  if (screen.script) list.push(['script', screen.name + '.txt']);
  return list;
}

// The desktop build's headless screenshot of `screen`; its script is in `folder`.
function desktopScreenshot(folder, screen) {
  const file = path.join(folder, screen.name + '-desktop.png');
  const user = path.join(folder, screen.name + '-user');
  fs.mkdirSync(user, {recursive: true});
  for (const [name, bytes] of Object.entries(screen.files || {}))
    fs.writeFileSync(path.join(user, name), bytes);
  const args = ['--headless', '--user-dir', user, '--screenshot', file];
  for (const [name, value] of options(screen))
    args.push('--' + name, name === 'script' ? path.join(folder, value) : String(value));
  execFileSync(desktopGame, args, {stdio: ['ignore', 'ignore', 'inherit']});
  return fs.readFileSync(file);
}

// The web build's screenshot of `screen`, read out of the page's file system; its script is
// served beside the page, its files are put into the browser's storage first.
async function webScreenshot(browser, url, screen) {
  if (screen.files) await storeFiles(browser, url, screen.files);
  const query = options(screen).map(([name, value]) => `${name}=${value}`).join('&');
  const page = await open(browser, url + `index.html?${query}&screenshot=shot.png`, []);
  await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath &&
                                   FS.analyzePath('/tmp/shot.png').exists,
                             {timeout: 120000, polling: 250});
  const bytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tmp/shot.png'))));
  return {page, bytes};
}

export async function pictureChecks({check, browser, site, shots}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-picture-'));
  for (const screen of screens.filter(s => s.script))
    fs.writeFileSync(path.join(folder, screen.name + '.txt'), screen.script);
  const {server, url} = await serve([site, folder]);
  try {
    const desktop = screens.map(screen => desktopScreenshot(folder, screen));
    for (const [index, screen] of screens.entries()) {
      await check(`the ${screen.name} screen matches the desktop build's picture of the same frame`,
                  async () => {
        const {page, bytes} = await webScreenshot(browser, url, screen);
        if (shots) {
          fs.writeFileSync(path.join(shots, `${screen.name}-web-frame.png`), bytes);
          fs.writeFileSync(path.join(shots, `${screen.name}-desktop-frame.png`), desktop[index]);
        }
        const same = await comparePictures(page, bytes, desktop[index]);
        assert.ok(withinLimits(same), `the ${screen.name} screen differs: ` + JSON.stringify(same));
        // The metric must tell screens apart: another screen is not this one.
        const other = screens[(index + 1) % screens.length];
        const wrong = await comparePictures(page, bytes, desktop[(index + 1) % screens.length]);
        assert.ok(!withinLimits(wrong),
                  `the ${other.name} screen passed for the ${screen.name} screen: ` + JSON.stringify(wrong));
        console.log(`  ${screen.name}: ${(100 * same.differingShare).toFixed(2)}% of pixels differ, ` +
                    `mean ${same.meanDifference.toFixed(2)}; against the ${other.name} screen ` +
                    `${(100 * wrong.differingShare).toFixed(1)}%, mean ${wrong.meanDifference.toFixed(1)}`);
        await page.close();
      });
    }
  } finally {
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}
