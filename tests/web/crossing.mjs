// The same games on both builds: demos the desktop build records replay in the browser to their
// recorded end (check=), and demos the browser records replay on the desktop (--headless
// --replay). The games are tests/web/demos.mjs's: the four game types, garbage rows, a pause, the
// abort question, level 6 and the player's own keys.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, storeFiles, playerFolder} from './browser.mjs';
import {crossingDemos, demoFiles} from './demos.mjs';

const root = new URL('../../', import.meta.url).pathname;
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');

// Plays a demo's script on the desktop, headless; the table's demo it leaves, as bytes.
function recordOnTheDesktop(folder, demo) {
  const user = path.join(folder, demo.name + '-desktop');
  fs.mkdirSync(user, {recursive: true});
  if (demo.config) fs.writeFileSync(path.join(user, 'config.ini'), demo.config);
  const script = path.join(folder, demo.name + '.txt');
  fs.writeFileSync(script, demo.script);
  const run = spawnSync(desktopGame, ['--headless', '--user-dir', user, '--fixed-step',
                                      String(demo.fixedStep), '--game', String(demo.game),
                                      '--script', script]);
  assert.equal(run.status, 0, `${demo.name}: the desktop game failed: ${run.stderr}`);
  return fs.readFileSync(path.join(user, 'replays', demoFiles[demo.game]));
}

// The desktop's verdict on a demo: exit code and what it printed.
function replayOnTheDesktop(folder, name, bytes) {
  const file = path.join(folder, name + '-from-web.vzdemo');
  fs.writeFileSync(file, bytes);
  const run = spawnSync(desktopGame, ['--headless', '--user-dir', path.join(folder, name + '-check'),
                                      '--replay', file]);
  return {status: run.status, said: String(run.stderr).trim()};
}

// Waits for a console line starting with `prefix`; resolves to it.
async function consoleLine(log, prefix, ms = 600000) {
  const deadline = Date.now() + ms;
  for (;;) {
    const line = log.find(l => l.text.startsWith(prefix));
    if (line) return line.text;
    if (Date.now() > deadline) throw new Error(`no console line "${prefix}..."`);
    await new Promise(resolve => setTimeout(resolve, 250));
  }
}

export default async function crossingChecks({site, check}) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-crossing-'));
  const demos = crossingDemos();
  // Served beside the page: the scripts, and the demos the desktop makes of them.
  const served = path.join(folder, 'served');
  fs.mkdirSync(served);
  try {
    for (const demo of demos) {
      fs.writeFileSync(path.join(served, demo.name + '.txt'), demo.script);
      fs.writeFileSync(path.join(served, demo.name + '.vzdemo'), recordOnTheDesktop(folder, demo));
    }
    const {server, url} = await serve([site, served]);
    const browser = await launch({});
    try {
      for (const demo of demos) {
        await check(`the desktop's ${demo.name} game replays in the browser`, async () => {
          const log = [];
          const page = await open(browser, url + `index.html?check=${demo.name}.vzdemo`, log);
          assert.equal(await consoleLine(log, 'check:'), 'check: ok');
          assert.equal(log.filter(l => l.text.startsWith('check:')).length, 1);
          await page.close();
        });
      }
      // The games with the player's own keys come last: their config.ini stays in the storage.
      for (const demo of [...demos.filter(d => !d.config), ...demos.filter(d => d.config)]) {
        await check(`the browser's ${demo.name} game replays on the desktop`, async () => {
          if (demo.config) await storeFiles(browser, url, {'config.ini': demo.config});
          const log = [];
          const page = await open(browser, url + `index.html?fixed-step=${demo.fixedStep}` +
                                               `&game=${demo.game}&script=${demo.name}.txt`, log);
          const file = `${playerFolder}/replays/${demoFiles[demo.game]}`;
          await page.waitForFunction(f => typeof FS !== 'undefined' && FS.analyzePath &&
                                          FS.analyzePath(f).exists,
                                     {timeout: 600000, polling: 500}, file);
          const bytes = Buffer.from(await page.evaluate(f => Array.from(FS.readFile(f)), file));
          const verdict = replayOnTheDesktop(folder, demo.name, bytes);
          assert.equal(verdict.status, 0, verdict.said);
          await page.close();
        });
      }
    } finally {
      await browser.close();
      server.close();
    }
  } finally {
    fs.rmSync(folder, {recursive: true, force: true});
  }
}
