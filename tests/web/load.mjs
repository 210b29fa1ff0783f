// Loading the page, in a fresh profile: the menu draws with at most 20 MB fetched before its first
// frame; the music's recordings are fetched after it, the first theme first; and once they are
// in, the game starts again and its music plays with the server gone and the browser offline,
// from what the service worker kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, wait, started, loadTimings, keptForOffline, canvasSamples,
        colours} from './browser.mjs';
import {tapAudio, level} from './music.mjs';

const errors = log => log.filter(line => line.type === 'error' || line.type === 'dialog');

export default async function ({site, shots, check}) {
  const {server, url} = await serve(site);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-load-'));
  const browser = await launch({profile});
  try {
    const log = [];
    const page = await open(browser, url + 'index.html', log);
    const load = await loadTimings(page);

    await check('the menu draws after at most 20 MB, the .wasm compiled as it streams', async () => {
      const bytes = load.before.reduce((sum, file) => sum + file.bytes, 0);
      assert.ok(bytes > 0 && bytes <= 20e6, `${bytes} bytes fetched before the menu: ` +
                load.before.map(file => file.name).join(' '));
      assert.ok(load.before.some(file => /\.wasm$/.test(file.name)), 'no .wasm before the menu');
      assert.ok(!load.before.some(file => file.name.startsWith('music/')),
                'a recording fetched before the menu');
      await started(page);
      const menu = await canvasSamples(page);
      assert.ok(colours(menu) > 50, `only ${colours(menu)} colours on the canvas`);
      // emscripten falls back to compiling the whole file, saying so, when streaming fails.
      const fallback = log.filter(line => /streaming|ArrayBuffer instantiation/i.test(line.text));
      assert.deepEqual(fallback, []);
    });

    await check('the music is fetched after the menu, the first theme first', async () => {
      await keptForOffline(page);
      const music = (await loadTimings(page)).after.filter(file => file.name.startsWith('music/'));
      assert.equal(music.length, await page.evaluate(() => laterFiles.length),
                   music.map(file => file.name).join(' '));
      assert.match(music[0].name, /^music\/theme1\.[0-9a-f]{8}\.ogg$/);
      assert.deepEqual(errors(log), []);
    });

    await check('after a first visit the game starts and its music plays offline', async () => {
      server.close();
      server.closeAllConnections();
      await page.setOfflineMode(true);
      const failed = [];
      page.on('requestfailed', request => failed.push(request.url()));
      await page.reload();
      await started(page);
      await loadTimings(page);
      await tapAudio(page);
      await page.keyboard.press('ArrowDown');
      await wait(1500);
      const canvas = await page.$('#canvas');
      if (shots) await canvas.screenshot({path: path.join(shots, 'offline.png')});
      const music = await level(page, 2000);
      assert.ok(music.db > -50, `the music at ${music.db.toFixed(1)} dB offline`);
      assert.deepEqual(failed, []);
      assert.deepEqual(errors(log), []);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
