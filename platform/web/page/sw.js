// The page's service worker: it keeps the game in the browser's cache so that, after a first
// visit, the game starts and plays without a network, and the page installs as an app. The build
// puts its file table before this (buildVersion, servedFiles, laterFiles).
//
// Each build has a cache of its own. Installing keeps every file the menu needs, the manifest and
// the icons (taken from an earlier build's cache when unchanged, hashed names being their
// content's); the music's recordings are kept as the page fetches them. Once this build's worker
// takes over, the caches of earlier builds go. The page itself (index.html, unhashed) comes from
// the network while there is one, so that a new build is seen at once, and from the cache without.
'use strict';

var cacheName = 'vexel-zuriz-' + buildVersion;
var scope = new URL(self.registration.scope);
var pageUrl = new URL('index.html', scope).href;
var built = {};  // served URL: true, for each file of this build
Object.keys(servedFiles).forEach(function (name) {
  built[new URL(servedFiles[name], scope).href] = true;
});

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    var first = Object.keys(servedFiles).filter(function (name) {
      return laterFiles.indexOf(name) < 0;
    });
    return Promise.all(first.map(function (name) {
      var url = new URL(servedFiles[name], scope).href;
      return caches.match(url).then(function (kept) {
        return kept ? cache.put(url, kept) : cache.add(url);
      });
    }).concat(laterFiles.map(function (name) {
      var url = new URL(servedFiles[name], scope).href;
      return caches.match(url).then(function (kept) { if (kept) return cache.put(url, kept); });
    })).concat([cache.add(new Request(pageUrl, {cache: 'no-cache'}))]));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('vexel-zuriz-') === 0 && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET') return;
  var url = new URL(request.url);
  url.search = '';
  url.hash = '';
  var isPage = request.mode === 'navigate' && (url.href === scope.href || url.href === pageUrl);
  if (isPage) {
    event.respondWith(fetch(request).then(function (response) {
      if (response.ok) {
        var copy = response.clone();
        caches.open(cacheName).then(function (cache) { return cache.put(pageUrl, copy); });
      }
      return response;
    }).catch(function () {
      return caches.open(cacheName).then(function (cache) { return cache.match(pageUrl); })
        .then(function (kept) { return kept || Response.error(); });
    }));
    return;
  }
  // Files beside the page that are not the build's (a served demo, a script) are the network's.
  if (!built[url.href]) return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(url.href).then(function (kept) {
      if (kept) return kept;
      return fetch(request).then(function (response) {
        if (response.ok) cache.put(url.href, response.clone());
        return response;
      });
    });
  }));
});
