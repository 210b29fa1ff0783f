// What the web tests share: a static server for build-web/bin on 127.0.0.1 and Debian's chromium,
// headless with SwiftShader's WebGL 2, driven by puppeteer-core (which brings no browser).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.png': 'image/png',
  '.vzdemo': 'text/plain', '.css': 'text/css',
};

// Serves `folders` (a folder, or several looked through in order: the page's, then a test's own
// files beside it) on a free port of 127.0.0.1; resolves to the server and its address.
export function serve(folders) {
  const roots = [].concat(folders);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const relative = path.normalize(name === '/' ? '/index.html' : name);
    const file = roots.map(root => path.join(root, relative)).find(f => fs.existsSync(f));
    fs.readFile(file || path.join(roots[0], relative), (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(bytes);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: `http://127.0.0.1:${server.address().port}/`})));
}

// Starts chromium; `profile` keeps IndexedDB between launches, `webgl` false turns WebGL off,
// `autoplay` false keeps the browsers' rule that sound waits for the player's first key or click.
export function launch({profile, webgl = true, autoplay = true} = {}) {
  const args = ['--no-sandbox',
                `--autoplay-policy=${autoplay ? 'no-user-gesture-required' : 'document-user-activation-required'}`];
  if (webgl) args.push('--use-angle=swiftshader', '--enable-unsafe-swiftshader');
  else args.push('--disable-webgl', '--disable-3d-apis');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: profile,
    defaultViewport: {width: 704, height: 528},
  });
}

// Opens `url` in a new page, collecting console lines and errors in `log`.
export async function open(browser, url, log) {
  const page = await browser.newPage();
  page.on('console', message => {
    log.push({type: message.type(), text: message.text()});
    if (process.env.VZ_WEB_VERBOSE) console.log('page ' + message.type() + ': ' + message.text());
  });
  page.on('error', error => log.push({type: 'error', text: 'crash: ' + error}));
  page.on('dialog', dialog => {
    log.push({type: 'dialog', text: dialog.message()});
    if (process.env.VZ_WEB_VERBOSE) console.log('page dialog: ' + dialog.message());
    dialog.dismiss();
  });
  page.on('pageerror', error => log.push({type: 'error', text: String(error)}));
  await page.goto(url);
  return page;
}

export const wait = ms => new Promise(resolve => setTimeout(resolve, ms));

// Waits until the page has loaded the game and its data (the status box hides).
export function started(page) {
  return page.waitForFunction(() => document.getElementById('status').style.display === 'none',
                              {timeout: 60000});
}

// Waits for the game's run to end: the page says so.
export function ended(page, timeout = 60000) {
  return page.waitForFunction(() => document.getElementById('message') !== null, {timeout});
}

// The player's folder in the page's file system, kept in the browser's storage.
export const playerFolder = '/home/web_user/vexel-zuriz';

// The canvas's picture, or a part of it (fractions of its width and height), sampled every 7th
// pixel: [r, g, b] for each sample.
export function canvasSamples(page, [x0, y0, x1, y1] = [0, 0, 1, 1]) {
  return page.evaluate((x0, y0, x1, y1) => {
    const source = document.getElementById('canvas');
    const c = document.createElement('canvas');
    c.width = source.width;
    c.height = source.height;
    const g = c.getContext('2d');
    g.drawImage(source, 0, 0);
    const d = g.getImageData(Math.floor(x0 * c.width), Math.floor(y0 * c.height),
                             Math.floor((x1 - x0) * c.width), Math.floor((y1 - y0) * c.height)).data;
    const samples = [];
    for (let i = 0; i < d.length; i += 4 * 7) samples.push([d[i], d[i + 1], d[i + 2]]);
    return samples;
  }, x0, y0, x1, y1);
}

// How many colours the samples hold.
export const colours = samples => new Set(samples.map(([r, g, b]) => (r << 16) | (g << 8) | b)).size;

// The share of the samples of two pictures that differ clearly.
export function differingShare(a, b) {
  let differ = 0;
  for (let i = 0; i < a.length; ++i)
    if (a[i].some((v, c) => Math.abs(v - b[i][c]) > 48)) differ++;
  return differ / a.length;
}
