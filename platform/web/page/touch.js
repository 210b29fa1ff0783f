// Touch controls: on a phone or tablet the game is played by touch alone. Every gesture becomes
// the key events a keyboard would send to the canvas (a swipe left is a tap of Left), so the game,
// its demos and its replays cannot tell a touch game from a keyboard one.
//   Menu: a tap on a row selects and opens it (the arrows that reach it, then Enter); a tap on a
//     page without rows goes back (Esc); swipes press the arrows (the volumes, the tables).
//   Game: a swipe left or right slides the figure a column for each column's width the finger
//     travels, a swipe down drops it, a tap turns it; buttons pause and leave, and answer the
//     question whether to leave. A tap leaves the game-over screen and stops a replay.
//   Name entry: a text field takes the focus, so that the phone shows its keyboard; what is typed
//     there goes to the game as typed keys, and Enter ends the entry.
// The game says what its screen takes, once a frame (Module.onTouchScreen), and which keys the
// player gave its actions (Module.onTouchKeys). The buttons show on touch screens only.
'use strict';

(function () {
  var canvas = document.getElementById('canvas');
  var Module = window.Module;
  if (!Module) return;  // no game on this page (no WebGL 2)

  // The screens, as the game numbers them.
  var screens = ['waiting', 'menu', 'play', 'paused', 'question', 'game-over', 'name-entry',
                 'replay'];

  // What a keyboard sends for a key, by the name SDL gives it (the names of [Keys] in config.ini).
  function keyOf(key, code, keyCode, location) {
    return {key: key, code: code, keyCode: keyCode, which: keyCode, location: location || 0};
  }
  var namedKeys = {
    'Left': keyOf('ArrowLeft', 'ArrowLeft', 37), 'Right': keyOf('ArrowRight', 'ArrowRight', 39),
    'Up': keyOf('ArrowUp', 'ArrowUp', 38), 'Down': keyOf('ArrowDown', 'ArrowDown', 40),
    'Space': keyOf(' ', 'Space', 32), 'Return': keyOf('Enter', 'Enter', 13),
    'Escape': keyOf('Escape', 'Escape', 27), 'Backspace': keyOf('Backspace', 'Backspace', 8),
    'Tab': keyOf('Tab', 'Tab', 9), 'Pause': keyOf('Pause', 'Pause', 19),
    'Left Ctrl': keyOf('Control', 'ControlLeft', 17, 1),
    'Right Ctrl': keyOf('Control', 'ControlRight', 17, 2),
    'Left Shift': keyOf('Shift', 'ShiftLeft', 16, 1),
    'Right Shift': keyOf('Shift', 'ShiftRight', 16, 2),
    'Left Alt': keyOf('Alt', 'AltLeft', 18, 1), 'Right Alt': keyOf('Alt', 'AltRight', 18, 2),
    'Insert': keyOf('Insert', 'Insert', 45), 'Delete': keyOf('Delete', 'Delete', 46),
    'Home': keyOf('Home', 'Home', 36), 'End': keyOf('End', 'End', 35),
    'PageUp': keyOf('PageUp', 'PageUp', 33), 'PageDown': keyOf('PageDown', 'PageDown', 34),
  };
  for (var i = 0; i < 26; ++i) {
    var letter = String.fromCharCode(65 + i);
    namedKeys[letter] = keyOf(letter.toLowerCase(), 'Key' + letter, 65 + i);
  }
  for (var d = 0; d <= 9; ++d) namedKeys[String(d)] = keyOf(String(d), 'Digit' + d, 48 + d);
  for (var f = 1; f <= 12; ++f) namedKeys['F' + f] = keyOf('F' + f, 'F' + f, 111 + f);

  // The menu's keys are the game's own; the game's actions press the first of the player's keys
  // that a keyboard here can send (the standard key until the game says otherwise).
  var keys = {
    up: namedKeys.Up, down: namedKeys.Down, left: namedKeys.Left, right: namedKeys.Right,
    enter: namedKeys.Return, esc: namedKeys.Escape, yes: namedKeys.Y, no: namedKeys.N,
    backspace: namedKeys.Backspace,
  };
  var actions = {Left: namedKeys.Left, Right: namedKeys.Right, Turn: namedKeys.Up,
                 Drop: namedKeys.Space, Pause: namedKeys.P, Leave: namedKeys.Escape};
  Module.onTouchKeys = function (lines) {
    lines.split('\n').forEach(function (line) {
      var entry = line.match(/^(\w+)=(.*)$/);
      if (!entry || !(entry[1] in actions)) return;
      var usable = entry[2].split(',').map(function (name) { return namedKeys[name.trim()]; })
                           .filter(Boolean);
      if (usable.length > 0) actions[entry[1]] = usable[0];
    });
  };

  function send(type, key, charCode) {
    var init = Object.assign({bubbles: true, cancelable: true}, key);
    if (charCode !== undefined) init.charCode = charCode;
    canvas.dispatchEvent(new KeyboardEvent(type, init));
  }
  // A tap of a key: down and up at once (the game reads a key that went down since its last look
  // as down once).
  function tapKey(key) {
    send('keydown', key);
    send('keyup', key);
  }

  // Presses wait their turn: the next goes once the game has looked at the keys and had `gap`
  // milliseconds of its own time (a slide, the menu's selection) to finish what the last began.
  // Each is meant for a screen: the one shown when it was made, and then it goes with that
  // screen; or one still to come, for which it waits a moment.
  var slideGap = 60, menuGap = 150;
  var queue = [];
  var clock = 0, frames = 0, lastPress = null;
  function queueKey(key, gap, forScreen) {
    queue.push({key: key, gap: gap, screen: forScreen || screen, made: screen,
                time: performance.now()});
    pump();
  }
  function pump() {
    var now = performance.now();
    queue = queue.filter(function (press) {
      if (press.screen === screen) return true;
      return press.screen !== press.made && now - press.time < 2000;
    });
    if (queue.length === 0 || queue[0].screen !== screen) return;
    if (lastPress && (frames - lastPress.frame < 2 || ((clock - lastPress.clock) >>> 0) <
                      lastPress.gap)) {
      return;
    }
    var next = queue.shift();
    tapKey(next.key);
    lastPress = {frame: frames, clock: clock, gap: next.gap};
  }

  var screen = 'waiting', item = 0, items = 0;
  Module.onTouchScreen = function (kind, selected, rows, now) {
    var next = screens[kind] || 'waiting';
    if (next !== screen) {
      screen = next;
      screenChanged();
    }
    item = selected;
    items = rows;
    clock = now;
    ++frames;
    // The game is inside its frame: the keys go once it has given the page its turn.
    if (queue.length > 0) setTimeout(pump, 0);
  };

  // The menu's rows: a page with rows has five labels, a row's height apart, at fixed heights of
  // the picture (fractions of the canvas's height).
  var firstRow = 0.364, rowHeight = 0.121;
  function rowAt(y) {
    var row = Math.floor((y - firstRow) / rowHeight + 0.5) + 1;
    return row >= 1 && row <= 5 ? row : 0;
  }
  function tapMenu(y) {
    if (queue.length > 0) return;  // the last tap's keys still go
    if (items === 0) return queueKey(keys.esc, menuGap);
    var row = rowAt(y);
    if (row === 0 || row > items) return;
    var down = (row - item + items) % items;
    var up = items - down;
    for (var n = 0; n < Math.min(down, up); ++n) queueKey(down <= up ? keys.down : keys.up, menuGap);
    queueKey(keys.enter, menuGap);
  }

  function tap(y) {
    if (screen === 'menu') tapMenu(y);
    else if (screen === 'play') queueKey(actions.Turn, slideGap);
    else if (screen === 'paused') queueKey(actions.Pause, menuGap);
    else if (screen === 'game-over') queueKey(keys.enter, menuGap);
    else if (screen === 'replay') queueKey(keys.esc, menuGap);
    else if (screen === 'name-entry') nameField.focus();
  }

  // Gestures on the canvas. A column of the glass is this share of the canvas's width; in the
  // menu a swipe presses an arrow for each step of that width too.
  var columnWidth = 0.0375;
  var tapSlop = 12;  // CSS pixels a tap may move
  var gesture = null;
  function step() { return Math.max(tapSlop, columnWidth * canvas.getBoundingClientRect().width); }
  canvas.addEventListener('touchstart', function (event) {
    useTouch();
    var t = event.changedTouches[0];
    gesture = event.touches.length === 1 ?
      {id: t.identifier, x: t.clientX, y: t.clientY, axis: null, across: 0, along: 0} : null;
    event.preventDefault();
  }, {passive: false});
  // A gesture goes the way the finger first clearly went: across, it slides (or steps a value,
  // or a table, in the menu); along, it drops (or moves the menu's selection).
  function follow(t) {
    var dx = t.clientX - gesture.x, dy = t.clientY - gesture.y;
    if (!gesture.axis && (Math.abs(dx) > tapSlop || Math.abs(dy) > tapSlop))
      gesture.axis = Math.abs(dx) >= Math.abs(dy) ? 'across' : 'along';
    if (screen !== 'menu' && screen !== 'play') return;
    var unit = step();
    if (gesture.axis === 'across') {
      var across = Math.trunc(dx / unit);
      for (; gesture.across < across; ++gesture.across) queueKey(actions.Right, slideGap);
      for (; gesture.across > across; --gesture.across) queueKey(actions.Left, slideGap);
    } else if (gesture.axis === 'along' && screen === 'play') {
      if (gesture.along === 0 && dy > 2 * unit) {
        gesture.along = 1;
        queueKey(actions.Drop, slideGap);
      }
    } else if (gesture.axis === 'along') {
      var rows = Math.trunc(dy / (rowHeight * canvas.getBoundingClientRect().height));
      for (; gesture.along < rows; ++gesture.along) queueKey(keys.down, menuGap);
      for (; gesture.along > rows; --gesture.along) queueKey(keys.up, menuGap);
    }
  }
  function touchOf(event) {
    if (!gesture) return null;
    for (var n = 0; n < event.changedTouches.length; ++n)
      if (event.changedTouches[n].identifier === gesture.id) return event.changedTouches[n];
    return null;
  }
  canvas.addEventListener('touchmove', function (event) {
    var t = touchOf(event);
    if (t) follow(t);
    event.preventDefault();
  }, {passive: false});
  canvas.addEventListener('touchend', function (event) {
    var t = touchOf(event);
    if (!t) return;
    follow(t);
    if (!gesture.axis) {
      var box = canvas.getBoundingClientRect();
      tap((t.clientY - box.top) / box.height);
    }
    gesture = null;
    event.preventDefault();
  }, {passive: false});
  canvas.addEventListener('touchcancel', function () { gesture = null; });

  // The buttons over the picture, and the name field.
  var controls = document.createElement('div');
  controls.id = 'touch-controls';
  function button(id, text, onPress) {
    var b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.textContent = text;
    b.addEventListener('click', function () { onPress(); canvas.focus(); });
    controls.appendChild(b);
    return b;
  }
  var buttons = {
    pause: button('touch-pause', 'Pause', function () { queueKey(actions.Pause, menuGap); }),
    resume: button('touch-resume', 'Resume', function () { queueKey(actions.Pause, menuGap); }),
    // Leave during the pause: the first press ends the pause, the second asks.
    leave: button('touch-leave', 'Leave', function () {
      if (screen === 'paused') queueKey(actions.Leave, menuGap);
      queueKey(actions.Leave, menuGap, 'play');
    }),
    yes: button('touch-yes', 'Yes, leave', function () { queueKey(keys.yes, menuGap); }),
    no: button('touch-no', 'No, play on', function () { queueKey(keys.no, menuGap); }),
  };
  var shownOn = {pause: ['play'], resume: ['paused'], leave: ['play', 'paused'],
                 yes: ['question'], no: ['question']};
  document.body.appendChild(controls);

  var nameForm = document.createElement('form');
  nameForm.id = 'touch-name-form';
  var nameField = document.createElement('input');
  nameField.id = 'touch-name';
  nameField.maxLength = 18;
  nameField.placeholder = 'Your name';
  nameField.autocomplete = 'off';
  nameField.spellcheck = false;
  nameField.setAttribute('autocapitalize', 'words');
  nameField.setAttribute('enterkeyhint', 'done');
  nameField.setAttribute('aria-label', 'Your name for the high-score table');
  nameForm.appendChild(nameField);
  document.body.appendChild(nameForm);

  // What is typed in the field goes to the game as the keys that type it: Backspace for what went,
  // then each new character.
  var typed = '';
  var notLatin1 = /[^\x20-\x7e\xa0-\xff]/g;  // the game's names are Latin-1
  function typedKey(ch) {
    var upper = ch.toUpperCase();
    if (/^[A-Z]$/.test(upper)) return keyOf(ch, 'Key' + upper, upper.charCodeAt(0));
    if (/^[0-9]$/.test(ch)) return keyOf(ch, 'Digit' + ch, ch.charCodeAt(0));
    if (ch === ' ') return namedKeys.Space;
    return keyOf(ch, '', 0);
  }
  nameField.addEventListener('input', function () {
    var now = nameField.value.replace(notLatin1, '');
    if (now !== nameField.value) nameField.value = now;
    var same = 0;
    while (same < typed.length && same < now.length && typed[same] === now[same]) ++same;
    for (var n = typed.length; n > same; --n) tapKey(keys.backspace);
    for (var c = same; c < now.length; ++c) {
      var key = typedKey(now[c]);
      send('keydown', key);
      send('keypress', key, now.charCodeAt(c));
      send('keyup', key);
    }
    typed = now;
  });
  function finishName(event) {
    event.preventDefault();
    if (screen === 'name-entry') tapKey(keys.enter);
  }
  nameForm.addEventListener('submit', finishName);
  nameField.addEventListener('keydown', function (event) {
    if (event.key === 'Enter') finishName(event);
  });

  // Touch screens get the controls: a coarse pointer, or the first touch.
  var touching = false;
  function useTouch() {
    if (touching) return;
    touching = true;
    document.body.classList.add('touch');
    screenChanged();
  }
  if (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) useTouch();
  window.addEventListener('touchstart', useTouch, {passive: true});

  function screenChanged() {
    document.body.dataset.screen = screen;
    Object.keys(buttons).forEach(function (name) {
      buttons[name].hidden = !touching || shownOn[name].indexOf(screen) < 0;
    });
    var naming = touching && screen === 'name-entry';
    if (naming && nameForm.hidden) {
      typed = '';
      nameField.value = '';
    }
    nameForm.hidden = !naming;
    if (naming) nameField.focus();
    else if (document.activeElement === nameField) canvas.focus();
  }
  screenChanged();
})();
