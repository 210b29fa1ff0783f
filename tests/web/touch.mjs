// Touch play in Chromium's touch emulation, on a phone's screen turned sideways: taps start a
// game from the menu, swipes and taps play it to its end beside the buttons that pause and leave
// it, the name field brings the keyboard and its name reaches the table, and the game's demo holds
// the very keys a keyboard presses (a swipe left is Left) and replays to its end on the desktop.
// A page without touch shows none of the controls.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, started, wait, playerFolder} from './browser.mjs';

const root = new URL('../../', import.meta.url).pathname;
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');

// An iPhone's screen turned sideways. One device pixel to the CSS pixel: at two, SwiftShader's
// picture takes the renderer so long that Chromium hands each touch on seconds later.
const phone = {width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
               isLandscape: true};

// The middle of the menu's rows, as fractions of the canvas's height.
const menuRow = row => 0.364 + 0.121 * (row - 1);

export default async function ({site, shots, check}) {
  const {server, url} = await serve(site);
  const browser = await launch({});
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-touch-'));
  try {
    const log = [];
    const page = await open(browser, 'about:blank', log);
    await page.emulate({viewport: phone, userAgent: await browser.userAgent()});
    await page.goto(url + 'index.html?seed=3&fixed-step=16');
    await started(page);
    const screen = () => page.evaluate(() => document.body.dataset.screen);
    const screenIs = (name, timeout = 60000) =>
      page.waitForFunction(n => document.body.dataset.screen === n, {timeout, polling: 50}, name);
    const shown = () => page.$$eval('#touch-controls button, #touch-name-form',
                                    list => list.filter(e => !e.hidden && e.offsetParent !== null)
                                                .map(e => e.id).sort());
    const box = await page.$eval('#canvas', c => c.getBoundingClientRect().toJSON());
    const at = (fx, fy) => ({x: box.x + fx * box.width, y: box.y + fy * box.height});
    const tap = async (fx, fy) => {
      const p = at(fx, fy);
      await page.touchscreen.tap(p.x, p.y);
    };
    // A finger drawn from one point of the canvas to another in `steps` moves.
    const swipe = async (from, to, steps = 6) => {
      const a = at(...from), b = at(...to);
      await page.touchscreen.touchStart(a.x, a.y);
      for (let s = 1; s <= steps; ++s)
        await page.touchscreen.touchMove(a.x + (b.x - a.x) * s / steps, a.y + (b.y - a.y) * s / steps);
      await page.touchscreen.touchEnd();
    };
    const shot = async name => { if (shots) await page.screenshot({path: path.join(shots, name)}); };
    // The keys the canvas heard: each keydown sent to it, by its code (on this page and the next).
    const recordKeys = () => {
      window.keysSent = [];
      window.addEventListener('keydown', e => {
        if (e.target.id === 'canvas') window.keysSent.push(e.code);
      }, true);
    };
    await page.evaluateOnNewDocument(recordKeys);
    await page.evaluate(recordKeys);
    const keysSent = () => page.evaluate(() => window.keysSent.splice(0));

    await check('taps on the menu\'s rows start a game', async () => {
      await screenIs('menu');
      assert.deepEqual(await shown(), []);
      await shot('touch-menu.png');
      await tap(0.5, menuRow(1));  // New game
      await wait(1000);
      assert.deepEqual(await keysSent(), ['Enter']);
      await tap(0.5, menuRow(1));  // Classic
      await screenIs('play');
      assert.deepEqual(await keysSent(), ['Enter']);
      assert.deepEqual(await shown(), ['touch-leave', 'touch-pause']);
    });

    await check('swipes slide and drop, a tap turns, the buttons pause and leave', async () => {
      // A column's width of the glass to the side per Left or Right; down drops.
      await swipe([0.5, 0.5], [0.38, 0.52]);
      await wait(1500);
      assert.deepEqual(await keysSent(), ['ArrowLeft', 'ArrowLeft', 'ArrowLeft']);
      await tap(0.5, 0.5);
      await swipe([0.5, 0.4], [0.58, 0.42]);
      await wait(800);
      await shot('touch-game.png');
      await swipe([0.5, 0.3], [0.5, 0.7]);
      await wait(500);
      assert.deepEqual(await keysSent(), ['ArrowUp', 'ArrowRight', 'ArrowRight', 'Space']);

      await page.tap('#touch-pause');
      await screenIs('paused');
      assert.deepEqual(await shown(), ['touch-leave', 'touch-resume']);
      await page.tap('#touch-resume');
      await screenIs('play');
      await page.tap('#touch-leave');
      await screenIs('question');
      assert.deepEqual(await shown(), ['touch-no', 'touch-yes']);
      await shot('touch-question.png');
      await page.tap('#touch-no');
      await screenIs('play');
      assert.deepEqual(await keysSent(), ['KeyP', 'KeyP', 'Escape', 'KeyN']);
    });

    await check('a game played by touch reaches its end, and a tap leaves it for the name', async () => {
      // Drops in the middle, with a turn and a slide now and then, fill the glass.
      for (let n = 0; n < 60 && await screen() === 'play'; ++n) {
        if (n % 3 === 1) await tap(0.5, 0.5);
        if (n % 4 === 2) await swipe([0.5, 0.5], [n % 8 === 2 ? 0.42 : 0.58, 0.5]);
        await swipe([0.5, 0.3], [0.5, 0.7]);
        await wait(700);
      }
      await screenIs('game-over');
      await shot('touch-game-over.png');
      await tap(0.5, 0.5);
      await screenIs('name-entry');
      assert.deepEqual(await shown(), ['touch-name-form']);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'touch-name');
    });

    await check('the name typed in the field reaches the high-score table', async () => {
      await page.keyboard.type('Thumbss');
      await page.keyboard.press('Backspace');
      await wait(300);
      await shot('touch-name-entry.png');
      await page.keyboard.press('Enter');
      await screenIs('menu');
      assert.notEqual(await page.evaluate(() => document.activeElement.id), 'touch-name');
      const table = path.join(folder, 'table');
      fs.mkdirSync(table);
      const bytes = await page.evaluate(f => Array.from(FS.readFile(f)), playerFolder + '/highscores.dat');
      fs.writeFileSync(path.join(table, 'highscores.dat'), Buffer.from(bytes));
      fs.writeFileSync(path.join(table, 'read.txt'), `at 2 dump ${table}/table.json\nat 3 quit\n`);
      const run = spawnSync(desktopGame, ['--headless', '--window', '64x48', '--user-dir', table,
                                          '--script', path.join(table, 'read.txt')]);
      assert.equal(run.status, 0, String(run.stderr));
      const tables = JSON.parse(fs.readFileSync(path.join(table, 'table.json'), 'utf8')).HighScores;
      assert.ok(tables[0].some(entry => entry.name === 'Thumbs'), JSON.stringify(tables[0]));
    });

    await check('the touch game\'s demo holds the keyboard\'s keys and replays on the desktop', async () => {
      const demo = await page.evaluate(f => {
        const name = FS.readdir(f).find(n => n.endsWith('.vzdemo'));
        return FS.readFile(f + '/' + name, {encoding: 'utf8'});
      }, playerFolder + '/replays');
      for (const key of ['Left', 'Right', 'Up', 'Space', 'P', 'Esc', 'N'])
        assert.match(demo, new RegExp(`^at \\d+ down ${key}$`, 'm'), `no ${key} in the demo`);
      const file = path.join(folder, 'touch.vzdemo');
      fs.writeFileSync(file, demo);
      // The rules do not depend on the picture: a small one replays faster.
      const run = spawnSync(desktopGame, ['--headless', '--window', '64x48', '--user-dir',
                                          path.join(folder, 'replay'), '--replay', file]);
      assert.equal(run.status, 0, String(run.stderr));
    });

    await check('gestures press the player\'s own keys from config.ini', async () => {
      // Each action's first key that a keyboard sends: none sends a keypad key.
      await page.evaluate(async file => {
        const keys = '\n[Keys]\nLeft=A, Left\nTurn=Keypad 8, W\nDrop=X\n';
        FS.writeFile(file, FS.readFile(file, {encoding: 'utf8'}) + keys);
        await new Promise(resolve => FS.syncfs(false, resolve));
      }, playerFolder + '/config.ini');
      await page.goto(url + 'index.html?seed=3&fixed-step=16&game=1');
      await started(page);
      await screenIs('play');
      await swipe([0.5, 0.5], [0.45, 0.5]);
      await tap(0.5, 0.5);
      await swipe([0.5, 0.3], [0.5, 0.7]);
      await wait(800);
      assert.deepEqual(await keysSent(), ['KeyA', 'KeyW', 'KeyX']);
      assert.deepEqual(log.filter(line => line.type === 'error'), []);
    });
    await page.close();

    await check('without touch the page shows no touch controls', async () => {
      const plain = await open(browser, url + 'index.html?seed=3&fixed-step=16&game=1', []);
      await started(plain);
      await plain.waitForFunction(() => document.body.dataset.screen === 'play', {timeout: 20000});
      assert.deepEqual(await plain.$$eval('#touch-controls button, #touch-name-form',
                                          list => list.filter(e => !e.hidden).map(e => e.id)), []);
      await plain.close();
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}
