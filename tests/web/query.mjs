// The command line in the address: record=NAME keeps the run's demo in the browser's storage, and
// check=FILE replays a game's demo served beside the page and says how it went on one console line,
// "check: ok" or "check: " and the message the desktop's --headless --replay ends on.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, started, ended, playerFolder} from './browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const desktopGame = path.join(here, '../../build/bin/vexel-zuriz');

// What the desktop build says of a demo: its --headless --replay's last message, with the folder
// the demo sits in named as the page names its served files.
function desktopVerdict(served, name) {
  const user = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-desktop-'));
  try {
    execFileSync(desktopGame, ['--headless', '--user-dir', user, '--replay', path.join(served, name)],
                 {stdio: 'pipe'});
    return 'check: ok';
  } catch (error) {
    const lines = String(error.stderr).trim().split('\n');
    return 'check: ' + lines[lines.length - 1].replace(/^vexel-zuriz: /, '')
                                             .replaceAll(served + '/', '/served/');
  } finally {
    fs.rmSync(user, {recursive: true, force: true});
  }
}

export default async function ({site, check}) {
  const served = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-served-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-query-'));
  fs.writeFileSync(path.join(served, 'named.txt'), fs.readFileSync(path.join(here, 'table.txt'), 'utf8') +
                   'at 350 type Ann\nat 360 tap Enter\nat 370 quit\n');
  const {server, url} = await serve([site, served]);
  const browser = await launch({profile});
  try {
    await check('record= keeps the run\'s demo in the browser\'s storage', async () => {
      const page = await open(browser, url + 'index.html?fixed-step=16&script=named.txt&record=run.vzdemo', []);
      await ended(page);
      // Read back from storage by a page of its own, as after a reload.
      await page.goto(url + 'index.html');
      await started(page);
      const files = await page.evaluate(folder => {
        const read = name => FS.readFile(folder + '/' + name, {encoding: 'utf8'});
        const replay = FS.readdir(folder + '/replays').find(n => n.endsWith('.vzdemo'));
        return {run: read('demos/run.vzdemo'), replay: read('replays/' + replay)};
      }, playerFolder);
      assert.match(files.run, /^# Vexel Zuriz demo\n/);
      assert.match(files.run, /^at 280 down Enter$/m);
      assert.match(files.run, /^at 370 quit$/m);
      fs.writeFileSync(path.join(served, 'run.vzdemo'), files.run);
      fs.writeFileSync(path.join(served, 'good.vzdemo'), files.replay);
      // A demo whose game cannot end as it says: one point more.
      fs.writeFileSync(path.join(served, 'damaged.vzdemo'),
                       files.replay.replace(/^end (\d+) 110 /m, 'end $1 111 '));
      await page.close();
    });

    // The recorded game reaches its end; a damaged copy and a run's demo (not a game's) do not.
    const cases = [
      ['good.vzdemo', /^check: ok$/],
      ['damaged.vzdemo', /^check: the replay does not reach its recorded end: .*110 points .* not 111/],
      ['run.vzdemo', /^check: \/served\/run.vzdemo: not the demo of a game/],
    ];
    for (const [name, verdict] of cases) {
      await check(`check=${name} says how the replay went`, async () => {
        assert.ok(fs.existsSync(path.join(served, name)), 'no demo recorded');
        const log = [];
        const started = Date.now();
        const page = await open(browser, url + 'index.html?check=' + name, log);
        await ended(page);
        const lines = log.map(line => line.text).filter(text => text.startsWith('check:'));
        assert.equal(lines.length, 1, lines.join('\n'));
        assert.match(lines[0], verdict);
        if (fs.existsSync(desktopGame)) assert.equal(lines[0], desktopVerdict(served, name));
        assert.deepEqual(log.filter(line => line.type === 'error'), []);
        console.log(`  (${lines[0]}: ${((Date.now() - started) / 1000).toFixed(1)} s)`);
        await page.close();
      });
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(served, {recursive: true, force: true});
    fs.rmSync(profile, {recursive: true, force: true});
  }
}
