// How fast the web build loads: headless chromium (SwiftShader's WebGL 2) opens the page on
// 127.0.0.1 with an empty cache (a fresh profile each time), and the page's own timings say how
// long it took from the navigation to the game's first frame (the menu) and to the start of the
// game's own code (its files in, the page's storage read), how many bytes were
// fetched before it (the files' bodies as served) and when the first theme's recording had come.
// Then the page is loaded again in the same profile, once every recording is in: a return
// visit, from what the service worker kept. Prints each load and the medians. Run after
// scripts/web:
//   node bench/web-load.mjs [loads]     (default 5)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, loadTimings, keptForOffline} from '../tests/web/browser.mjs';

const root = new URL('../', import.meta.url).pathname;
const loads = Number(process.argv[2] || 5);

const megabytes = bytes => (bytes / 1e6).toFixed(2) + ' MB';
const median = values => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

async function load(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-load-'));
  const browser = await launch({profile});
  try {
    const page = await open(browser, url + 'index.html', []);
    const first = await loadTimings(page);
    await keptForOffline(page);
    const music = (await loadTimings(page)).after.filter(file => file.name.startsWith('music/'));
    await page.reload();
    const again = await loadTimings(page);
    return {
      frame: first.frame,
      start: first.start,
      bytes: first.before.reduce((sum, file) => sum + file.bytes, 0),
      files: first.before.length,
      firstTheme: music[0].end,
      musicBytes: music.reduce((sum, file) => sum + file.bytes, 0),
      returnFrame: again.frame,
    };
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

const {server, url} = await serve(path.join(root, 'build-web', 'bin'));
try {
  const rows = [];
  for (let i = 1; i <= loads; ++i) {
    const r = await load(url);
    rows.push(r);
    console.log(`load ${i}: menu drawn after ${r.frame.toFixed(0)} ms (the game started at ` +
                `${r.start.toFixed(0)} ms), ${megabytes(r.bytes)} ` +
                `in ${r.files} files before it; the first theme in at ` +
                `${r.firstTheme.toFixed(0)} ms, ${megabytes(r.musicBytes)} of music after the ` +
                `menu; a return visit's menu after ${r.returnFrame.toFixed(0)} ms`);
  }
  const middle = key => median(rows.map(r => r[key]));
  console.log(`median: menu drawn after ${middle('frame').toFixed(0)} ms (the game started at ` +
              `${middle('start').toFixed(0)} ms, and took ` +
              `${median(rows.map(r => r.frame - r.start)).toFixed(0)} ms to its first frame) with ` +
              `${megabytes(middle('bytes'))} fetched before it; the first theme in at ` +
              `${middle('firstTheme').toFixed(0)} ms; a return visit's menu after ` +
              `${middle('returnFrame').toFixed(0)} ms`);
} finally {
  server.close();
}
