// The page around the game: checks for WebGL 2, turns the query string into the game's command
// line, shows the data's download, fits the canvas to the window at 4:3 and lists the player's
// files for download. The game itself is vexel-zuriz.js and its .wasm.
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

  if (!document.createElement('canvas').getContext('webgl2')) {
    showMessage('Vexel Zuriz draws with WebGL 2, which this browser does not offer or has ' +
                'turned off. Please use a current Firefox, Chromium, Chrome, Edge or Safari ' +
                'with hardware acceleration (or WebGL) enabled.');
    return;
  }

  // The command line, from the query string: index.html?seed=4&game=1&script=demo.txt. Files
  // named there are served beside the page; they are fetched before the game starts.
  var query = new URLSearchParams(location.search);
  var args = ['--data-dir', '/game', '--user-dir', playerFolder];
  var served = [];
  ['seed', 'fixed-step', 'game', 'frames', 'record', 'clock-start'].forEach(function (name) {
    if (query.has(name)) args.push('--' + name, query.get(name));
  });
  ['script', 'replay', 'timedemo'].forEach(function (name) {
    if (!query.has(name)) return;
    var file = query.get(name);
    var local = servedFolder + '/' + file.replace(/^.*\//, '');
    served.push({url: file, path: local});
    args.push('--' + name, local);
  });

  // A screenshot of the last frame, kept in the page's memory (/tmp) for whoever reads it out.
  if (query.has('screenshot'))
    args.push('--screenshot', '/tmp/' + query.get('screenshot').replace(/^.*\//, ''));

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

  // The canvas keeps 4:3 inside the window, with bars on the longer side.
  function fitCanvas() {
    var width = window.innerWidth, height = window.innerHeight;
    if (width * 3 > height * 4) width = Math.floor(height * 4 / 3);
    else height = Math.floor(width * 3 / 4);
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
  }
  window.addEventListener('resize', fitCanvas);

  document.getElementById('fullscreen').addEventListener('click', function () {
    canvas.requestFullscreen().catch(function () {});
    canvas.focus();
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

  window.Module = {
    canvas: canvas,
    arguments: args,
    playerFolder: playerFolder,
    preRun: [fetchServedFiles],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = text.match(/\((\d+(?:\.\d+)?)\/(\d+)\)/);
      if (m) progress.style.width = (100 * m[1] / m[2]) + '%';
      if (text === '') statusBox.style.display = 'none';
    },
    onRuntimeInitialized: function () {
      statusBox.style.display = 'none';
      fitCanvas();
      canvas.focus();
    },
  };
  fitCanvas();
  var script = document.createElement('script');
  script.src = 'vexel-zuriz.js';
  document.body.appendChild(script);
})();
