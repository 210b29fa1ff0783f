// The web build beside the desktop build on this machine: the busy demo (bench/busy-demo.sh)
// timed by each, pair by pair, at 704x528: the desktop headless on llvmpipe, the browser in
// headless chromium, frames not tied to the display's refresh and each one drawn whole before its
// time is taken (the time demo reads a pixel back). The browser runs twice a pair, once on each of
// its software renderers: SwiftShader, chromium's own (what it picks where it finds no GPU it
// trusts), and Mesa's llvmpipe through ANGLE, the desktop's renderer, so that the pair compares the
// builds on one renderer. Mesa keeps its own thread count there: the page cannot choose it, as the
// desktop game does. Prints each run's frames per second and median frame, how many of the
// browser's frames take the time of one of the desktop's (its fps over the browser's), and the
// medians of the pairs. Run after scripts/web:
//   node bench/web.mjs [pairs]     (default 3; VZ_DESKTOP_BUILD names the desktop build, build)
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {serve, launch, open, webglRenderer} from '../tests/web/browser.mjs';

const root = new URL('../', import.meta.url).pathname;
const pairs = Number(process.argv[2] || 3);
const desktopGame = path.join(root, process.env.VZ_DESKTOP_BUILD || 'build', 'bin', 'vexel-zuriz');
const demo = execFileSync(path.join(root, 'bench', 'busy-demo.sh'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'vz-web-bench-'));
fs.writeFileSync(path.join(work, 'busy.txt'), demo);

// The time demo's figures, "name value [ms]" a line, as an object.
function figures(text) {
  const out = {};
  for (const line of text.split('\n')) {
    const m = line.match(/^([a-z ]+?) ([0-9.]+)( ms| s|%)?$/);
    if (m) out[m[1]] = Number(m[2]);
  }
  return out;
}

function desktopRun() {
  const user = path.join(work, 'user');
  fs.rmSync(user, {recursive: true, force: true});
  return figures(execFileSync(desktopGame, ['--headless', '--user-dir', user, '--timedemo',
                                            path.join(work, 'busy.txt')]).toString());
}

async function webRun(url, renderer) {
  const browser = await launch({renderer});
  try {
    const log = [];
    const page = await open(browser, url + 'index.html?timedemo=busy.txt', log);
    const drawnBy = await webglRenderer(page);
    const deadline = Date.now() + 600000;
    while (!log.some(line => line.text.startsWith('state changes per frame'))) {
      if (Date.now() > deadline) throw new Error('the time demo did not finish');
      await new Promise(resolve => setTimeout(resolve, 500));
    }
    const memory = await page.evaluate(() => performance.memory ? performance.memory.usedJSHeapSize : 0);
    const heap = await page.evaluate(() => typeof HEAP8 !== 'undefined' ? HEAP8.length : 0);
    return {...figures(log.map(line => line.text).join('\n')), memory, heap, drawnBy};
  } finally {
    await browser.close();
  }
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const renderers = ['swiftshader', 'llvmpipe'];
const {server, url} = await serve([path.join(root, 'build-web', 'bin'), work]);
try {
  const rows = [];
  for (let i = 1; i <= pairs; ++i) {
    const d = desktopRun();
    console.log(`pair ${i}: desktop ${d.fps} fps (median frame ${d['frame median']} ms)`);
    const row = {d};
    for (const renderer of renderers) {
      const w = await webRun(url, renderer);
      if (!w.drawnBy.toLowerCase().includes(renderer)) {
        console.log(`  browser on ${renderer}: not available here (WebGL drawn by "${w.drawnBy}")`);
        continue;
      }
      row[renderer] = {w, ratio: d.fps / w.fps};
      console.log(`  browser on ${renderer}: ${w.fps} fps (median frame ${w['frame median']} ms): ` +
                  `a browser frame takes ${(d.fps / w.fps).toFixed(2)} x a desktop frame; wasm ` +
                  `memory ${(w.heap / 1048576).toFixed(0)} MB, JS heap ` +
                  `${(w.memory / 1048576).toFixed(0)} MB`);
    }
    rows.push(row);
  }
  console.log(`median: desktop ${median(rows.map(r => r.d.fps))} fps`);
  for (const renderer of renderers) {
    const runs = rows.filter(r => r[renderer]).map(r => r[renderer]);
    if (runs.length === 0) continue;
    console.log(`median: browser on ${renderer} ${median(runs.map(r => r.w.fps))} fps, a browser ` +
                `frame takes ${median(runs.map(r => r.ratio)).toFixed(2)} x a desktop frame`);
  }
} finally {
  server.close();
  fs.rmSync(work, {recursive: true, force: true});
}
