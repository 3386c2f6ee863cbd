// The page as an installed app on a phone, in Debian's chromium (headless, touch, no sound
// before a gesture), each test in a new browser context of its own against the test's own
// loopback server, which it slows, breaks or stops: a settings file that is late, broken or
// foreign; an update that cannot cache every file; the first visit's downloads and first
// screen; the system Back; two tabs; the first tap's sound; the wake lock; the progress of
// local storage moved over; how scripts/serve-page serves the page, and what the page ships.
"use strict";

const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const childProcess = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const {ROOT, PAGE_DIR, PageServer, launchChromium, countDraws} =
    require("./harness.js");
const {sleep, player} = require("./player.js");

const VIEW = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

const server = new PageServer();
let address;
let browser;

before(async function () {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, "telvanor.wasm")),
            "no page in " + PAGE_DIR + ": scripts/web --build-only builds it");
  address = await server.start();
  browser = await launchChromium();
});

after(async function () {
  if (browser) await browser.close();
  await server.stop();
});

// A new visitor: a browser context of its own (its own storage and service worker) with one
// page on the phone's screen; `warnings` gets the page's own console warnings. `close()` ends
// the context.
async function visitor(prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  const warnings = [];
  page.on("console", function (message) {
    const type = message.type();
    if ((type === "warn" || type === "warning") && message.text().startsWith("telvanor: ")) {
      warnings.push(message.text());
    }
  });
  page.on("pageerror", function (error) { console.error("page error:", error.message); });
  if (prepare) await page.evaluateOnNewDocument(prepare);
  return {context, page, warnings, play: player(function () { return page; }, VIEW),
          close: function () { return context.close(); }};
}

// Loads the page and waits for the game's first frame; the milliseconds it took.
async function openGame(page, seconds) {
  const start = Date.now();
  await page.goto(address, {waitUntil: "domcontentloaded"});
  await page.waitForFunction(function () { return window.telvanor.frames() > 0; },
                             {timeout: (seconds || 30) * 1000});
  return Date.now() - start;
}

async function collectorOf(page) {
  return page.evaluate(function () { return window.Module.telvanorSettings.collector; });
}

// Until the page's service worker has installed and controls the page.
async function workerReady(page) {
  await page.evaluate(function () { return navigator.serviceWorker.ready; });
  await page.waitForFunction(function () { return navigator.serviceWorker.controller !== null; },
                             {timeout: 15000});
}

