// What the web tests share: a static server for build-web/bin on 127.0.0.1 and Debian's chromium,
// headless with SwiftShader's WebGL 2, driven by puppeteer-core (which brings no browser).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.txt': 'text/plain', '.png': 'image/png',
};

// Serves `folder` on a free port of 127.0.0.1; resolves to the server and its address. `extra`
// serves more files beside it: {'/name': bytes}.
export function serve(folder, extra = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    const answer = (error, bytes) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(bytes);
    };
    if (Object.hasOwn(extra, name)) answer(null, extra[name]);
    else fs.readFile(file, answer);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () =>
    resolve({server, url: `http://127.0.0.1:${server.address().port}/`})));
}

// Starts chromium; `profile` keeps IndexedDB between launches, `webgl` false turns WebGL off.
export function launch({profile, webgl = true} = {}) {
  const args = ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'];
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
