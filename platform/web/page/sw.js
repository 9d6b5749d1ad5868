// Keeps the game playable offline: the app and its pack are cached on the first visit, and every
// request of the page is answered from the cache first (the network fills what is missing). The cache's
// name carries the build's stamp, so a new build replaces the old one.
'use strict';

const BUILD = '@TOVO_BUILD_STAMP@';
const CACHE = 'tovosport-' + BUILD;
// Cached at install. The module and the pack's parts are not fetched here: on a first visit the page is
// fetching them itself at the same time, and puts them in this cache (tovo-page.js); whatever is still
// missing is filled as it is asked for.
const SHELL = ['./', 'tovo-page.js', 'tovosport.js', 'tovosport.worker.js', 'manifest.webmanifest', 'icon-192.png',
  'icon-512.png'];
const APP = SHELL.concat(['tovosport.wasm', 'tovosport-launch.pack', 'tovosport-later.pack']);

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(SHELL)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('tovosport-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The app's own files only: what the game downloads goes to the network as it asks.
const scope = new URL('./', self.location).pathname;
function isAppFile(url) {
  if (url.origin !== self.location.origin || !url.pathname.startsWith(scope)) return false;
  const name = url.pathname.slice(scope.length);
  return name === '' || name === 'index.html' || APP.includes(name);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !isAppFile(new URL(request.url))) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
        if (response.ok) cache.put(request, response.clone());
        return response;
      }))));
});
