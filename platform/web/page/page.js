// The page around the game: checks for WebGL 2, turns the query string into the game's command
// line, shows the data's download, fits the canvas to the window at 4:3, switches to full screen,
// keeps the game's keys to its canvas, lists the player's files for download and says when the
// game has ended. The game itself is vexel-zuriz.js and its .wasm; after its first frame the
// page fetches the music's recordings and has the service worker keep everything for the next
// visit, with or without a network.
'use strict';

(function () {
  var playerFolder = '/home/web_user/vexel-zuriz';
  var servedFolder = '/served';
  var canvas = document.getElementById('canvas');
  var statusBox = document.getElementById('status');
  var statusText = document.getElementById('status-text');
  var progress = document.querySelector('#progress > div');

  function showMessage(text) {
    statusText.id = 'message';
    statusText.textContent = text;
    document.getElementById('progress').style.display = 'none';
    statusBox.style.display = '';
  }

  // The browser's first WebGL context takes a while to make (up to a second on a software
  // renderer): it starts the browser's GPU side. A worker makes a throwaway one at once, while
  // the page and the game load, so that the game's own comes quickly (a page that forbids such
  // workers loses only the head start).
  try {
    var source = 'new OffscreenCanvas(1, 1).getContext("webgl2"); postMessage(0);';
    var warmUp = new Worker(URL.createObjectURL(new Blob([source], {type: 'text/javascript'})));
    warmUp.onmessage = function () { warmUp.terminate(); };
    warmUp.onerror = function (event) {
      event.preventDefault();
      warmUp.terminate();
    };
  } catch (error) {}
  // Right before the game starts, the page makes its context itself, with the attributes SDL
  // asks for (no alpha, depth, stencil or antialiasing: the game draws into framebuffers of its
  // own), so that the game is handed this one. Without WebGL 2 the page says so instead, and the
  // game never starts.
  function checkWebGL2() {
    if (canvas.getContext('webgl2', {alpha: false, depth: false, stencil: false, antialias: false}))
      return;
    showMessage('Vexel Zuriz draws with WebGL 2, which this browser does not offer or has ' +
                'turned off. Please use a current Firefox, Chromium, Chrome, Edge or Safari ' +
                'with hardware acceleration (or WebGL) enabled.');
    addRunDependency('WebGL 2');
  }

  // The command line, from the query string: index.html?seed=4&game=1&script=demo.txt. Files
  // named there are served beside the page; they are fetched before the game starts. record=NAME
  // keeps the run's demo in the player's storage, under demos/. check=FILE replays a game's demo
  // as fast as the page can, as the desktop's --headless --replay does, and says how it went on
  // one console line beginning "check:".
  var query = new URLSearchParams(location.search);
  var args = ['--data-dir', '/game', '--user-dir', playerFolder];
  var served = [];
  var fileName = function (name) { return name.replace(/^.*\//, ''); };
  ['seed', 'fixed-step', 'game', 'frames', 'clock-start'].forEach(function (name) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  });
  function serve(option, url, name) {
    var local = servedFolder + '/' + fileName(name || url);
    served.push({url: url, path: local});
    args.push(option, local);
  }
  ['script', 'replay', 'timedemo'].forEach(function (name) {
    if (query.has(name)) serve('--' + name, query.get(name));
  });
  var checking = query.has('check');
  if (checking) {
    args.push('--headless');
    serve('--replay', query.get('check'));
  }
  // A demo the player opened on the page (share.js) is watched as replay= watches a served one.
  var opened = window.openedDemo ? window.openedDemo() : null;
  if (opened) serve('--replay', opened.url, opened.name);
  var demosFolder = playerFolder + '/demos';
  if (query.has('record')) args.push('--record', demosFolder + '/' + fileName(query.get('record')));

  // A screenshot of the last frame, kept in the page's memory (/tmp) for whoever reads it out.
  if (query.has('screenshot'))
    args.push('--screenshot', '/tmp/' + fileName(query.get('screenshot')));

  function fetchServedFiles() {
    FS.mkdirTree(servedFolder);
    served.forEach(function (file) {
      addRunDependency('served ' + file.url);
      fetch(file.url).then(function (response) {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      }).then(function (bytes) {
        FS.writeFile(file.path, new Uint8Array(bytes));
      }).catch(function (error) {
        console.warn('vexel-zuriz: ' + file.url + ' cannot be fetched: ' + error.message);
      }).finally(function () {
        removeRunDependency('served ' + file.url);
      });
    });
  }

  // The build serves its files under names that carry their content's hash, listed in
  // index.html (servedFiles); a page not made by the build takes them by their own names.
  function builtFile(name) {
    return (typeof servedFiles !== 'undefined' && servedFiles[name]) || name;
  }

  // The music's recordings (laterFiles) come after the game's first frame, so that the menu
  // comes first: one at a time, in the order of the themes, but the one the game waits for goes
  // next. Each is put in the game's folder when it arrives; the game's synthesizer asks after
  // the one it wants (recordingOnItsWay) and waits for it while it is coming.
  var comingRecordings = checking || typeof laterFiles === 'undefined' ? [] : laterFiles.slice();
  var recordingsQueue = comingRecordings.slice();
  function recordingOnItsWay(file) {
    var queued = recordingsQueue.indexOf(file);
    if (queued > 0) recordingsQueue.unshift(recordingsQueue.splice(queued, 1)[0]);
    return comingRecordings.indexOf(file) >= 0 ? 1 : 0;
  }
  function fetchNextRecording() {
    var name = recordingsQueue.shift();
    if (name === undefined) return;
    var url = builtFile(name);
    // Fetched through the service worker, a file is kept by it; otherwise the page keeps it.
    var pageKeepsIt = playsOffline && navigator.serviceWorker.controller === null;
    fetch(url).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      if (pageKeepsIt) keepForNextVisit(url, response);
      return response.arrayBuffer();
    }).then(function (bytes) {
      FS.writeFile('/game/' + name, new Uint8Array(bytes));
    }).catch(function (error) {
      console.warn('vexel-zuriz: ' + name + ' cannot be fetched (its theme runs silently): ' +
                   error.message);
    }).finally(function () {
      comingRecordings.splice(comingRecordings.indexOf(name), 1);
      fetchNextRecording();
    });
  }

  // The service worker (sw.js) keeps the build's files in the build's cache so that the next
  // visit needs no network; it is registered once the menu shows. On a first visit, what the
  // page fetches before the worker serves it, the page keeps there itself.
  var playsOffline =
      'serviceWorker' in navigator && typeof buildVersion !== 'undefined' && !checking;
  function keepForNextVisit(url, response) {
    var copy = response.clone();
    caches.open('vexel-zuriz-' + buildVersion).then(function (cache) {
      return cache.put(url, copy);
    }).catch(function () {});
  }

  function onFirstFrame() {
    performance.mark('vexel-zuriz first frame');
    if (playsOffline) {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('vexel-zuriz: the game cannot be kept for playing offline: ' + error.message);
      });
    }
    fetchNextRecording();
  }

  // The canvas keeps 4:3 inside the window (or the screen), with bars on the longer side; SDL
  // gives it as many pixels as it covers on the screen (its size times devicePixelRatio).
  var stage = document.getElementById('stage');
  function fitCanvas() {
    var width = stage.clientWidth, height = stage.clientHeight;
    if (width * 3 > height * 4) width = Math.floor(height * 4 / 3);
    else height = Math.floor(width * 3 / 4);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  document.addEventListener('fullscreenchange', fitCanvas);

  // Full screen by the button and by Alt+Enter, as on the desktop. The page's stage (the canvas
  // and its bars) covers the screen; the request needs the player's own key or click, so the
  // page answers Alt+Enter itself, before the game sees the key.
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else stage.requestFullscreen().catch(function () {});
    canvas.focus();
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  function altEnter(event) {
    if (!event.altKey || (event.key !== 'Enter' && event.code !== 'NumpadEnter')) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.type === 'keydown' && !event.repeat) toggleFullScreen();
  }
  window.addEventListener('keydown', altEnter, true);
  window.addEventListener('keyup', altEnter, true);

  // The game hears the keys only while its canvas has the focus (SDL listens there), so the
  // page and its Files panel keep theirs. Keys held when the focus leaves are let go: their own
  // release goes to whatever has the focus then.
  // SDL takes the canvas's clicks for the game and keeps them from focusing it: the page does.
  canvas.addEventListener('pointerdown', function () { canvas.focus(); });
  var held = {};
  canvas.addEventListener('keydown', function (event) {
    held[event.code] = {key: event.key, code: event.code, keyCode: event.keyCode,
                        location: event.location};
  });
  canvas.addEventListener('keyup', function (event) { delete held[event.code]; });
  canvas.addEventListener('blur', function () {
    Object.keys(held).forEach(function (code) {
      canvas.dispatchEvent(new KeyboardEvent('keyup', held[code]));
    });
    held = {};
  });

  // The player's files, each with a download link.
  var filesBox = document.getElementById('files');
  function listFiles(folder, shown, out) {
    FS.readdir(folder).forEach(function (name) {
      if (name === '.' || name === '..') return;
      var path = folder + '/' + name;
      var stat = FS.stat(path);
      if (FS.isDir(stat.mode)) return listFiles(path, shown + name + '/', out);
      out.push({name: shown + name, path: path});
    });
    return out;
  }
  document.getElementById('show-files').addEventListener('click', function () {
    if (filesBox.style.display === 'block') {
      filesBox.style.display = 'none';
      return;
    }
    filesBox.textContent = '';
    var files = typeof FS === 'undefined' ? [] : listFiles(playerFolder, '', []);
    if (files.length === 0) filesBox.textContent = 'No files stored yet.';
    files.forEach(function (file) {
      var link = document.createElement('a');
      link.textContent = file.name;
      link.download = file.name.replace(/\//g, '_');
      link.href = URL.createObjectURL(new Blob([FS.readFile(file.path)]));
      filesBox.appendChild(link);
    });
    filesBox.style.display = 'block';
  });

  // A check's outcome is its one "check:" line: the message the desktop would end on, the last
  // one the game writes, is held back until the next one shows it was not the last.
  var prefix = 'vexel-zuriz: ';
  var heldBack = null;
  function printError(text) {
    if (heldBack !== null) console.warn(heldBack);
    heldBack = null;
    if (checking && text.indexOf(prefix) === 0) heldBack = text;
    else console.warn(text);
  }
  // A page that checks a demo for another (share.js) tells it the outcome too.
  function tellCheck(line) {
    console.log(line);
    if (window.parent !== window) window.parent.postMessage({check: line}, location.origin);
  }
  var ended = false;
  function onExit(status) {
    if (ended) return;
    ended = true;
    if (checking) {
      if (status === 0 || heldBack === null) {
        if (heldBack !== null) console.warn(heldBack);
        tellCheck(status === 0 ? 'check: ok' : 'check: the run ended with status ' + status);
      } else {
        tellCheck('check: ' + heldBack.slice(prefix.length));
      }
      heldBack = null;
    }
    showMessage(opened ? opened.endMessage(status)
                       : 'The game has ended. Reload the page to play again.');
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    // A check changes no stored file: its run keeps the player's folder in memory alone.
    playerFolder: checking ? null : playerFolder,
    preRun: [checkWebGL2, fetchServedFiles, function () {
      // SDL listens for keys on the canvas alone, not on the whole page.
      ENV['SDL_EMSCRIPTEN_KEYBOARD_ELEMENT'] = '#canvas';
    }],
    // After the stored files are read in: a recorded demo's folder.
    onStorageReady: function () {
      if (query.has('record')) FS.mkdirTree(demosFolder);
    },
    locateFile: builtFile,
    onFirstFrame: onFirstFrame,
    recordingOnItsWay: recordingOnItsWay,
    print: function (text) { console.log(text); },
    printErr: printError,
    onExit: onExit,
    setStatus: function (text) {
      var m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) progress.style.width = (100 * m[1] / m[2]) + '%';
      if (text === '') statusBox.style.display = 'none';
    },
    onRuntimeInitialized: function () {
      performance.mark('vexel-zuriz game starts');
      statusBox.style.display = 'none';
      fitCanvas();
      if (!checking) canvas.focus();  // a check in another page's frame leaves that page's focus
    },
  };
  fitCanvas();
  var script = document.createElement('script');
  script.src = builtFile('vexel-zuriz.js');
  document.body.appendChild(script);
})();
