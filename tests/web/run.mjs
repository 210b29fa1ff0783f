// The web build in a real browser (Debian's chromium, headless, WebGL 2 on SwiftShader or, with
// VZ_WEB_RENDERER=llvmpipe, on Mesa's llvmpipe through ANGLE): the page loads without a console
// error, the menu draws, keys start a game and move, turn and drop a figure, the player's files
// survive a reload, and a browser without WebGL 2 gets the message;
// files.mjs, query.mjs, page.mjs, touch.mjs, crossing.mjs, share.mjs and load.mjs check the rest.
// Run after scripts/web: `node tests/web/run.mjs [FOLDER]` (screenshots go to FOLDER when given).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, canvasSamples, colours, differingShare, webglRenderer} from './browser.mjs';
import {pictureChecks} from './picture.mjs';
import {musicChecks} from './music.mjs';

const shots = process.argv[2];

// A run on a renderer asked for by name (VZ_WEB_RENDERER) that this machine's chromium cannot
// start is skipped, and says so, rather than taken on another renderer.
if (process.env.VZ_WEB_RENDERER) {
  const browser = await launch();
  const page = await browser.newPage();
  const drawnBy = await webglRenderer(page);
  await browser.close();
  if (!drawnBy.toLowerCase().includes(process.env.VZ_WEB_RENDERER)) {
    console.log(`skipped: chromium here cannot draw WebGL 2 on ${process.env.VZ_WEB_RENDERER} ` +
                `(it names "${drawnBy}")`);
    process.exit(0);
  }
}
if (shots) fs.mkdirSync(shots, {recursive: true});
const site = new URL('../../build-web/bin/', import.meta.url).pathname;
const wait = ms => new Promise(resolve => setTimeout(resolve, ms));
const playerFolder = '/home/web_user/vexel-zuriz';

// The canvas's picture, sampled (screenshot saved as NAME.png when a folder is given).
async function canvasPicture(page, name) {
  const canvas = await page.$('#canvas');
  if (shots) await canvas.screenshot({path: path.join(shots, name + '.png')});
  return canvasSamples(page);
}

const errors = log => log.filter(line => line.type === 'error' || line.type === 'dialog');

const {server, url} = await serve(site);
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-'));
let failed = 0;
async function check(name, body) {
  try {
    await body();
    console.log('ok: ' + name);
  } catch (error) {
    failed++;
    console.log('FAILED: ' + name + '\n' + error.stack);
  }
}

try {
  const browser = await launch({profile});
  const log = [];
  const page = await open(browser, url + 'index.html?seed=7&fixed-step=16', log);
  // The page tells which screen the game shows, and hears of each of the game's frames. The
  // game's time runs by frames here (fixed-step), so a fade-in lasts frames, however slowly a busy
  // machine draws them: waits are counted in frames.
  const screenIs = name => page.waitForFunction(n => document.body.dataset.screen === n,
                                                {timeout: 60000, polling: 100}, name);
  await page.evaluate(() => {
    const told = Module.onTouchScreen;
    window.gameFrames = 0;
    Module.onTouchScreen = function () {
      window.gameFrames++;
      return told.apply(this, arguments);
    };
  });
  const framesPass = async count => {
    const from = await page.evaluate(() => window.gameFrames);
    await page.waitForFunction(until => window.gameFrames >= until,
                               {timeout: 60000, polling: 50}, from + count);
  };
  await screenIs('menu');
  await framesPass(60);

  await check('the page loads without a console error', async () => {
    assert.deepEqual(errors(log), []);
  });
  let menu;
  await check('the menu draws', async () => {
    menu = await canvasPicture(page, 'menu');
    assert.ok(colours(menu) > 50, `only ${colours(menu)} colours on the canvas`);
    // The menu's own motion (the title's shine, the turning bricks) changes little of it: up to
    // 0.08 of the samples in a second measured, against 0.27 between the menu and a game.
    await wait(1000);
    const later = await canvasPicture(page, 'menu-later');
    assert.ok(differingShare(menu, later) < 0.12, `the menu changed ${differingShare(menu, later)}`);
  });
  await check('keys start a game and move, turn and drop a figure', async () => {
    // New game, then the game type's menu, its first type and the start.
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Enter');
      await wait(1500);
    }
    // The game fades in from black (in about 20 frames).
    await screenIs('play');
    await framesPass(60);
    const game = await canvasPicture(page, 'game-start');
    const share = differingShare(menu, game);
    assert.ok(share > 0.15, `no game on the screen (${share} of the menu changed)`);
    for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'Space']) {
      await page.keyboard.press(key);
      await wait(300);
    }
    await framesPass(60);
    const moved = await canvasPicture(page, 'game');
    const figureMoved = differingShare(game, moved);
    assert.ok(figureMoved > 0.002 && figureMoved < 0.15, `the keys changed ${figureMoved} of the picture`);
    assert.deepEqual(errors(log), []);
  });
  await check("the player's files survive a reload", async () => {
    const before = await page.evaluate(f => FS.readdir(f), playerFolder);
    assert.ok(before.includes('debug.txt'), 'no debug.txt: ' + before.join(' '));
    await page.reload();
    await page.waitForFunction(() => typeof FS !== 'undefined' && FS.readdir, {timeout: 60000});
    await screenIs('menu');
    const after = await page.evaluate(f => FS.readdir(f), playerFolder);
    for (const name of before) assert.ok(after.includes(name), name + ' is gone after a reload');
  });
  await pictureChecks({check, browser, site, shots});
  await browser.close();

  await check('without WebGL 2 the page says so', async () => {
    const plain = await launch({webgl: false});
    const page2 = await open(plain, url + 'index.html', []);
    await page2.waitForFunction(() => document.getElementById('message') !== null, {timeout: 30000});
    // The game never starts (it would end with a message of its own).
    await wait(2000);
    const text = await page2.$eval('#status', e => e.textContent);
    assert.match(text, /WebGL 2/);
    await plain.close();
  });

  await musicChecks(url, check);
} finally {
  server.close();
  fs.rmSync(profile, {recursive: true, force: true});
}
// The checks kept in files of their own, each given what it needs.
for (const file of ['files.mjs', 'query.mjs', 'page.mjs', 'touch.mjs', 'crossing.mjs', 'share.mjs',
                    'load.mjs'])
  await (await import('./' + file)).default({site, shots, check});
process.exit(failed ? 1 : 0);
