// Games shared as files on the page: a high-score entry's replay downloads as a .vzdemo named
// after its game type, rank and player, byte for byte the stored file, which the desktop's
// --replay takes as it is; a demo the desktop recorded, dropped on the page, is watched to its
// end; a file that is no demo (dropped) and a demo cut short (opened with the button) each get the
// page's message and leave the running game and every stored file as they were.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, started, wait, playerFolder, canvasSamples, colours} from './browser.mjs';

const root = new URL('../../', import.meta.url).pathname;
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');
// A Classic game laid out by fixtures that enters the table, and the name typed for it.
const tableGame = name => fs.readFileSync(new URL('table.txt', import.meta.url), 'utf8') +
                          `at 350 type ${name}\nat 360 tap Enter\n`;

function desktop(args) {
  const run = spawnSync(desktopGame, ['--headless', ...args]);
  return {status: run.status, said: String(run.stderr).trim()};
}

// The same, while the browser goes on: resolves when the game has ended.
function desktopMeanwhile(args) {
  const run = spawn(desktopGame, ['--headless', ...args], {stdio: ['ignore', 'ignore', 'pipe']});
  let said = '';
  run.stderr.on('data', data => { said += data; });
  return new Promise(resolve => run.on('close', status => resolve({status, said: said.trim()})));
}

// Every entry of the page's stored folder in the browser's IndexedDB: its time and its bytes.
function storedFiles(page) {
  return page.evaluate(folder => new Promise((resolve, reject) => {
    const request = indexedDB.open(folder);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const out = {};
      const cursor = request.result.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const entry = cursor.result;
        if (!entry) {
          request.result.close();
          resolve(out);
          return;
        }
        const v = entry.value;
        out[entry.key] = +v.timestamp + ' ' + (v.contents ? Array.from(v.contents).join(',') : '/');
        entry.continue();
      };
    };
  }), playerFolder);
}

// Hands the page a file: dropped on its canvas, or chosen after the Replays panel's button.
async function giveFile(page, how, file) {
  if (how === 'button') {
    if (!await page.$eval('#replays', p => p.style.display === 'block')) await page.click('#show-replays');
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-demo')]);
    await chooser.accept([file]);
    return;
  }
  await page.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    for (const type of ['dragenter', 'dragover', 'drop']) {
      document.getElementById('canvas').dispatchEvent(
        new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }
  }, path.basename(file), Array.from(fs.readFileSync(file)));
}

