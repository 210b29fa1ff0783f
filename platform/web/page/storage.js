// The player's folder (config.ini, highscores.dat, replays, debug.txt) lives in the browser's
// IndexedDB: before the game starts it is mounted and filled from the stored copy, and every save
// copies it back (KeepSavedFiles in the web backend).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = Module['playerFolder'];
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('player-files');
  FS.syncfs(true, function (error) {
    if (error) console.warn('vexel-zuriz: the stored files cannot be read: ' + error);
    removeRunDependency('player-files');
  });
});
