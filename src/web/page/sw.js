// The service worker: every file of the page is kept in the browser's cache, so the game
// starts and plays without a network. Each build names its own cache (the build stamps a
// digest of the program here). A new build takes over only once every one of its files is
// in its cache: a file that fails is asked for again, and if it still fails the install
// fails, the old build keeps running from its own cache, and the browser tries the update
// again on a later visit. The files are asked for with a revalidation ("no-cache"), so what
// the page has just downloaded comes from the HTTP cache (an answer 304) instead of twice.
// The settings file is asked of the network first for at most two seconds, and comes from
// the cache when the network is slow, fails or answers with something that is not JSON.
"use strict";

// The page names the player's language as it registers the worker ("sw.js?language=de"), so
// that only that language's catalogue of the page's own words is kept for offline play, not
// every one; only a shipped language counts. Another language is another worker and its own
// cache: a new install never writes into the cache the game is playing from.
const LOCALES = [@PAGE_LOCALE_FILES@];
const LOCALE = "locale/" + new URL(self.location).searchParams.get("language") + ".mo";
const OWN_WORDS = LOCALES.indexOf(LOCALE) >= 0 ? [LOCALE] : [];
const CACHE = "telvanor-@PAGE_VERSION@" + OWN_WORDS.map(function (file) {
  return "-" + file.slice("locale/".length, -".mo".length);
}).join("");
// What the game needs to start and play offline. The manifest's larger icons are not among
// them: only installing the page asks for them, and that is done online (they were a tenth of
// a first visit).
const FILES = [
  "./", "index.html", "page.css", "page.js", "telvanor.js", "telvanor.wasm", "telvanor.data",
  "manifest.webmanifest", "icon-192.png", "settings.json",
  "sparvel/privacy_policy/privacy_policy.html",
  "sparvel/privacy_policy/privacy.css"
].concat(OWN_WORDS);
const TRIES = 3;
const FILE_MS = 30000;  // a file that has not come within this long is tried again
const SETTINGS_MS = 2000;

// What each kind of file must be: a captive portal's or a proxy's page is none of them.
function expectedType(url) {
  const path = new URL(url).pathname;
  const table = [[/\.js$/, /javascript/], [/\.wasm$/, /^application\/wasm/],
                 [/\.json$/, /json/], [/\.webmanifest$/, /json/], [/\.css$/, /^text\/css/],
                 [/\.png$/, /^image\/png/], [/\.data$/, /^(application\/octet-stream|$)/],
                 [/(\/|\.html)$/, /^text\/html/]];
  for (const [name, type] of table) {
    if (name.test(path)) return type;
  }
  return /./;
}

function usable(response) {
  const type = (response.headers.get("Content-Type") || "").toLowerCase();
  return response.ok && response.type !== "opaqueredirect" && expectedType(response.url).test(type);
}

// One file of the build, asked for up to TRIES times.
function fetchFile(file, tries) {
  const controller = new AbortController();
  const timer = setTimeout(function () { controller.abort(); }, FILE_MS);
  const request = new Request(file, {cache: "no-cache", redirect: "follow",
                                     signal: controller.signal});
  return fetch(request).then(function (response) {
    clearTimeout(timer);
    if (!usable(response)) {
      throw new Error(file + ": " + response.status + " " + response.headers.get("Content-Type"));
    }
    return response;
  }).catch(function (error) {
    if (tries <= 1) throw error;
    return new Promise(function (resolve) { setTimeout(resolve, 500); }).then(function () {
      return fetchFile(file, tries - 1);
    });
  });
}

self.addEventListener("install", function (event) {
  event.waitUntil(Promise.all(FILES.map(function (file) {
    return fetchFile(file, TRIES).then(function (response) { return [file, response]; });
  })).then(function (answers) {
    // Only when every file has come is the new cache written, all of it; a cache that could
    // not be written whole goes (its name is this build's alone).
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(answers.map(function ([file, response]) {
        return cache.put(file, response);
      }));
    }).catch(function (error) {
      return caches.delete(CACHE).then(function () { throw error; });
    });
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith("telvanor-") && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The settings from the network within SETTINGS_MS, kept in the cache for next time; else
// what the cache has (and the network's answer refreshes the cache when it comes).
function settings(request) {
  return caches.open(CACHE).then(function (cache) {
    const network = fetch(request, {cache: "no-cache"}).then(function (response) {
      if (!usable(response)) throw new Error("settings.json: " + response.status);
      return cache.put("settings.json", response.clone()).then(function () { return response; });
    });
    network.catch(function () {});  // a failure after the cache answered is no one's business
    const late = new Promise(function (resolve, reject) {
      setTimeout(function () { reject(new Error("settings.json: late")); }, SETTINGS_MS);
    });
    return Promise.race([network, late]).catch(function () {
      return cache.match("settings.json").then(function (cached) {
        return cached || network;
      });
    });
  });
}

self.addEventListener("fetch", function (event) {
  const request = event.request;
  // Only the page's own files: the collector's posts and other sites go past.
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  if (new URL(request.url).pathname.endsWith("/settings.json")) {
    event.respondWith(settings(request));
    return;
  }
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(request, {ignoreSearch: true}).then(function (cached) {
      return cached || fetch(request);
    });
  }));
});
