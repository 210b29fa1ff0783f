// The page around the game, in a browser that keeps the autoplay rule and a screen of two device
// pixels to the CSS pixel: the canvas has a pixel for each of the screen's and the game's frame
// fills it; the menu runs before the sound may start and the first key starts it; keys reach the
// game only while its canvas has the focus, which keeps arrows and Space from scrolling the page;
// Alt+Enter and the button switch to full screen and back.
import assert from 'node:assert/strict';
import path from 'node:path';
import {serve, launch, open, wait, canvasSamples, colours, differingShare} from './browser.mjs';

export default async function ({site, shots, check}) {
  const {server, url} = await serve(site);
  const browser = await launch({autoplay: false});
  try {
    const log = [];
    const game = await open(browser, 'about:blank', log);
    await game.setViewport({width: 320, height: 300, deviceScaleFactor: 2});
    await game.goto(url + 'index.html?seed=7&fixed-step=16');
    // Until the first key, the page is read without puppeteer's evaluate, which acts as the
    // player's gesture and would let the sound start.
    const cdp = await game.createCDPSession();
    const quietly = async expression =>
      (await cdp.send('Runtime.evaluate', {expression, returnByValue: true})).result.value;
    const audioState = 'Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state';
    for (let i = 0; i < 240 && !await quietly(audioState); ++i) await wait(250);
    const screen = 'document.body.dataset.screen';
    for (let i = 0; i < 240 && await quietly(screen) !== 'menu'; ++i) await wait(250);
    await wait(1000);

    await check('the menu runs before the first key; the first key starts the sound', async () => {
      assert.equal(await quietly(audioState), 'suspended');
      const menu = colours(await canvasSamples(game));
      assert.ok(menu > 50, `${menu} colours on the menu`);
      await game.keyboard.press('ArrowDown');
      await wait(300);
      assert.equal(await quietly(audioState), 'running');
    });

    await check('the canvas has a pixel for each of the screen\'s, and the frame fills it', async () => {
      const size = await game.$eval('#canvas', c => ({
        width: c.width, height: c.height, css: c.getBoundingClientRect().toJSON()}));
      assert.equal(size.css.width, 320);
      assert.equal(size.css.height, 240);
      assert.equal(size.width, 640);
      assert.equal(size.height, 480);
      // The menu drawn at the old size would leave the right half and the bottom half bare. The
      // game hears of a new size between frames: a busy machine may take a few of its frames.
      let corner = 0;
      for (let i = 0; i < 40 && corner <= 30; ++i, await wait(250))
        corner = colours(await canvasSamples(game, [0.5, 0.5, 1, 1]));
      assert.ok(corner > 30, `${corner} colours in the bottom right quarter`);
      if (shots) await game.screenshot({path: path.join(shots, 'page-dpr2.png')});
    });

    await check('keys reach the game only while its canvas has the focus', async () => {
      // A page long enough to scroll, as a page holding the game may be; what became of each key
      // is noted once every handler had it.
      await game.evaluate(() => {
        document.documentElement.style.overflow = 'auto';
        document.body.style.overflow = 'visible';
        document.body.style.height = '3000px';
        window.keysSeen = [];
        for (const type of ['keydown', 'keypress']) {
          window.addEventListener(type, e => window.keysSeen.push(
            `${type} ${e.code} ${e.target.id} ${e.defaultPrevented ? 'kept' : 'passed'}`));
        }
      });
      const seen = () => game.evaluate(() => window.keysSeen.splice(0));
      // The longer page may bring a scroll bar, and the canvas fits itself to what is left: the
      // picture to compare with is taken once the frame has settled at its size.
      let before = await canvasSamples(game);
      for (let i = 0; i < 20; ++i) {
        await wait(500);
        const now = await canvasSamples(game);
        const settled = now.length === before.length && differingShare(before, now) < 0.12;
        before = now;
        if (settled) break;
      }
      await game.click('#show-files');
      for (const key of ['ArrowDown', 'Enter']) await game.keyboard.press(key);
      await wait(800);
      assert.deepEqual(await seen(), ['keydown ArrowDown show-files passed',
                                      'keydown Enter show-files passed',
                                      'keypress Enter show-files passed']);
      // The menu's own motion changes up to 0.08 of it in a second; Enter on its menu, a page
      // of its own, far more.
      const share = differingShare(before, await canvasSamples(game));
      assert.ok(share < 0.12, `the game heard the keys: ${share} of the menu changed`);

      await game.click('#canvas');
      assert.equal(await game.evaluate(() => document.activeElement.id), 'canvas');
      const scrolled = () => game.evaluate(() => window.scrollY);
      const top = await scrolled();  // puppeteer's click may scroll the canvas into view
      for (const key of ['ArrowDown', 'ArrowUp', 'Space']) await game.keyboard.press(key);
      await wait(300);
      assert.equal(await scrolled(), top, 'the game\'s keys scrolled the page');
      assert.deepEqual(await seen(), ['keydown ArrowDown canvas kept', 'keydown ArrowUp canvas kept',
                                      'keydown Space canvas passed', 'keypress Space canvas kept']);
    });

    await check('Alt+Enter and the button switch to full screen and back', async () => {
      await game.focus('#canvas');
      const fullScreen = () => game.evaluate(() => document.fullscreenElement &&
                                                   document.fullscreenElement.id);
      await game.keyboard.down('Alt');
      await game.keyboard.press('Enter');
      await game.keyboard.up('Alt');
      await wait(300);
      assert.equal(await fullScreen(), 'stage');
      await game.keyboard.down('Alt');
      await game.keyboard.press('Enter');
      await game.keyboard.up('Alt');
      await wait(300);
      assert.equal(await fullScreen(), null);
      await game.click('#fullscreen');
      await wait(300);
      assert.equal(await fullScreen(), 'stage');
      assert.equal(await game.evaluate(() => document.activeElement.id), 'canvas');
    });
    assert.deepEqual(log.filter(line => line.type === 'error'), []);
  } finally {
    await browser.close();
    server.close();
  }
}
