// How fast the web build loads: headless chromium (SwiftShader's WebGL 2) opens the page on
// 127.0.0.1 with an empty cache (a fresh profile each time), and the page's own timings say how
// long it took from the navigation to the game's first frame (the menu) and to the start of the
// game's own code (its files in, the page's storage read), how many bytes were
// fetched before it (the files' bodies as served) and when the first theme's recording had come.
// Then the page is loaded again in the same profile, once every recording is in: a return
// visit, from what the service worker kept. Prints each load and the medians. Run after
// scripts/web:
//   node bench/web-load.mjs [loads] [FOLDER...]     (default 5 loads of build-web/bin)
// Given several served folders (two builds to compare), it loads them in turn, one of each per
// round, so that a busy spell of the machine falls on both alike, and prints each one's medians.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, loadTimings, keptForOffline} from '../tests/web/browser.mjs';

const root = new URL('../', import.meta.url).pathname;
const loads = Number(process.argv[2] || 5);
const folders = process.argv.length > 3 ? process.argv.slice(3).map(f => path.resolve(f))
                                        : [path.join(root, 'build-web', 'bin')];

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

const sites = await Promise.all(folders.map(serve));
try {
  const rows = folders.map(() => []);
  for (let i = 1; i <= loads; ++i) {
    for (const [f, {url}] of sites.entries()) {
      const r = await load(url);
      rows[f].push(r);
      const which = folders.length > 1 ? ` of ${folders[f]}` : '';
      console.log(`load ${i}${which}: menu drawn after ${r.frame.toFixed(0)} ms (the game ` +
                  `started at ${r.start.toFixed(0)} ms), ${megabytes(r.bytes)} ` +
                  `in ${r.files} files before it; the first theme in at ` +
                  `${r.firstTheme.toFixed(0)} ms, ${megabytes(r.musicBytes)} of music after the ` +
                  `menu; a return visit's menu after ${r.returnFrame.toFixed(0)} ms`);
    }
  }
  for (const [f, folder] of folders.entries()) {
    const middle = key => median(rows[f].map(r => r[key]));
    const which = folders.length > 1 ? ` of ${folder}` : '';
    const toFrame = median(rows[f].map(r => r.frame - r.start));
    console.log(`median${which}: menu drawn after ${middle('frame').toFixed(0)} ms (the game ` +
                `started at ${middle('start').toFixed(0)} ms, and took ` +
                `${toFrame.toFixed(0)} ms to its first frame) ` +
                `with ${megabytes(middle('bytes'))} fetched before it; the first theme in at ` +
                `${middle('firstTheme').toFixed(0)} ms; a return visit's menu after ` +
                `${middle('returnFrame').toFixed(0)} ms`);
  }
} finally {
  for (const {server} of sites) server.close();
}
