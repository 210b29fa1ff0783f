// The player's folder (config.ini, highscores.dat, replays, debug.txt) lives in the browser's
// IndexedDB: before the game starts it is mounted and filled from the stored copy, and every save
// copies it back (KeepSavedFiles in the web backend).
Module['preRun'] = Module['preRun'] || [];
// Earlier versions of the page stored the files the game saved with no permissions, which the
// page's file system then refused to read: they get the usual ones back.
function makeStoredFilesReadable(folder) {
  FS.readdir(folder).forEach(function (name) {
    if (name === '.' || name === '..') return;
    var path = folder + '/' + name;
    var mode = FS.stat(path).mode;
    if (FS.isDir(mode)) makeStoredFilesReadable(path);
    else if ((mode & 0o777) === 0) FS.chmod(path, 0o644);
  });
}
Module['preRun'].push(function () {
  var folder = Module['playerFolder'];
  if (!folder) return;  // a run that keeps nothing (a demo's check): its files stay in memory
  FS.mkdirTree(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('player-files');
  FS.syncfs(true, function (error) {
    if (error) console.warn('vexel-zuriz: the stored files cannot be read: ' + error);
    makeStoredFilesReadable(folder);
    if (Module['onStorageReady']) Module['onStorageReady']();
    removeRunDependency('player-files');
  });
});
