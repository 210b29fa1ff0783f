// Games shared as files. The Replays panel offers the demo of each high-score entry for download,
// as a .vzdemo file named after its game type, rank and player ("classic-1-ANNA.vzdemo"), the
// same file the desktop's --replay takes. A demo opened with the panel's button or dropped
// anywhere on the page is watched as --replay watches one: a run of its own in a hidden frame
// (the page's check=) first plays it through, so that a file that is no demo, or one that does not
// reach its recorded end, only gets a message, and the running game and the stored files stay as
// they were. A demo that passes is kept in the tab's session storage and the page loads again,
// without the query's options, to watch it: a running game cannot start another run.
'use strict';

(function () {
  var keptDemoKey = 'vexel-zuriz opened demo';
  // The most the tab's session storage keeps reliably; a whole evening of play is far less.
  var largestDemo = 4 << 20;
  var query = new URLSearchParams(location.search);
  var checking = query.has('check');

  // Bytes as a string of char codes 0..255 and back: what session storage keeps, byte for byte.
  function bytesToText(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }
  function textToBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  function element(tag, id, text) {
    var e = document.createElement(tag);
    if (id) e.id = id;
    if (text) e.textContent = text;
    return e;
  }

  // A message over the game, with the buttons it needs; Close puts the keys back on the game.
  var notice = element('div', 'share-notice');
  var noticeText = element('div', 'share-notice-text');
  var noticeButtons = element('div', 'share-notice-buttons');
  notice.append(noticeText, noticeButtons);
  function say(text, buttons) {
    noticeText.textContent = text;
    noticeButtons.textContent = '';
    (buttons || [['Close', hideNotice]]).forEach(function (b) {
      var button = element('button', null, b[0]);
      button.type = 'button';
      button.addEventListener('click', b[1]);
      noticeButtons.appendChild(button);
    });
    notice.style.display = 'block';
  }
  function hideNotice() {
    notice.style.display = 'none';
    document.getElementById('canvas').focus();
  }

  // For page.js, as it builds the command line: the demo opened before this load, taken once, so
  // that the next load plays again.
  window.openedDemo = function () {
    if (query.toString() !== '') return null;  // the query names its own run
    var kept = null;
    try {
      kept = JSON.parse(sessionStorage.getItem(keptDemoKey));
      sessionStorage.removeItem(keptDemoKey);
    } catch (error) {
      return null;
    }
    if (!kept) return null;
    var label = element('div', 'share-watching', 'Watching “' + kept.name + '”: Esc ends it');
    document.body.appendChild(label);
    return {
      name: kept.name,
      url: URL.createObjectURL(new Blob([textToBytes(kept.text)])),
      endMessage: function (status) {
        label.remove();
        return (status === 0 ? 'The demo “' + kept.name + '” has been watched.'
                             : 'The demo “' + kept.name + '” did not reach its recorded end.') +
               ' Reload the page to play.';
      },
    };
  };
  if (checking) return;  // a check's page only plays its demo

  // Watching a file: checked in a frame of its own, then kept for the next load.
  var checkFrame = null;
  function stopChecking() {
    if (!checkFrame) return;
    window.removeEventListener('message', checkFrame.listener);
    clearInterval(checkFrame.timer);
    URL.revokeObjectURL(checkFrame.url);
    checkFrame.frame.remove();
    checkFrame = null;
  }
  function refuse(name, reason) {
    say('“' + name + '” cannot be watched: ' + reason + '. Nothing has changed: the game and ' +
        'your files are as they were.');
  }
  function watchFile(file) {
    stopChecking();
    if (file.size > largestDemo) {
      refuse(file.name, 'it is larger than the ' + (largestDemo >> 20) + ' MB a demo may be here');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      check(file.name, new Uint8Array(buffer));
    }, function (error) {
      refuse(file.name, 'it cannot be read (' + error.message + ')');
    });
  }
  function check(name, bytes) {
    var started = Date.now();
    var showProgress = function () {
      var seconds = Math.floor((Date.now() - started) / 1000);
      say('Checking the demo “' + name + '”…' + (seconds >= 1 ? ' ' + seconds + ' s' : ''),
          [['Cancel', function () { stopChecking(); hideNotice(); }]]);
    };
    showProgress();
    var url = URL.createObjectURL(new Blob([bytes]));
    var frame = element('iframe', null);
    frame.className = 'share-check';
    frame.setAttribute('aria-hidden', 'true');
    frame.tabIndex = -1;
    frame.src = location.pathname + '?check=' + encodeURIComponent(url);
    var listener = function (event) {
      if (event.source !== frame.contentWindow || !event.data ||
          typeof event.data.check !== 'string') return;
      stopChecking();
      var outcome = event.data.check.replace(/^check: /, '');
      if (outcome !== 'ok') {
        // The game names its copy of the file first: the player knows the file by its name.
        // The game's words are plain text; bytes it quotes from a file that is none show as '?'.
        refuse(name, outcome.replace(/^\/\S*?[:,] /, '').replace(/[^\x20-\x7e]/g, '?'));
        return;
      }
      try {
        sessionStorage.setItem(keptDemoKey, JSON.stringify({name: name, text: bytesToText(bytes)}));
      } catch (error) {
        refuse(name, 'the browser cannot keep it for watching (' + error.message + ')');
        return;
      }
      say('The demo “' + name + '” is whole: it starts…', []);
      location.assign(location.pathname);
    };
    window.addEventListener('message', listener);
    checkFrame = {frame: frame, url: url, listener: listener,
                  timer: setInterval(showProgress, 1000)};
    document.body.appendChild(frame);
  }

  var picker = element('input', 'open-demo-file');
  picker.type = 'file';
  picker.accept = '.vzdemo,text/plain';
  picker.addEventListener('change', function () {
    if (picker.files.length > 0) watchFile(picker.files[0]);
    picker.value = '';
  });

  // A file dragged over the page: the whole page takes it.
  var dropZone = element('div', 'share-drop', 'Drop the demo to watch it');
  var carriesFiles = function (event) {
    var types = event.dataTransfer ? event.dataTransfer.types : [];
    return Array.prototype.indexOf.call(types, 'Files') >= 0;
  };
  window.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
    dropZone.style.display = 'flex';
  });
  window.addEventListener('dragleave', function (event) {
    if (event.relatedTarget === null) dropZone.style.display = 'none';
  });
  window.addEventListener('drop', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    dropZone.style.display = 'none';
    if (event.dataTransfer.files.length > 0) watchFile(event.dataTransfer.files[0]);
  });

  // The Replays panel: the tables' demos, as the running game knows them, each with its download.
  var panel = element('div', 'replays');
  var links = [];
  function replayEntries() {
    var list = Module.UTF8ToString(Module._ReplayListForPage());
    return list.split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      return {path: f[0], download: f[1], type: f[2], rank: f[3], player: f[4], points: f[5]};
    });
  }
  function fillPanel() {
    links.forEach(URL.revokeObjectURL);
    links = [];
    panel.textContent = '';
    panel.appendChild(element('div', 'replays-title', 'High-score replays'));
    var entries = null;
    try {
      if (window.Module && Module.calledRun) entries = replayEntries();
    } catch (error) {
      entries = null;  // the game's run has ended
    }
    if (entries === null) {
      panel.appendChild(element('p', null, 'The replays show while the game runs.'));
    } else if (entries.length === 0) {
      panel.appendChild(element('p', null, 'No replays yet: a game that enters a high-score ' +
                                           'table keeps one.'));
    } else {
      var table = element('table');
      entries.forEach(function (entry) {
        var row = table.insertRow();
        [entry.type, entry.rank + '.', entry.player, entry.points].forEach(function (text, i) {
          row.insertCell().textContent = text;
          if (i === 1 || i === 3) row.cells[i].className = 'number';
        });
        var link = element('a', null, 'Download');
        link.download = entry.download;
        link.title = entry.download;
        link.href = URL.createObjectURL(new Blob([FS.readFile(entry.path)]));
        links.push(link.href);
        row.insertCell().appendChild(link);
      });
      panel.appendChild(table);
    }
    var open = element('button', 'open-demo', 'Open a demo…');
    open.type = 'button';
    open.addEventListener('click', function () { picker.click(); });
    panel.append(open, element('p', null, 'or drop a demo file (.vzdemo) anywhere on the page ' +
                                         'to watch it.'));
  }
  document.getElementById('show-files').addEventListener('click', function () {
    panel.style.display = 'none';  // the two panels take the same place
  });
  var show = element('button', 'show-replays', 'Replays');
  show.type = 'button';
  show.addEventListener('click', function () {
    if (panel.style.display === 'block') {
      panel.style.display = 'none';
      return;
    }
    fillPanel();
    document.getElementById('files').style.display = 'none';  // the Files panel's place
    panel.style.display = 'block';
  });

  document.getElementById('bar').appendChild(show);
  document.body.append(panel, picker, dropZone, notice);
})();