export default async function ({site, shots, check}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-share-'));
  const served = path.join(folder, 'served');
  const downloads = path.join(folder, 'downloads');
  fs.mkdirSync(served);
  fs.mkdirSync(downloads);
  fs.writeFileSync(path.join(served, 'entry.txt'), tableGame('ANNA'));
  // The desktop's demo of the same kind of game.
  const desk = path.join(folder, 'desk');
  fs.mkdirSync(desk);
  fs.writeFileSync(path.join(folder, 'desk.txt'), tableGame('Desk') + 'at 420 quit\n');
  const recording = desktopMeanwhile(['--user-dir', desk, '--fixed-step', '16', '--seed', '5',
                            '--script', path.join(folder, 'desk.txt')]);
  const deskDemo = path.join(desk, 'replays', 'classic-01.vzdemo');
  const {server, url} = await serve([site, served]);
  const browser = await launch({});
  try {
    const log = [];
    const page = await open(browser, url + 'index.html?seed=3&fixed-step=16&script=entry.txt', log);
    await started(page);
    await page.waitForFunction(() => Module.UTF8ToString(Module._ReplayListForPage())
                                       .includes('\tANNA\t'), {timeout: 60000, polling: 250});

    await check('a high-score replay downloads as a .vzdemo named for its game, rank and player',
                async () => {
      await (await browser.target().createCDPSession()).send(
        'Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await page.click('#show-replays');
      const rows = await page.$$eval('#replays tr', trs => trs.map(tr => tr.innerText.split('\t')));
      assert.deepEqual(rows, [['Classic', '1.', 'ANNA', '110', 'Download']]);
      if (shots) await page.screenshot({path: path.join(shots, 'share-replays.png')});
      await page.click('#replays a');
      const file = path.join(downloads, 'classic-1-ANNA.vzdemo');
      for (let i = 0; i < 40 && !fs.existsSync(file); ++i) await wait(250);
      const stored = await page.evaluate(f => Array.from(FS.readFile(f)),
                                         playerFolder + '/replays/classic-01.vzdemo');
      assert.deepEqual(fs.readdirSync(downloads), ['classic-1-ANNA.vzdemo']);
      assert.deepEqual(Array.from(fs.readFileSync(file)), stored);
      const watched = desktop(['--user-dir', path.join(folder, 'watch'), '--replay', file]);
      assert.equal(watched.status, 0, watched.said);
    });

    const cases = [
      {name: 'a file that is no demo, dropped', how: 'drop', file: 'picture.png',
       bytes: () => '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10',
       says: /^“picture\.png” cannot be watched: line 1: unknown directive '[^']*'\. Nothing has changed/},
      {name: 'a demo cut short, opened with the button', how: 'button', file: 'cut.vzdemo',
       bytes: () => {
         // Its header and the first events: the rows that end the game never come.
         const demo = fs.readFileSync(deskDemo, 'latin1');
         return demo.slice(0, demo.search(/^at \d+ glass 3 /m));
       },
       says: /^“cut\.vzdemo” cannot be watched: the replay does not reach its recorded end: the game has not ended by frame \d+\. Nothing has changed/},
    ];
    for (const c of cases) {
      await check(c.name + ', says so and changes nothing', async () => {
        const recorded = await recording;
        assert.equal(recorded.status, 0, recorded.said);
        const file = path.join(folder, c.file);
        fs.writeFileSync(file, c.bytes(), 'latin1');
        const before = await storedFiles(page);
        await page.evaluate(() => { window.stillThisPage = true; });
        await giveFile(page, c.how, file);
        await page.waitForSelector('iframe.share-check');
        const said = await page.waitForFunction(() => {
          const text = document.getElementById('share-notice').innerText;
          return !text.startsWith('Checking') && text;
        }, {timeout: 60000, polling: 250}).then(h => h.jsonValue());
        assert.match(said, c.says);
        if (shots) await page.screenshot({path: path.join(shots, `share-refused-${c.how}.png`)});
        assert.equal(await page.$('iframe.share-check'), null);
        assert.deepEqual(await storedFiles(page), before);
        assert.equal(await page.evaluate(() => window.stillThisPage && Module.calledRun &&
                                               !document.getElementById('message')), true);
        await page.click('#share-notice button');
      });
    }

    await check('a demo the desktop recorded, dropped on the page, is watched to its end', async () => {
      const recorded = await recording;
      assert.equal(recorded.status, 0, recorded.said);
      const reloaded = page.waitForNavigation({timeout: 60000});
      await giveFile(page, 'drop', deskDemo);
      await reloaded;
      await page.waitForSelector('#share-watching');
      assert.match(await page.$eval('#share-watching', e => e.textContent), /classic-01\.vzdemo/);
      if (shots) {
        await started(page);
        for (let i = 0; i < 40 && colours(await canvasSamples(page)) < 50; ++i) await wait(250);
        await page.screenshot({path: path.join(shots, 'share-watching.png')});
      }
      await page.waitForSelector('#message', {timeout: 60000});
      assert.equal(await page.$eval('#message', e => e.textContent),
                   'The demo “classic-01.vzdemo” has been watched. Reload the page to play.');
      // Taken once: the next load plays.
      await page.reload();
      assert.equal(await page.$('#share-watching'), null);
    });
    await check('sharing leaves no error on the console', async () => {
      assert.deepEqual(log.filter(line => line.type === 'error'), []);
    });
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(folder, {recursive: true, force: true});
  }
}
