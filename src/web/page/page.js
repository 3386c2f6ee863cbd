// The page around the game: the first screen while the game downloads (its files fetched at
// once, side by side, with a progress bar), the settings file (never in the way of play), the
// progress kept in IndexedDB, one tab playing at a time, sound made in the first gesture, the
// system Back, the page's life (pagehide), the service worker for offline play and the test
// hook window.telvanor. The game itself is telvanor.js and telvanor.wasm.
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const splash = document.getElementById("splash");
  const splashText = document.getElementById("splash-text");
  const progress = document.getElementById("progress");
  const progressDone = document.getElementById("progress-done");
  const panel = document.getElementById("panel");
  const panelText = document.getElementById("panel-text");
  const panelButton = document.getElementById("panel-button");
  const notice = document.getElementById("notice");
  const noticeText = document.getElementById("notice-text");
  const spoken = document.getElementById("spoken");

  // The page's own few words in the player's language: the first of the browser's languages
  // with a catalogue beside the page (locale/LANG.mo, gettext's compiled form, read here).
  // The game's words come from the same catalogues, read by the game itself.
  const SHIPPED = ["tr", "de", "fr", "es", "pt_BR", "it", "pl", "nl", "ru"];
  let messages = {};
  function pageLanguage() {
    for (const tag of navigator.languages || [navigator.language || ""]) {
      const parts = String(tag).split("-");
      if (parts[0].toLowerCase() === "en") return "";
      const exact = parts[0].toLowerCase() + (parts[1] ? "_" + parts[1].toUpperCase() : "");
      for (const name of [exact, parts[0].toLowerCase()]) {
        if (SHIPPED.indexOf(name) >= 0) return name;
      }
    }
    return "";
  }
  function readCatalogue(buffer) {
    const view = new DataView(buffer);
    const little = view.getUint32(0, true) === 0x950412de;
    if (!little && view.getUint32(0, false) !== 0x950412de) return {};
    const word = function (at) { return view.getUint32(at, little); };
    const text = function (at) {
      return new TextDecoder("utf-8").decode(new Uint8Array(buffer, word(at + 4), word(at)));
    };
    const out = {};
    for (let i = 0, count = word(8); i < count; ++i) {
      out[text(word(12) + i * 8)] = text(word(16) + i * 8);
    }
    return out;
  }
  function tr(english, values) {
    let text = messages[english] || english;
    for (const name of Object.keys(values || {})) text = text.split("{" + name + "}").join(values[name]);
    return text;
  }
  const language = pageLanguage();
  if (language) document.documentElement.lang = language.replace("_", "-");
  const catalogueLoaded = !language ? Promise.resolve() :
    fetch("locale/" + language + ".mo").then(function (response) {
      return response.ok ? response.arrayBuffer() : null;
    }).then(function (buffer) {
      if (buffer) messages = readCatalogue(buffer);
      // The page's own words written in its HTML.
      if (splashText.textContent === "Loading…") splashText.textContent = tr("Loading…");
      document.getElementById("progress").setAttribute("aria-label", tr("Loading the game"));
      document.getElementById("notice-close").setAttribute("aria-label", tr("Close"));
    }).catch(function () {});

  // The sizes of the big files as built (the build writes them here), for the progress bar.
  const SIZES = {/*@PAGE_SIZES@*/};
  // A settings file that has not come within this long is taken from the cache, or the
  // page's own settings are used.
  const SETTINGS_SECONDS = 2;
  const PRIVACY_PATH_BASE = ".";

  // One short sentence for the player, at the top where it covers no control; the close
  // button takes it away. The details go to the console.
  function showNotice(text) {
    noticeText.textContent = text;
    notice.hidden = false;
  }
  document.getElementById("notice-close").addEventListener("click", function () {
    notice.hidden = true;
  });

  function showPanel(text, button, action) {
    panelText.textContent = text;
    panelButton.textContent = button;
    panelButton.onclick = action;
    panel.hidden = false;
    splash.hidden = true;
  }

  // The canvas's pixels are the device's (its CSS size times the pixel ratio) up to a budget
  // of PIXEL_BUDGET: a phone at a ratio of 3 draws about 2.1 pixels a CSS pixel, still sharp,
  // and half the pixels of its full ratio (the game reads the ratio back from the canvas).
  const PIXEL_BUDGET = 1500000;
  function fitCanvas() {
    const area = Math.max(1, canvas.clientWidth * canvas.clientHeight);
    const device = window.devicePixelRatio || 1;
    const ratio = Math.min(device, Math.sqrt(PIXEL_BUDGET / area));
    const round = ratio < device ? Math.floor : Math.round;  // within the budget when cut
    const width = Math.max(1, round(canvas.clientWidth * ratio));
    const height = Math.max(1, round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
  }
  // The screen's safe area (notches, rounded corners, a home indicator) as CSS pixels left,
  // right, top and bottom, read from a probe padded by the CSS environment's insets; the
  // game keeps its controls within it.
  const safeProbe = document.createElement("div");
  safeProbe.id = "safe-area";
  document.body.appendChild(safeProbe);
  const safeArea = [0, 0, 0, 0];
  function readSafeArea() {
    const style = getComputedStyle(safeProbe);
    const sides = [style.paddingLeft, style.paddingRight, style.paddingTop, style.paddingBottom];
    for (let i = 0; i < 4; ++i) safeArea[i] = parseFloat(sides[i]) || 0;
  }
  readSafeArea();
  window.addEventListener("resize", readSafeArea);
  window.addEventListener("orientationchange", readSafeArea);
  window.addEventListener("resize", fitCanvas);
  window.addEventListener("orientationchange", fitCanvas);
  fitCanvas();

  // No page gestures over the game: a swipe neither scrolls nor zooms the page, a double tap
  // does not zoom, no text selection or menu. The page can still be zoomed (the browser's
  // zoom, a pinch on a desktop's touchpad): the game fits whatever size it is given.
  for (const type of ["dblclick", "contextmenu", "selectstart"]) {
    document.addEventListener(type, function (event) { event.preventDefault(); });
  }
  document.addEventListener("touchmove", function (event) { event.preventDefault(); },
                            {passive: false});

  // Sound: the audio context is made (or resumed) inside the player's first gesture, as
  // phones require; a clip asked for while it is still starting plays once it runs.
  const AudioContextType = window.AudioContext || window.webkitAudioContext;
  const audio = {context: null, clips: {}, waiting: []};
  function startSound() {
    if (!AudioContextType) return;
    if (!audio.context) {
      try {
        audio.context = new AudioContextType();
      } catch (e) {
        console.warn("telvanor: no sound: " + e);
        return;
      }
      audio.context.addEventListener("statechange", function () {
        if (audio.context.state !== "running") return;
        const waiting = audio.waiting.splice(0);
        const now = performance.now();
        for (const clip of waiting) {
          if (now - clip.asked < 1000 && audio.play) audio.play(clip.name, clip.volume);
        }
      });
    }
    if (audio.context.state !== "running") audio.context.resume().catch(function () {});
  }
  for (const type of ["touchstart", "touchend", "pointerdown", "pointerup", "keydown"]) {
    window.addEventListener(type, startSound, {capture: true});
  }
  // A clip (src/web/web_audio.cpp keeps its samples in audio.clips) at its volume, once.
  audio.play = function (name, volume) {
    const context = audio.context;
    const clip = audio.clips[name];
    if (!context || !clip) return;
    if (context.state !== "running") {
      audio.waiting.push({name: name, volume: volume, asked: performance.now()});
      return;
    }
    if (!clip.buffer) {
      clip.buffer = context.createBuffer(1, clip.samples.length, clip.rate);
      clip.buffer.getChannelData(0).set(clip.samples);
    }
    const source = context.createBufferSource();
    source.buffer = clip.buffer;
    const gain = context.createGain();
    gain.gain.value = Math.min(Math.max(volume, 0), 1);
    source.connect(gain);
    gain.connect(context.destination);
    source.start();
  };

  // settings.json beside the page: {"analytics": {"collector": ADDRESS},
  // "privacy": {"baseAddress": ADDRESS}}, every key optional. Nothing in it stops the game:
  // a problem is one warning on the console and that setting's default (analytics off, the
  // privacy page shipped beside this page).
  function warn(text) {
    console.warn("telvanor: " + text);
  }
  // An http(s) address without a user name or password (a fetch refuses those), resolved
  // against `base` when there is one; null when it is none.
  function webAddress(value, base) {
    if (typeof value !== "string" || value === "") return null;
    let url;
    try {
      url = base === undefined ? new URL(value) : new URL(value, base);
    } catch (e) {
      return null;
    }
    if (url.protocol !== "http:" && url.protocol !== "https:") return null;
    if (url.username || url.password) return null;
    return url.href;
  }
  function readSettings(settings) {
    const read = {collector: "", privacyBaseAddress: webAddress(PRIVACY_PATH_BASE, location.href)};
    if (settings === null || typeof settings !== "object" || Array.isArray(settings)) {
      warn("settings.json is not a JSON object: the page's own settings are used");
      return read;
    }
    const known = {analytics: ["collector"], privacy: ["baseAddress"]};
    for (const table of Object.keys(settings)) {
      const values = settings[table];
      if (!(table in known) || values === null || typeof values !== "object") {
        warn("settings.json: " + table + " is not a table of the game's, left out");
        continue;
      }
      for (const key of Object.keys(values)) {
        if (known[table].indexOf(key) < 0) {
          warn("settings.json: " + table + "." + key + " is not a key of the game's, left out");
        }
      }
    }
    const collector = (settings.analytics || {}).collector;
    if (collector !== undefined && collector !== "") {
      const address = webAddress(collector);
      if (address) {
        read.collector = address;
      } else {
        warn("settings.json: analytics.collector is not an http(s) address without a user " +
             "name or password: analytics are off");
      }
    }
    const privacy = (settings.privacy || {}).baseAddress;
    if (privacy !== undefined) {
      const address = webAddress(privacy, location.href);
      if (address) {
        read.privacyBaseAddress = address;
      } else {
        warn("settings.json: privacy.baseAddress is not an http(s) address: the privacy " +
             "page beside this page is shown");
      }
    }
    // The game adds the page's path to the base address.
    read.privacyBaseAddress = read.privacyBaseAddress.replace(/\/+$/, "");
    return read;
  }
  // The settings as JSON, or {} when the file is missing, late, broken or not JSON (a
  // captive portal's page); the service worker answers from its cache within
  // SETTINGS_SECONDS when the network does not.
  function loadSettings() {
    const controller = window.AbortController ? new AbortController() : null;
    const seconds = navigator.serviceWorker && navigator.serviceWorker.controller
                        ? SETTINGS_SECONDS + 2 : SETTINGS_SECONDS;
    const timer = setTimeout(function () { if (controller) controller.abort(); }, seconds * 1000);
    return fetch("settings.json", {cache: "no-cache", signal: controller && controller.signal})
        .then(function (response) {
          if (response.status === 404) return {};
          if (!response.ok) throw new Error("HTTP " + response.status);
          return response.text().then(function (text) {
            try {
              return JSON.parse(text);
            } catch (e) {
              throw new Error("not JSON (" + e.message + ")");
            }
          });
        })
        .catch(function (error) {
          warn("settings.json could not be read (" + (error.message || error) + "): the " +
               "page's own settings are used");
          return {};
        })
        .finally(function () { clearTimeout(timer); });
  }

  // The game's big files, fetched at once (index.html has asked for them already), with the
  // bytes that have come shown on the progress bar.
  const loaded = {};
  function showProgress() {
    let got = 0;
    let total = 0;
    for (const name of Object.keys(SIZES)) {
      got += Math.min(loaded[name] || 0, SIZES[name]);
      total += SIZES[name];
    }
    const share = total > 0 ? Math.round(got * 100 / total) : 0;
    progressDone.style.width = share + "%";
    progress.setAttribute("aria-valuenow", String(share));
  }
  function download(name) {
    return fetch(name, {credentials: "same-origin"}).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      function next() {
        return reader.read().then(function (part) {
          if (part.done) {
            const whole = new Uint8Array(size);
            let at = 0;
            for (const chunk of chunks) {
              whole.set(chunk, at);
              at += chunk.length;
            }
            return whole.buffer;
          }
          chunks.push(part.value);
          size += part.value.length;
          loaded[name] = size;
          showProgress();
          return next();
        });
      }
      return next();
    });
  }

  // The store under the game's text keys (src/web/browser_storage.cpp reads and writes it
  // synchronously): every value in memory, each write kept in IndexedDB in one transaction
  // with strict durability (on disk once it commits), the old local storage read once into it
  // on the first visit after the upgrade. Where IndexedDB cannot be opened, local storage
  // itself, as before. `writing` is false once another tab plays.
  const PREFIX = "telvanor.";
  const store = {values: new Map(), db: null, writing: true, refused: null, queued: new Map(),
                 committing: 0};
  function localKeys() {
    const found = [];
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key !== null && key.startsWith(PREFIX)) found.push(key);
      }
    } catch (e) {
      // no local storage either
    }
    return found;
  }
  function openDatabase() {
    return new Promise(function (resolve, reject) {
      if (!window.indexedDB) {
        reject(new Error("no IndexedDB"));
        return;
      }
      let request;
      try {
        request = indexedDB.open("telvanor", 1);
      } catch (e) {
        reject(e);
        return;
      }
      request.onupgradeneeded = function () { request.result.createObjectStore("values"); };
      request.onsuccess = function () { resolve(request.result); };
      request.onerror = function () { reject(request.error || new Error("refused")); };
      request.onblocked = function () { reject(new Error("blocked")); };
    });
  }
  function readDatabase(db) {
    return new Promise(function (resolve, reject) {
      const transaction = db.transaction("values", "readonly");
      const values = transaction.objectStore("values");
      const keys = values.getAllKeys();
      const texts = values.getAll();
      transaction.oncomplete = function () {
        const read = new Map();
        for (let i = 0; i < keys.result.length; ++i) read.set(keys.result[i], texts.result[i]);
        resolve(read);
      };
      transaction.onerror = function () { reject(transaction.error); };
    });
  }
  function commit(entries) {
    return new Promise(function (resolve, reject) {
      const transaction = store.db.transaction("values", "readwrite", {durability: "strict"});
      const values = transaction.objectStore("values");
      for (const [key, value] of entries) {
        if (value === null) {
          values.delete(key);
        } else {
          values.put(value, key);
        }
      }
      transaction.oncomplete = resolve;
      transaction.onerror = function () { reject(transaction.error); };
      transaction.onabort = function () { reject(transaction.error || new Error("aborted")); };
    });
  }
  // The writes of one turn of the game (a frame, a tap) go in one transaction.
  function queueWrite(key, value) {
    if (store.queued.size === 0) {
      queueMicrotask(function () {
        const entries = Array.from(store.queued);
        store.queued.clear();
        if (!store.writing) return;
        ++store.committing;
        commit(entries).catch(function (error) {
          store.refused = String(error && error.name ? error.name + ": " + error.message : error);
          warn("progress cannot be kept: " + store.refused);
          showNotice(tr("Your progress can't be saved in this browser."));
        }).finally(function () { --store.committing; });
      });
    }
    store.queued.set(key, value);
  }
  store.get = function (key) {
    const value = store.values.get(key);
    return value === undefined ? null : value;
  };
  // Null when kept, else the browser's reason.
  store.set = function (key, value) {
    if (store.refused) return store.refused;
    if (store.writing) {
      if (store.db) {
        queueWrite(key, value);
      } else {
        try {
          localStorage.setItem(key, value);
        } catch (e) {
          return String(e && e.name ? e.name + ": " + e.message : e);
        }
      }
    }
    store.values.set(key, value);
    return null;
  };
  store.remove = function (key) {
    store.values.delete(key);
    if (!store.writing) return;
    if (store.db) {
      queueWrite(key, null);
    } else {
      try {
        localStorage.removeItem(key);
      } catch (e) {
        // nothing kept to remove
      }
    }
  };
  store.keys = function (prefix) {
    const found = [];
    for (const key of store.values.keys()) {
      if (key.startsWith(prefix)) found.push(key);
    }
    return found;
  };
  function openStore() {
    return openDatabase().then(function (db) {
      store.db = db;
      return readDatabase(db);
    }).then(function (read) {
      if (read.size > 0) {
        store.values = read;
        return;
      }
      // The first visit since progress moved to IndexedDB: what local storage kept comes
      // along, in one transaction (local storage keeps its copy).
      const old = [];
      for (const key of localKeys()) old.push([key, localStorage.getItem(key)]);
      for (const [key, value] of old) store.values.set(key, value);
      if (old.length > 0) return commit(old);
    }).catch(function (error) {
      warn("IndexedDB cannot be used (" + (error && error.message || error) + "): progress " +
           "is kept in local storage");
      store.db = null;
      store.values = new Map();
      for (const key of localKeys()) store.values.set(key, localStorage.getItem(key));
    }).then(function () {
      if (navigator.storage && navigator.storage.persist) {
        navigator.storage.persist().catch(function () {});
      }
    });
  }

  // One tab plays: the first holds the lock; another says so and offers to play there, and
  // the tab that gives way stops writing and stops the game.
  const LOCK = "telvanor.play";
  const channel = window.BroadcastChannel ? new BroadcastChannel("telvanor") : null;
  let releaseLock = null;
  function holdLock(wait) {
    return new Promise(function (resolve) {
      if (!navigator.locks) {
        resolve(true);
        return;
      }
      navigator.locks.request(LOCK, wait ? {} : {ifAvailable: true}, function (lock) {
        if (!lock) {
          resolve(false);
          return undefined;
        }
        resolve(true);
        return new Promise(function (release) { releaseLock = release; });
      });
    });
  }
  function giveWay() {
    store.writing = false;
    const module = window.Module;
    if (module && module._telvanor_give_way) module._telvanor_give_way();
    showPanel(tr("The game is now playing in another tab."), tr("Play here"),
              function () { location.reload(); });
    canvas.hidden = true;
    // The writes already on their way finish first; then the other tab may read them.
    const wait = function () {
      if (store.committing > 0) {
        setTimeout(wait, 20);
      } else if (releaseLock) {
        releaseLock();
        releaseLock = null;
      }
    };
    wait();
  }
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data === "play-here" && releaseLock) giveWay();
    };
  }
  function ownTheGame() {
    return holdLock(false).then(function (held) {
      if (held) return undefined;
      return new Promise(function (resolve) {
        showPanel(tr("The game is open in another tab."), tr("Play here"), function () {
          panel.hidden = true;
          splash.hidden = false;
          splashText.textContent = tr("Taking over from the other tab…");
          if (channel) channel.postMessage("play-here");
          holdLock(true).then(resolve);
        });
      });
    });
  }

  // The system Back (a phone's back gesture or button) on the game screen does what the
  // game's Back does; on the home screen it leaves the page, as an app does. Entering the
  // game screen adds one history entry that Back takes away.
  let onGameScreen = false;
  let poppedByGame = false;
  function screenShown(game) {
    onGameScreen = game;
    const entered = history.state && history.state.telvanor === "game";
    if (game && !entered) {
      history.pushState({telvanor: "game"}, "");
    } else if (!game && entered) {
      poppedByGame = true;
      history.back();
    }
  }
  window.addEventListener("popstate", function () {
    if (poppedByGame) {
      poppedByGame = false;
      return;
    }
    const module = window.Module;
    if (!onGameScreen || !module || !module._telvanor_back) return;
    // Back cannot be pressed now (a dialog is up): the entry stays for the next Back.
    if (!module._telvanor_back()) history.pushState({telvanor: "game"}, "");
  });

  function firstFrame() {
    splash.hidden = true;
  }

  function startGame(settings, wasm, data) {
    window.Module = {
      canvas: canvas,
      wasmBinary: wasm,
      getPreloadedPackage: function () { return data; },
      telvanorAudio: audio,
      telvanorStore: store,
      telvanorSettings: settings,
      telvanorNotice: showNotice,
      telvanorScreen: screenShown,
      // Where the player is, said by a screen reader as it changes.
      telvanorSay: function (text) { spoken.textContent = text; },
      telvanorShown: firstFrame,
      telvanorSafeArea: safeArea,
      telvanorKeepPicture: new URLSearchParams(location.search).has("picture"),
      printErr: function (text) { console.warn(text); },
      onRuntimeInitialized: function () { window.Module.telvanorReady = true; },
      onAbort: function (what) {
        warn("the game stopped: " + what);
        showNotice(tr("The game stopped. Reload the page to play again."));
      }
    };
    const script = document.createElement("script");
    script.src = "telvanor.js";
    script.onerror = function () { showNotice(tr("The game could not be loaded.")); };
    document.body.appendChild(script);
  }

  // The hook for tests: the state as `telvanor sim`'s dump line, and the frames drawn.
  window.telvanor = {
    dump: function () {
      const module = window.Module;
      if (!module || !module.telvanorReady) return null;
      const text = module._telvanor_dump();
      if (!text) return null;
      const line = module.UTF8ToString(text);
      module._free(text);
      return JSON.parse(line);
    },
    frames: function () {
      const module = window.Module;
      return module && module.telvanorReady ? module._telvanor_frames() : 0;
    },
    // For the page's figures: when the first frame was drawn (ms of the page's clock) and the
    // page's own work a frame (ms, the mean since the last call).
    timing: function () {
      const module = window.Module;
      if (!module || !module.telvanorReady) return null;
      return {firstFrame: module.telvanorFirstFrame || null, frameWork: module._telvanor_frame_work()};
    },
    // Whether every write of the store has been committed.
    settled: function () {
      return store.queued.size === 0 && store.committing === 0;
    }
  };

  // Leaving the page: the game pauses (the reminder is set from now) and the oldest waiting
  // events leave as a beacon.
  window.addEventListener("pagehide", function () {
    const module = window.Module;
    if (module && module._telvanor_page_hidden && store.writing) module._telvanor_page_hidden();
  });

  // The service worker comes once the game's files are here, so that it takes them from the
  // HTTP cache instead of downloading them a second time.
  function registerWorker() {
    if (!("serviceWorker" in navigator)) return;
    // The worker keeps the page's own words in this language (another is another worker).
    const worker = language ? "sw.js?language=" + encodeURIComponent(language) : "sw.js";
    navigator.serviceWorker.register(worker).then(function (registration) {
      // A waiting update is looked for again whenever the page shows.
      document.addEventListener("visibilitychange", function () {
        if (document.visibilityState === "visible") registration.update().catch(function () {});
      });
    }, function (e) {
      warn("no offline play: " + e);
    });
  }

  const files = Promise.all([download("telvanor.wasm"), download("telvanor.data")]);
  const settings = loadSettings();
  Promise.all([files, settings, ownTheGame().then(openStore), catalogueLoaded]).then(function (all) {
    const [[wasm, data], raw] = all;
    startGame(readSettings(raw), wasm, data);
    registerWorker();
  }, function (error) {
    warn("the game could not be downloaded: " + (error.message || error));
    splashText.textContent =
        tr("The game could not be downloaded. Check the connection and try again.");
    progress.hidden = true;
    showPanel(tr("The game could not be downloaded. Check the connection and try again."),
              tr("Try again"), function () { location.reload(); });
  });
})();