// Answers that break settings.json as networks do: no answer at all, a server error, a captive
// portal's sign-in page. The answers never given are ended by `endHanging()`.
const hanging = [];
const BROKEN = [
  {name: "no answer", answer: function (request, response) { hanging.push(response); },
   warning: /settings\.json could not be read/},
  {name: "a server error",
   answer: function (request, response) { response.writeHead(503); response.end("busy"); },
   warning: /settings\.json could not be read \(HTTP 503\)/},
  {name: "a captive portal's page",
   answer: function (request, response) {
     response.writeHead(200, {"Content-Type": "text/html"});
     response.end("<!doctype html><title>Sign in</title><form>Sign in to the Wi-Fi</form>");
   },
   warning: /settings\.json could not be read \(not JSON/}
];
function endHanging() {
  for (const response of hanging.splice(0)) response.end();
}
function settingsAnswer(settings) {
  return function (request, response) {
    response.writeHead(200, {"Content-Type": "application/json"});
    response.end(JSON.stringify(settings));
  };
}

test("a settings file that is late, broken or foreign never stops the game", async function () {
  const cases = BROKEN.map(function (c) { return {name: c.name, answer: c.answer, collector: "", warning: c.warning}; }).concat([
    {name: "an address in capitals",
     answer: settingsAnswer({analytics: {collector: "HTTPS://Collector.Example/v1/events"}}),
     collector: "https://collector.example/v1/events", warning: null},
    {name: "a number for an address", answer: settingsAnswer({analytics: {collector: 42}}),
     collector: "", warning: /analytics\.collector .* analytics are off/},
    {name: "an address with a user name and password",
     answer: settingsAnswer({analytics: {collector: "https://user:secret@collector.example/v1"}}),
     collector: "", warning: /analytics\.collector .* analytics are off/},
    {name: "an unknown key", answer: settingsAnswer({analytics: {collecter: "x"}}),
     collector: "", warning: /analytics\.collecter is not a key of the game's/}
  ]);
  for (const c of cases) {
    server.answers["/settings.json"] = c.answer;
    const v = await visitor();
    try {
      const took = await openGame(v.page, 15);
      await v.play.waitFor(c.name + ": the home screen",
                           function (s) { return s.screen === "home"; }, 10);
      assert.equal(await collectorOf(v.page), c.collector, c.name);
      const about = v.warnings.filter(function (w) { return /settings\.json/.test(w); });
      if (c.warning) {
        assert.equal(about.length, 1, c.name + ": " + JSON.stringify(v.warnings));
        assert.match(about[0], c.warning, c.name);
      } else {
        assert.deepEqual(about, [], c.name);
      }
      assert.ok(!v.warnings.some(function (w) { return w.includes("secret"); }),
                c.name + ": a password on the console");
      if (c.name === "no answer") assert.ok(took < 8000, "the late file held the game " + took);
    } finally {
      delete server.answers["/settings.json"];
      endHanging();
      await v.close();
    }
  }
});

test("once installed, settings come from the cache when the network is late or wrong",
     async function () {
  const v = await visitor();
  try {
    await openGame(v.page);
    await workerReady(v.page);
    const kept = address + "collect";
    assert.equal(await collectorOf(v.page), kept);
    for (const c of BROKEN) {
      server.answers["/settings.json"] = c.answer;
      const took = await openGame(v.page, 15);
      assert.equal(await collectorOf(v.page), kept, c.name + ": not the cached settings");
      assert.ok(took < 6000, c.name + ": the game waited " + took + " ms for the settings");
      delete server.answers["/settings.json"];
      endHanging();
    }
  } finally {
    delete server.answers["/settings.json"];
    endHanging();
    await v.close();
  }
});

// The built worker with another cache name: a new build as far as the browser can tell.
function nextWorker(request, response) {
  const text = fs.readFileSync(path.join(PAGE_DIR, "sw.js"), "utf8")
                   .replace(/telvanor-[0-9a-f]+/, "telvanor-next");
  response.writeHead(200, {"Content-Type": "text/javascript", "Cache-Control": "no-cache"});
  response.end(text);
}

// Asks the page's worker registration for an update; how the new worker ended and the
// caches there are then, with the number of files in each.
async function update(page) {
  return page.evaluate(async function () {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(function () {});
    const worker = registration.installing || registration.waiting;
    let state = worker ? worker.state : "none";
    if (worker) {
      state = await new Promise(function (resolve) {
        const check = function () {
          if (worker.state === "redundant" || worker.state === "activated") resolve(worker.state);
        };
        worker.addEventListener("statechange", check);
        check();
      });
    }
    const caches_ = {};
    for (const name of await caches.keys()) {
      caches_[name] = (await (await caches.open(name)).keys()).length;
    }
    return {state: state, caches: caches_};
  });
}

test("an update that cannot cache every file keeps the old version; it takes over once all come",
     async function () {
  const v = await visitor();
  try {
    await openGame(v.page);
    await workerReady(v.page);
    const old = await update(v.page);
    const [name] = Object.keys(old.caches);
    assert.deepEqual(Object.keys(old.caches), [name]);
    const files = old.caches[name];

    server.answers["/sw.js"] = nextWorker;
    server.answers["/telvanor.data"] = function (request, response) {
      response.writeHead(503);
      response.end();
    };
    const asked = server.answered.length;
    const failed = await update(v.page);
    assert.equal(failed.state, "redundant", "the update took over without its data");
    assert.deepEqual(failed.caches, old.caches, "the old version's cache was touched");
    const tries = server.answered.slice(asked).filter(function (a) {
      return a.path === "/telvanor.data";
    });
    assert.ok(tries.length >= 2, "the missing file was not asked for again: " + tries.length);
    // The old version still plays offline.
    await v.page.setOfflineMode(true);
    try {
      await openGame(v.page, 15);
      await v.play.waitFor("the home screen offline", function (s) { return s.screen === "home"; },
                           10);
    } finally {
      await v.page.setOfflineMode(false);
    }

    delete server.answers["/telvanor.data"];
    const done = await update(v.page);
    assert.equal(done.state, "activated");
    assert.deepEqual(done.caches, {"telvanor-next": files}, "the new version is not whole");
  } finally {
    delete server.answers["/sw.js"];
    delete server.answers["/telvanor.data"];
    await v.close();
  }
});

test("a first visit shows its first screen at once and downloads each file once",
     async function () {
  const v = await visitor();
  const asked = server.answered.length;
  server.shape({latency: 150, bytesPerSecond: 200000});
  try {
    await v.page.goto(address, {waitUntil: "domcontentloaded"});
    const first = await v.page.evaluate(function () {
      const splash = document.getElementById("splash");
      return {shown: !splash.hidden && getComputedStyle(splash).display !== "none",
              title: splash.querySelector("h1").textContent,
              bar: Boolean(document.querySelector("#splash [role=progressbar]"))};
    });
    assert.deepEqual(first, {shown: true, title: "Telvanor", bar: true});
    await v.page.waitForFunction(function () {
      const share = Number(document.getElementById("progress").getAttribute("aria-valuenow"));
      return share > 0 && share < 100;
    }, {timeout: 10000, polling: 20});
    await v.page.waitForFunction(function () { return window.telvanor.frames() > 0; },
                                 {timeout: 30000});
    assert.equal(await v.page.evaluate(function () {
      return document.getElementById("splash").hidden;
    }), true, "the first screen stays over the game");
    await workerReady(v.page);
  } finally {
    server.shape(null);
  }
  try {
    const bodies = {};
    for (const answer of server.answered.slice(asked)) {
      if (answer.status === 200) bodies[answer.path] = (bodies[answer.path] || 0) + 1;
    }
    for (const file of ["/telvanor.wasm", "/telvanor.data", "/telvanor.js", "/page.js"]) {
      assert.equal(bodies[file], 1, file + " was sent " + bodies[file] + " times");
    }
  } finally {
    await v.close();
  }
});

test("the system Back leaves a floor for the home screen, and the home screen for the last page",
     async function () {
  const v = await visitor();
  const before = address + "sparvel/privacy_policy/privacy_policy.html";
  try {
    await v.page.goto(before);
    await openGame(v.page);
    await v.play.tap(await v.play.playWhenShown());
    await v.play.waitFor("the game screen", function (s) { return s.screen === "game"; }, 15);
    await v.play.buttonAt("backBtn", "game");
    await v.page.evaluate(function () { history.back(); });
    await v.play.waitFor("the home screen after the system Back",
                         function (s) { return s.screen === "home"; }, 10);
    assert.equal(v.page.url(), address, "the page was left");
    await v.play.playWhenShown();
    await Promise.all([v.page.waitForNavigation({timeout: 10000}),
                       v.page.evaluate(function () { history.back(); })]);
    assert.equal(v.page.url(), before);
  } finally {
    await v.close();
  }
});

test("on a tall phone the controls keep to the screen's edges within its safe area, and taps follow",
     async function () {
  // 360 x 780 CSS pixels (9:19.5), a notch of 32 pixels and a home indicator of 20.
  const tall = {width: 360, height: 780, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
  const insets = {top: 32, bottom: 20, left: 0, right: 0};
  const v = await visitor();
  try {
    await v.page.emulate({viewport: tall, userAgent: await browser.userAgent()});
    const client = await v.page.target().createCDPSession();
    await client.send("Emulation.setSafeAreaInsetsOverride", {insets: insets});
    const play = player(function () { return v.page; }, tall);
    await openGame(v.page);
    const playAt = await play.playWhenShown();
    const privacy = await play.homeButton("privacyBtn");
    // The bottom controls sit on the safe area's bottom edge as on a 9:16 screen's.
    const scale = 360 / 1080;
    assert.ok(Math.abs(privacy.y - (780 - 20 - (960 - 950) * scale)) < 2,
              "the privacy link at " + privacy.y);
    await play.tap(playAt);
    await play.waitFor("the game screen", function (s) { return s.screen === "game"; }, 15);
    const back = await play.buttonAt("backBtn", "game");
    assert.ok(Math.abs(back.y - (32 + (960 - 900) * scale)) < 2, "Back at " + back.y);
    const shots = path.join(ROOT, "build/web/shots");
    fs.mkdirSync(shots, {recursive: true});
    await v.page.screenshot({path: path.join(shots, "tall-floor.png")});
    await play.tap(back);
    await play.waitFor("the home screen after Back", function (s) { return s.screen === "home"; },
                       10);
  } finally {
    await v.close();
  }
});

async function drawnIn(page, ms) {
  const before = await page.evaluate(function () { return window.__drawn; });
  await sleep(ms);
  return (await page.evaluate(function () { return window.__drawn; })) - before;
}
const PHONE_AT_3 = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

test("an idle home screen draws at most 5 frames a second and a hidden page none; a phone at a " +
     "ratio of 3 draws a buffer within the budget, not kept", async function () {
  const v = await visitor(countDraws);
  try {
    await v.page.emulate({viewport: PHONE_AT_3, userAgent: await browser.userAgent()});
    await openGame(v.page);
    await v.play.waitFor("the home screen", function (s) { return s.screen === "home"; }, 10);
    assert.ok(await drawnIn(v.page, 500) > 0, "the camera's flight is not drawn");
    // The flight ends within 4 s; 2 s later only the idle motion is left.
    await sleep(6000);
    const idle = await drawnIn(v.page, 3000);
    assert.ok(idle <= 15, idle + " frames drawn in 3 s on an idle home screen");
    await v.page.evaluate(function () {
      Object.defineProperty(document, "hidden", {configurable: true, get: function () { return true; }});
      Object.defineProperty(document, "visibilityState", {configurable: true, get: function () { return "hidden"; }});
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await sleep(100);
    const hidden = await drawnIn(v.page, 1500);
    assert.equal(hidden, 0, hidden + " frames drawn in 1.5 s by a hidden page");
    const buffer = await v.page.evaluate(function () {
      const canvas = document.getElementById("canvas");
      const gl = canvas.getContext("webgl2");
      return {pixels: canvas.width * canvas.height,
              kept: gl.getContextAttributes().preserveDrawingBuffer};
    });
    assert.ok(buffer.pixels <= 1500000 && buffer.pixels > 1400000,
              buffer.pixels + " pixels drawn at a ratio of 3");
    assert.equal(buffer.kept, false, "the picture is kept after each frame");
  } finally {
    await v.close();
  }
});

async function panelOf(page) {
  return page.evaluate(function () {
    const panel = document.getElementById("panel");
    return panel.hidden ? null : document.getElementById("panel-text").textContent;
  });
}

test("one tab plays: a second offers to play there, and the first then stops", async function () {
  const v = await visitor();
  try {
    await openGame(v.page);
    await v.play.waitFor("the home screen", function (s) { return s.screen === "home"; }, 10);
    const second = await v.context.newPage();
    await second.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
    await second.goto(address, {waitUntil: "domcontentloaded"});
    await second.waitForFunction(function () {
      return !document.getElementById("panel").hidden;
    }, {timeout: 15000});
    assert.equal(await panelOf(second), "The game is open in another tab.");
    assert.equal(await second.evaluate(function () { return window.telvanor.frames(); }), 0);

    await second.click("#panel-button");
    await second.waitForFunction(function () { return window.telvanor.frames() > 0; },
                                 {timeout: 30000});
    assert.equal(await panelOf(v.page), "The game is now playing in another tab.");
    const frames = await v.page.evaluate(function () { return window.telvanor.frames(); });
    await sleep(500);
    assert.equal(await v.page.evaluate(function () { return window.telvanor.frames(); }), frames,
                 "the first tab goes on playing");
    // Only the second tab writes now: the first's store keeps its hands off.
    const writes = await v.page.evaluate(function () {
      return window.Module.telvanorStore.set("telvanor.pref.sound", "0") === null &&
             !window.Module.telvanorStore.writing;
    });
    assert.ok(writes, "the first tab still writes");
    const secondPlay = player(function () { return second; }, VIEW);
    const state = await secondPlay.waitFor("the second tab's home screen",
                                           function (s) { return s.screen === "home"; }, 10);
    assert.equal(state.prefs.sound, 1);
  } finally {
    await v.close();
  }
});

test("the first tap on Play makes the sound in the gesture, and its clip plays", async function () {
  const v = await visitor(function () {
    window.__sound = {made: [], started: 0};
    const Original = window.AudioContext;
    window.AudioContext = function () {
      const context = new Original();
      window.__sound.made.push({inGesture: navigator.userActivation.isActive});
      window.__sound.context = context;
      return context;
    };
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function () {
      window.__sound.started += 1;
      return start.apply(this, arguments);
    };
  });
  try {
    await openGame(v.page);
    const play = await v.play.playWhenShown();
    assert.deepEqual(await v.page.evaluate(function () { return window.__sound.made; }), [],
                     "the sound was made before any gesture");
    await v.play.tap(play);
    await v.page.waitForFunction(function () { return window.__sound.started > 0; },
                                 {timeout: 5000});
    const sound = await v.page.evaluate(function () {
      return {made: window.__sound.made, state: window.__sound.context.state};
    });
    assert.deepEqual(sound, {made: [{inGesture: true}], state: "running"});
  } finally {
    await v.close();
  }
});

test("the screen is asked to stay awake again each time the page shows", async function () {
  // The browser's lock, as phones treat it: let go whenever the page is hidden.
  const v = await visitor(function () {
    window.__locks = {asked: 0, held: []};
    Object.defineProperty(navigator, "wakeLock", {configurable: true, value: {
      request: function () {
        window.__locks.asked += 1;
        const lock = new EventTarget();
        lock.released = false;
        lock.release = function () {
          lock.released = true;
          lock.dispatchEvent(new Event("release"));
          return Promise.resolve();
        };
        window.__locks.held.push(lock);
        return Promise.resolve(lock);
      }
    }});
  });
  const shown = function (hidden) {
    return v.page.evaluate(function (hidden) {
      Object.defineProperty(document, "visibilityState", {configurable: true,
                                                          get: function () { return hidden ? "hidden" : "visible"; }});
      Object.defineProperty(document, "hidden", {configurable: true, get: function () { return hidden; }});
      if (hidden) {
        for (const lock of window.__locks.held.splice(0)) lock.release();
      }
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
  };
  try {
    await openGame(v.page);
    await v.page.waitForFunction(function () { return window.__locks.asked === 1; },
                                 {timeout: 10000});
    for (let time = 2; time <= 3; ++time) {
      await shown(true);
      await shown(false);
      await v.page.waitForFunction(function (n) { return window.__locks.asked === n; },
                                   {timeout: 5000}, time);
    }
  } finally {
    await v.close();
  }
});

test("the progress kept in local storage before comes along, and storage is asked to persist",
     async function () {
  const v = await visitor(function () {
    window.__persisted = 0;
    if (navigator.storage) {
      navigator.storage.persist = function () {
        window.__persisted += 1;
        return Promise.resolve(true);
      };
    }
  });
  try {
    // The page as it was: its progress in local storage, floor 2 of building 1 reached.
    await v.page.goto(address + "sparvel/privacy_policy/privacy_policy.html");
    await v.page.evaluate(function () {
      const values = {currentFloor: 2, currentLevel: 2, currentBuilding: 1, floor1: 1, sound: 0};
      for (const key of Object.keys(values)) {
        localStorage.setItem("telvanor.pref." + key, String(values[key]));
      }
    });
    await openGame(v.page);
    let state = await v.play.waitFor("the home screen", function (s) { return s.screen === "home"; },
                                     10);
    assert.equal(state.prefs.currentFloor, 2);
    assert.equal(state.prefs.sound, 0);
    assert.ok(await v.page.evaluate(function () { return window.__persisted; }) >= 1,
              "persistent storage was not asked for");
    // The progress is in IndexedDB now: without local storage it stays.
    await v.page.waitForFunction(function () { return window.telvanor.settled(); });
    await v.page.evaluate(function () { localStorage.clear(); });
    await openGame(v.page);
    state = await v.play.waitFor("the home screen", function (s) { return s.screen === "home"; },
                                 10);
    assert.equal(state.prefs.currentFloor, 2);
    assert.equal(state.prefs.floor1, 1);
  } finally {
    await v.close();
  }
});

// One answer of scripts/serve-page: its status, headers and body's size.
function get(base, file, headers) {
  return new Promise(function (resolve, reject) {
    http.get(new URL(file, base), {headers: headers || {}}, function (response) {
      let size = 0;
      response.on("data", function (chunk) { size += chunk.length; });
      response.on("end", function () {
        resolve({status: response.statusCode, headers: response.headers, size: size});
      });
    }).on("error", reject);
  });
}

test("scripts/serve-page serves the page as a host does: gzip, revalidation, the policy",
     async function () {
  const child = childProcess.spawn("/usr/bin/python3",
                                   [path.join(ROOT, "scripts/serve-page"), PAGE_DIR, "--port", "0"],
                                   {stdio: ["ignore", "pipe", "ignore"]});
  try {
    const base = await new Promise(function (resolve, reject) {
      let out = "";
      const timer = setTimeout(function () {
        reject(new Error("scripts/serve-page did not say where it serves: " + out));
      }, 10000);
      child.stdout.on("data", function (chunk) {
        out += chunk;
        const found = /http:\/\/[^/\s]+\//.exec(out);
        if (found) {
          clearTimeout(timer);
          resolve(found[0]);
        }
      });
      child.on("exit", function (code) { reject(new Error("scripts/serve-page ended: " + code)); });
    });
    const wasm = await get(base, "telvanor.wasm", {"Accept-Encoding": "gzip"});
    assert.equal(wasm.status, 200);
    assert.equal(wasm.headers["content-type"], "application/wasm");
    assert.equal(wasm.headers["content-encoding"], "gzip");
    assert.equal(wasm.headers["cache-control"], "no-cache");
    assert.match(wasm.headers["content-security-policy"], /^default-src 'self';.*'wasm-unsafe-eval'/);
    assert.ok(wasm.size < fs.statSync(path.join(PAGE_DIR, "telvanor.wasm")).size * 0.8);
    const again = await get(base, "telvanor.wasm", {"If-None-Match": wasm.headers.etag});
    assert.deepEqual([again.status, again.size], [304, 0]);
    const icon = await get(base, "icon-512.png", {"Accept-Encoding": "gzip"});
    assert.equal(icon.headers["content-encoding"], undefined, "a PNG compressed again");
    for (const outside of ["../../CMakeLists.txt", "%2e%2e/%2e%2e/CMakeLists.txt", "nothing.js"]) {
      assert.equal((await get(base, outside)).status, 404, outside);
    }
  } finally {
    child.kill();
  }
});

test("the page ships its policy, description, maskable icons, manifest id and privacy page",
     async function () {
  const html = fs.readFileSync(path.join(PAGE_DIR, "index.html"), "utf8");
  assert.match(html, /<meta http-equiv="Content-Security-Policy" content="default-src 'self';/);
  assert.match(html, /<meta name="description" content="[^"]{20,}">/);
  assert.doesNotMatch(html, /<style|<script>| style=/, "inline style or script in index.html");
  const manifest = JSON.parse(fs.readFileSync(path.join(PAGE_DIR, "manifest.webmanifest"), "utf8"));
  assert.equal(typeof manifest.id, "string");
  const maskable = manifest.icons.filter(function (icon) { return icon.purpose === "maskable"; });
  assert.deepEqual(maskable.map(function (icon) { return icon.sizes; }), ["192x192", "512x512"]);
  for (const icon of manifest.icons) {
    assert.ok(fs.statSync(path.join(PAGE_DIR, icon.src)).size > 1000, icon.src);
  }
  // The shipped settings' privacy page is the one shipped beside the page.
  const settings = JSON.parse(fs.readFileSync(path.join(PAGE_DIR, "settings.json"), "utf8"));
  const page = new URL(settings.privacy.baseAddress.replace(/\/*$/, "") +
                           "/sparvel/privacy_policy/privacy_policy.html", address);
  assert.equal(page.origin + "/", address);
  const answer = await fetch(page);
  assert.equal(answer.status, 200, page.href);
  assert.match(await answer.text(), /<h1>Telvanor and your privacy<\/h1>/);
});
