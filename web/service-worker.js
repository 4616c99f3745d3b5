// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Keeps a copy of the site so the game starts and plays with no network. Online, every
// file comes fresh from the server (the game's script and its WebAssembly must match)
// and the copy is brought up to date; offline, the copy answers.
'use strict';
var CACHE = 'korvald-site';
var FILES = ['./', 'index.html', 'korvald-page.css', 'korvald-page.js', 'korvald-player.js', 'korvald.js', 'korvald.wasm', 'korvald.data',
             'songs.json', 'korvald_icon_64.png', 'korvald_icon_128.png',
             'korvald_icon_256.png', 'manifest.webmanifest'];

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES).then(function () {
      // The songs the site lists go with it.
      return fetch('songs.json').then(function (r) { return r.json(); }).then(function (songs) {
        return cache.addAll(Object.keys(songs).map(function (path) { return songs[path].file; }));
      });
    });
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  var url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // Other pages of the same server (the score table) and its answers are not the game's:
  // they pass untouched, and are never kept in place of the game's page.
  var scope = new URL(self.registration.scope).pathname;
  var gamePage = url.pathname === scope || url.pathname === scope + 'index.html';
  if (request.mode === 'navigate' && !gamePage) return;
  if (url.pathname.indexOf(scope + 'api/') === 0) return;
  // The page's address carries its options (?seed=3): the copy of the page answers for all.
  var key = request.mode === 'navigate' ? './' : request;
  var name = url.pathname.split('/').pop();
  var kept = request.mode === 'navigate' || FILES.indexOf(name) >= 0 || /\.ogg$/.test(name);
  event.respondWith(fetch(request).then(function (response) {
    if (kept && response.ok && response.type === 'basic' && !request.headers.has('range')) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { return cache.put(key, copy); }).catch(function () {});
    }
    return response;
  }).catch(function (error) {
    if (!kept) throw error;
    return caches.open(CACHE).then(function (cache) {
      return cache.match(key, { ignoreSearch: request.mode === 'navigate' });
    }).then(function (copy) {
      if (copy) return copy;
      throw error;
    });
  }));
});
