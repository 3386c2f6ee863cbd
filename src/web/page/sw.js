// The service worker: every file of the page is kept in the browser's cache, so the game
// starts and plays without a network. Each build names its own cache (the build stamps a
// digest of the program here), so a new build is installed whole beside the old one and
// replaces it at once: the page never mixes the files of two builds. The settings file is
// asked of the network first, so a changed collector is seen without a new build.
"use strict";

const CACHE = "telvanor-@PAGE_VERSION@";
const FILES = [
  "./", "index.html", "page.js", "telvanor.js", "telvanor.wasm", "telvanor.data",
  "manifest.webmanifest", "icon-192.png", "icon-512.png", "settings.json"
];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // One file missing (no settings.json) must not keep the others out of the cache.
    return Promise.all(FILES.map(function (file) {
      return cache.add(new Request(file, {cache: "reload"})).catch(function () {});
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name !== CACHE; })
                            .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  // Only the page's own files: the collector's posts and other sites go past.
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  const settings = new URL(request.url).pathname.endsWith("/settings.json");
  event.respondWith(caches.open(CACHE).then(function (cache) {
    if (settings) {
      return fetch(request).then(function (response) {
        if (response.ok) cache.put(request, response.clone());
        return response;
      }, function () {
        return cache.match(request, {ignoreSearch: true}).then(function (cached) {
          return cached || Response.error();
        });
      });
    }
    return cache.match(request, {ignoreSearch: true}).then(function (cached) {
      return cached || fetch(request);
    });
  }));
});
