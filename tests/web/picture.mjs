// The same frame on both builds: the web build's screenshot of the menu (made by the game, as
// --screenshot makes it) against the desktop build's headless screenshot of the same frame, with
// the same seed and fixed step.
//
// The metric: the share of pixels whose colour differs by more than 40 in any channel must stay
// under 3%, and the mean difference per channel under 4. The two software rasterizers (llvmpipe,
// SwiftShader) differ along the edges of the bricks and glyphs only; a wrong layout, colour or
// text moves far more. The game screen against the menu must fail it.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const root = new URL('../../', import.meta.url).pathname;
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');
const frame = {seed: 7, fixedStep: 16, frames: 120};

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

// The desktop build's headless screenshot after `frames` frames; `game` starts that game type.
export function desktopScreenshot(folder, name, {game} = {}) {
  const file = path.join(folder, name + '-desktop.png');
  const args = ['--headless', '--user-dir', path.join(folder, name + '-user'), '--seed',
                String(frame.seed), '--fixed-step', String(frame.fixedStep), '--frames',
                String(frame.frames), '--screenshot', file];
  if (game !== undefined) args.push('--game', String(game));
  execFileSync(desktopGame, args, {stdio: ['ignore', 'ignore', 'inherit']});
  return fs.readFileSync(file);
}

// The web build's screenshot of the same frame, read out of the page's file system.
export async function webScreenshot(browser, open, url, {game} = {}) {
  let query = `seed=${frame.seed}&fixed-step=${frame.fixedStep}&frames=${frame.frames}` +
              '&screenshot=shot.png';
  if (game !== undefined) query += `&game=${game}`;
  const log = [];
  const page = await open(browser, url + 'index.html?' + query, log);
  await page.waitForFunction(() => typeof FS !== 'undefined' && FS.analyzePath &&
                                   FS.analyzePath('/tmp/shot.png').exists,
                             {timeout: 120000, polling: 250});
  const bytes = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/tmp/shot.png'))));
  return {page, bytes, log};
}

export async function pictureChecks({check, browser, open, url, shots}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-picture-'));
  try {
    await check("the menu matches the desktop build's picture of the same frame", async () => {
      const desktopMenu = desktopScreenshot(folder, 'menu');
      const desktopGameScreen = desktopScreenshot(folder, 'game', {game: 1});
      const {page, bytes} = await webScreenshot(browser, open, url);
      if (shots) {
        fs.writeFileSync(path.join(shots, 'menu-web-frame.png'), bytes);
        fs.writeFileSync(path.join(shots, 'menu-desktop-frame.png'), desktopMenu);
      }
      const same = await comparePictures(page, bytes, desktopMenu);
      assert.ok(withinLimits(same), 'the menu differs: ' + JSON.stringify(same));
      // The metric must tell screens apart: the game screen is not the menu.
      const wrong = await comparePictures(page, bytes, desktopGameScreen);
      assert.ok(!withinLimits(wrong), 'the game screen passed for the menu: ' + JSON.stringify(wrong));
      console.log(`  menu: ${(100 * same.differingShare).toFixed(2)}% of pixels differ, mean ` +
                  `${same.meanDifference.toFixed(2)}; the game screen: ` +
                  `${(100 * wrong.differingShare).toFixed(1)}%, mean ${wrong.meanDifference.toFixed(1)}`);
      await page.close();
    });
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}
