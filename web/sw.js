// SPDX-License-Identifier: GPL-3.0-or-later
// The site's service worker: keeps this version's files in a cache of its own, so that
// the page starts and plays without a network; a new version (another sw.js) fills its
// own cache and drops the old ones. scripts/web.sh fills in the version and the files.
'use strict';
var VERSION = '@VERSION@';
var FILES = @FILES@;
var CACHE = 'mirda-' + VERSION;
var BASE = new URL('./', self.location.href).pathname;

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (f) { return new Request(f, {cache: 'no-cache'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) {
      return k.indexOf('mirda-') === 0 && k !== CACHE;
    }).map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The site's own files from the cache (the page with any query: a test link is the same
// page); everything else (test scripts) from the network.
self.addEventListener('fetch', function (e) {
  var url = new URL(e.request.url);
  if (e.request.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname.indexOf(BASE) !== 0) return;
  var name = url.pathname.slice(BASE.length) || 'index.html';
  if (FILES.indexOf(name) < 0) return;
  e.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(name);
  }).then(function (hit) {
    return hit || fetch(e.request);
  }));
});
