// The player's files in the browser's storage: a game that enters the high-score table, with a
// name typed on the keyboard, keeps the table and the entry's replay across a reload, and the
// options page's change to config.ini is kept too.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, started, wait, playerFolder} from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);

// The sound's volume in a config.ini's text.
const soundVolume = ini => Number((ini.match(/^Sound volume\s*=\s*(\d+)/m) || [])[1]);

export default async function ({site, shots, check}) {
  const served = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-served-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-files-'));
  fs.writeFileSync(path.join(served, 'entry.txt'),
                   fs.readFileSync(path.join(here, 'table.txt'), 'utf8') + 'at 340 dump entry.json\n');
  fs.writeFileSync(path.join(served, 'back.txt'), 'at 5 dump back.json\n');
  const {server, url} = await serve([site, served]);
  const browser = await launch({profile});
  // A file of the page's, as text, once it is there.
  const fileWhenThere = (page, file) =>
    page.waitForFunction(f => FS.analyzePath(f).exists && FS.readFile(f, {encoding: 'utf8'}),
                         {timeout: 60000, polling: 200}, file).then(handle => handle.jsonValue());
  try {
    await check('a name typed into the high-score table, the replay and config.ini survive a reload',
                async () => {
      const log = [];
      const page = await open(browser, url + 'index.html?seed=1&fixed-step=16&script=entry.txt', log);
      await started(page);
      const entry = JSON.parse(await fileWhenThere(page, '/served/entry.json'));
      assert.equal(entry.NameEntryActive, 1, 'no name entry open');
      const table = playerFolder + '/highscores.dat';
      const unnamed = await fileWhenThere(page, table);
      // Letters, a capital among them, as a player types them; Backspace takes one back.
      await page.keyboard.type('Zoex');
      await page.keyboard.press('Backspace');
      await page.keyboard.press('Enter');
      await page.waitForFunction((f, before) => FS.readFile(f, {encoding: 'utf8'}) !== before,
                                 {timeout: 10000, polling: 200}, table, unnamed);
      if (shots) await page.screenshot({path: path.join(shots, 'table-named.png')});

      // The game reads back what the storage kept.
      await page.goto(url + 'index.html?script=back.txt');
      await started(page);
      const back = JSON.parse(await fileWhenThere(page, '/served/back.json'));
      assert.deepEqual(back.HighScores[0][0], {name: 'Zoe', points: 110});
      const stored = await page.evaluate(folder => {
        const read = name => FS.readFile(folder + '/' + name, {encoding: 'utf8'});
        const replays = FS.readdir(folder + '/replays').filter(n => n.endsWith('.vzdemo'));
        return {replays, replay: replays.length ? read('replays/' + replays[0]) : '',
                defaults: FS.readFile('/game/data/default-config.ini', {encoding: 'utf8'})};
      }, playerFolder);
      assert.equal(stored.replays.length, 1, 'replays: ' + stored.replays.join(' '));
      assert.match(stored.replay, /^game 1$/m);
      assert.match(stored.replay, /^end \d+ 110 2$/m);
      // The options page's step up, saved as the page was left.
      assert.equal(back.SoundVolume, soundVolume(stored.defaults) + 1);
      assert.deepEqual(log.filter(line => line.type === 'error'), []);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(served, {recursive: true, force: true});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
