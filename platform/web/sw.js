// The service worker: keeps the page's files so that it starts without a network.
// Online, every file comes fresh from the server (and refreshes the copy), so a new
// build is never mixed with an old one; offline, the copies serve.
const CACHE = 'tumble';
const FILES = ['./', 'index.html', 'wait.js', 'view.js', 'page.js', 'store.js', 'share.js', 'capture.js', 'page.css',
               'tumble.js', 'tumble.wasm', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true })));
});
