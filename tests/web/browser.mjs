// What the web tests share: a static server for build-web/bin on 127.0.0.1 and Debian's chromium,
// headless with SwiftShader's WebGL 2, driven by puppeteer-core (which brings no browser).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.png': 'image/png',
  '.vzdemo': 'text/plain', '.ogg': 'audio/ogg', '.webmanifest': 'application/manifest+json',
};

// A file whose name carries its content's hash (vexel-zuriz.3f2a9c1b.wasm) never changes.
const hashed = /\.[0-9a-f]{8}\.[a-z]+$/;

// Serves `folders` (a folder, or several looked through in order: the page's, then a test's own
// files beside it) on a free port of 127.0.0.1, as a web server should serve the
// build: the .wasm as application/wasm, hashed files to be kept for good, the rest asked for
// again each time; resolves to the server and its address.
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
      response.writeHead(200, {
        'Content-Type': types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': hashed.test(relative) ? 'max-age=31536000, immutable' : 'no-cache',
      });
      response.end(bytes);
    });
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: `http://127.0.0.1:${server.address().port}/`})));
}

// How WebGL is drawn: by SwiftShader, chromium's own software renderer (what it picks where it
// finds no GPU it trusts), or by Mesa's llvmpipe, the desktop build's renderer here, reached
// through ANGLE's OpenGL ES on EGL (chromium keeps software drivers off unless told otherwise).
const renderers = {
  swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  llvmpipe: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};

// Starts chromium; `profile` keeps IndexedDB between launches, `webgl` false turns WebGL off,
// `renderer` names one of the renderers above (VZ_WEB_RENDERER, else SwiftShader, unless given),
// `autoplay` false keeps the browsers' rule that sound waits for the player's first key or click.
export function launch({profile, webgl = true, renderer = process.env.VZ_WEB_RENDERER || 'swiftshader',
                        autoplay = true} = {}) {
  // Chromium will not start its sandbox as root; anyone else keeps it.
  const args = [...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
                `--autoplay-policy=${autoplay ? 'no-user-gesture-required' : 'document-user-activation-required'}`];
  if (!renderers[renderer]) throw new Error(`no renderer called ${renderer}`);
  if (webgl) args.push(...renderers[renderer]);
  else args.push('--disable-webgl', '--disable-3d-apis');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    userDataDir: profile,
    defaultViewport: {width: 704, height: 528},
  });
}

// The name WebGL 2 gives its renderer on `page` (empty without one): chromium falls back to
// another renderer where the one asked for cannot start (Mesa's without its EGL).
export function webglRenderer(page) {
  return page.evaluate(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '';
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

// Waits for the game's first frame, then tells from the page's own timings how the page loaded:
// `frame`, the milliseconds from the navigation to that frame, and the files fetched `before` and
// `after` it, in the order they were asked for, each with its `name` as served (relative to the
// page), its `bytes` (its body as served) and the millisecond its fetch `end`ed.
export async function loadTimings(page) {
  const mark = 'vexel-zuriz first frame';
  await page.waitForFunction(mark => performance.getEntriesByName(mark).length > 0,
                             {timeout: 60000}, mark);
  return page.evaluate(mark => {
    const frame = performance.getEntriesByName(mark)[0].startTime;
    const start = performance.getEntriesByName('vexel-zuriz game starts')[0]?.startTime;
    const files = [...performance.getEntriesByType('navigation'),
                   ...performance.getEntriesByType('resource')].map(entry => ({
      name: decodeURIComponent(new URL(entry.name).pathname).replace(/^\//, ''),
      start: entry.startTime,
      bytes: entry.encodedBodySize,
      end: entry.responseEnd,
    })).sort((a, b) => a.start - b.start);
    return {frame, start, before: files.filter(file => file.start < frame),
            after: files.filter(file => file.start >= frame)};
  }, mark);
}

// Waits until the service worker serves the page and the build's cache holds the page and every
// file of the build (the recordings too, which the page fetches after the first frame): the next
// visit needs no network.
export function keptForOffline(page, timeout = 60000) {
  return page.waitForFunction(async () => {
    const cache = await caches.open('vexel-zuriz-' + buildVersion);
    return (await cache.keys()).length === Object.keys(servedFiles).length + 1 &&
           navigator.serviceWorker.controller !== null;
  }, {timeout, polling: 250});
}

// Waits for the game's run to end: the page says so.
export function ended(page, timeout = 60000) {
  return page.waitForFunction(() => document.getElementById('message') !== null, {timeout});
}

// The player's folder in the page's file system, kept in the browser's storage.
export const playerFolder = '/home/web_user/vexel-zuriz';

// Puts `files` ({name: text or bytes}, names inside the player's folder) into the browser's
// storage, as a player's earlier visits would have left them: a page of their own writes them and
// closes before the game that reads them starts.
export async function storeFiles(browser, url, files) {
  const page = await browser.newPage();
  await page.goto(url + 'index.html');
  await started(page);
  await page.evaluate((folder, files) => new Promise((resolve, reject) => {
    for (const [name, bytes] of Object.entries(files)) {
      const file = folder + '/' + name;
      FS.mkdirTree(file.replace(/\/[^/]*$/, ''));
      FS.writeFile(file, typeof bytes === 'string' ? bytes : new Uint8Array(bytes));
    }
    FS.syncfs(false, error => error ? reject(String(error)) : resolve());
  }), playerFolder, Object.fromEntries(Object.entries(files).map(
    ([name, bytes]) => [name, typeof bytes === 'string' ? bytes : Array.from(bytes)])));
  await page.close();
}

// The canvas's picture, or a part of it (fractions of its width and height), sampled every 7th
// pixel: [r, g, b] for each sample. The canvas keeps no drawing buffer between frames: read after
// the page composited a frame and before the game drew the next, it is black, or worse, a frame
// cleared and then drawn in part. So it is read as soon as the game has drawn a frame: the game
// tells the page of each frame before drawing it, and a microtask queued then runs once the frame
// is drawn and the game yields to the browser, before the browser composites it. A game that draws
// no frames (a page without the focus may stop) is read as it stands, and a picture of one colour
// is read again, for up to two seconds.
export async function canvasSamples(page, area = [0, 0, 1, 1]) {
  let samples = await readCanvas(page, area);
  for (let i = 0; i < 20 && colours(samples) <= 1; ++i) {
    await wait(100);
    samples = await readCanvas(page, area);
  }
  return samples;
}

function readCanvas(page, [x0, y0, x1, y1]) {
  return page.evaluate((x0, y0, x1, y1) => new Promise(resolve => {
    const read = () => {
      const source = document.getElementById('canvas');
      const c = document.createElement('canvas');
      c.width = source.width;
      c.height = source.height;
      const g = c.getContext('2d');
      g.drawImage(source, 0, 0);
      const d = g.getImageData(Math.floor(x0 * c.width), Math.floor(y0 * c.height),
                               Math.floor((x1 - x0) * c.width),
                               Math.floor((y1 - y0) * c.height)).data;
      const samples = [];
      for (let i = 0; i < d.length; i += 4 * 7) samples.push([d[i], d[i + 1], d[i + 2]]);
      return samples;
    };
    const told = Module.onTouchScreen;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      Module.onTouchScreen = told;
      resolve(read());
    };
    Module.onTouchScreen = function () {
      queueMicrotask(finish);
      if (told) return told.apply(this, arguments);
    };
    setTimeout(finish, 1000);
  }), x0, y0, x1, y1);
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
