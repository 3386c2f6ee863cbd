// The browser page in Debian's chromium, headless, driven by puppeteer-core with touch
// emulation: the page is served from build/web/page (scripts/web --build-only makes it) on
// loopback by a small server of the test's own, which also plays the analytics collector
// (settings.json names it). The tests run in order on one page, as a player goes on: load,
// Play, floor 1 by swipes, a reload, a swipe ending on Back, the events at the collector,
// offline play, a picture; then a browser that refuses storage.
"use strict";

const {test, before, after} = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const {ROOT, PAGE_DIR, PageServer, launchChromium} = require("./harness.js");

const SHOTS = process.env.TELVANOR_SHOTS || path.join(ROOT, "build/web/shots");
// A phone in portrait: 360 x 640 CSS pixels at a pixel ratio of 2.
const VIEW = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const CANVAS_WIDTH = 1080;
const CANVAS_HEIGHT = 1920;

const server = new PageServer();
const collector = server.collector;
const collected = collector.collected;
let address;
let browser;
let page;

function sleep(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
}

async function dump() {
  return page.evaluate(function () { return window.telvanor.dump(); });
}

// Waits until `done(dump)` holds, at most `seconds`; returns the dump that passed.
async function waitFor(what, done, seconds) {
  const end = Date.now() + seconds * 1000;
  let last = null;
  while (Date.now() < end) {
    last = await dump().catch(function () { return null; });
    if (last && done(last)) return last;
    await sleep(50);
  }
  assert.fail("timed out waiting for " + what + "; last state: " +
              JSON.stringify(last && {screen: last.screen, prefs: last.prefs, flags: last.flags}));
}

// A point of the game's canvas (units from its centre, y up) as CSS pixels of the page.
function cssOf(x, y) {
  const scale = VIEW.width / CANVAS_WIDTH;  // the 360 x 640 view is exactly 9:16
  return {x: (x + CANVAS_WIDTH / 2) * scale, y: VIEW.height - (y + CANVAS_HEIGHT / 2) * scale};
}

async function tap(point) {
  await page.touchscreen.touchStart(point.x, point.y);
  await sleep(60);
  await page.touchscreen.touchEnd();
  await sleep(60);
}

// The page's own DevTools session for touches, made once for the page.
let session = null;
let sessionPage = null;
async function touchSession() {
  if (sessionPage !== page) {
    session = await page.target().createCDPSession();
    sessionPage = page;
  }
  return session;
}

// A finger drawn from `from` to `to` quickly, as a player swipes: the four touch events are
// sent at once, without waiting for the page to take each one, so that they reach it back to
// back however busy its renderer is (one awaited after the other, they took a frame each on a
// loaded two-core machine, and a slow frame rate made the swipe longer than a swipe may be).
async function swipe(from, to) {
  const client = await touchSession();
  const touch = function (type, at) {
    return client.send("Input.dispatchTouchEvent",
                       {type: type, touchPoints: at ? [{x: at.x, y: at.y, id: 1}] : []});
  };
  const middle = {x: (from.x + to.x) / 2, y: (from.y + to.y) / 2};
  await Promise.all([touch("touchStart", from), touch("touchMove", middle),
                     touch("touchMove", to), touch("touchEnd", null)]);
  await sleep(40);
}

const DIRECTIONS = {U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0]};  // CSS pixels, y down

async function swipeWay(letter) {
  const centre = {x: VIEW.width / 2, y: VIEW.height / 2};
  const [dx, dy] = DIRECTIONS[letter];
  const travel = VIEW.width * 0.25;
  await swipe(centre, {x: centre.x + dx * travel, y: centre.y + dy * travel});
}

// The shortest way through a floor, as the solver proved it (data/ways.txt).
function wayOf(floor) {
  const text = fs.readFileSync(path.join(ROOT, "data/ways.txt"), "utf8");
  const found = new RegExp("^floor " + floor + " layout \\S+ way ([UDLR]+)$", "m").exec(text);
  assert.ok(found, "no way for floor " + floor + " in data/ways.txt");
  return found[1];
}

// The cleaner hangs on his floor and a swipe would move him (as the autopilot waits).
function ready(state) {
  const flags = state.flags;
  return flags["ButtonHandler.PlayPressed"] && flags["CleanerController.startTheGame"] &&
         !flags["SwipeController.isMoving"] && flags["SwipeController.acceptInput"] &&
         state.prefs.currentLevel === state.prefs.currentFloor && state.cleaner.row > 0 &&
         state.cleaner.column > 0;
}

// Ready, and the figure still over a few dumps running.
async function waitReady() {
  let before = null;
  let still = 0;
  await waitFor("the cleaner to be ready for a swipe", function (s) {
    const same = before !== null && JSON.stringify(s.cleaner.position) === before;
    before = JSON.stringify(s.cleaner.position);
    still = ready(s) && same ? still + 1 : 0;
    return still >= 3;
  }, 15);
}

async function open() {
  await page.goto(address, {waitUntil: "load"});
  await page.waitForFunction(function () { return window.telvanor.frames() > 0; },
                             {timeout: 30000});
}

// The home screen once Play has slid in and can be tapped.
async function playWhenShown() {
  const home = await waitFor("the home screen with Play",
                             function (s) { return s.screen === "home" && s.buttons.playBtn.active; },
                             15);
  // Play slides in: wait for it to settle.
  let y = home.buttons.playBtn.y;
  for (let i = 0; i < 40; ++i) {
    await sleep(100);
    const now = (await dump()).buttons.playBtn.y;
    if (Math.abs(now - y) < 0.5) break;
    y = now;
  }
  return cssOf(0, y);
}

before(async function () {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, "telvanor.wasm")),
            "no page in " + PAGE_DIR + ": scripts/web --build-only builds it");
  fs.mkdirSync(SHOTS, {recursive: true});
  address = await server.start();
  browser = await launchChromium();
  page = await browser.newPage();
  page.on("pageerror", function (error) { console.error("page error:", error.message); });
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
});

after(async function () {
  if (browser) await browser.close();
  await server.stop();
});

test("the page loads and draws the home screen", async function () {
  await open();
  const state = await waitFor("the home screen", function (s) { return s.screen === "home"; }, 10);
  assert.equal(state.event, "dump");
  assert.equal(state.prefs.currentFloor, 1);
  const frames = await page.evaluate(function () { return window.telvanor.frames(); });
  await sleep(300);
  assert.ok(await page.evaluate(function () { return window.telvanor.frames(); }) > frames,
            "the game draws frames");
  const size = await page.evaluate(function () {
    const canvas = document.getElementById("canvas");
    return {width: canvas.width, height: canvas.height};
  });
  assert.deepEqual(size, {width: 720, height: 1280}, "the canvas has the device's pixels");
});

test("a tap on Play starts floor 1", async function () {
  await tap(await playWhenShown());
  const state = await waitFor("floor 1 in play", function (s) {
    return s.screen === "game" && s.floor.number === 1 && ready(s);
  }, 15);
  assert.equal(state.flags["ButtonHandler.PlayPressed"], true);
});

test("floor 1 is finished by the solver's swipes and floor 2 starts", async function () {
  for (const letter of wayOf(1)) {
    await waitReady();
    const before = await dump();
    await swipeWay(letter);
    await sleep(100);
    if (process.env.TELVANOR_DEBUG) {
      const after = await dump();
      console.log(letter, JSON.stringify(before.cleaner), JSON.stringify(after.cleaner),
                  await page.evaluate(function () { return window.telvanor.frames(); }));
    }
  }
  const won = await waitFor("floor 1 finished", function (s) {
    return s.prefs.floor1 === 1 && (s.dialog.visible ? s.dialog.scale > 0.99 : ready(s));
  }, 15);
  if (won.dialog.visible) {
    await sleep(300);
    const scale = (await dump()).dialog.scale;
    await tap(cssOf(0, 120 - 250 * scale));  // Next, on the dialog
  }
  const next = await waitFor("floor 2 in play", function (s) {
    return s.prefs.currentFloor === 2 && !s.dialog.visible && s.screen === "game" && ready(s);
  }, 20);
  assert.equal(next.floor.number, 2);
});

test("a reload keeps the progress", async function () {
  const before = (await dump()).prefs;
  await open();
  const after = (await waitFor("the page again", function (s) { return s.screen === "home"; },
                               15)).prefs;
  for (const key of ["currentFloor", "currentBuilding", "floor1", "sound", "haptic",
                     "installTime"]) {
    assert.equal(after[key], before[key], key);
  }
  assert.equal(after.currentFloor, 2);
});

// A button of the home screen once it has slid in: its place as CSS pixels.
async function homeButton(name, x) {
  let y = null;
  await waitFor(name + " in place", function (s) {
    const now = s.buttons[name].y;
    const settled = s.screen === "home" && s.buttons[name].active && y !== null &&
                    Math.abs(now - y) < 0.5;
    y = now;
    return settled;
  }, 15);
  return cssOf(x, y);
}

test("the switches turn sound and vibration off and on; the privacy page opens in a new tab",
     async function () {
  await tap(await homeButton("soundBtn", 170));
  let state = await waitFor("sound off", function (s) { return s.switches.sound === "off"; }, 5);
  assert.equal(state.prefs.sound, 0);
  await tap(await homeButton("vibratoBtn", -170));
  state = await waitFor("vibration off", function (s) { return s.switches.vibration === "off"; },
                        5);
  assert.equal(state.prefs.haptic, 0);
  await tap(await homeButton("soundBtn", 170));
  await tap(await homeButton("vibratoBtn", -170));
  state = await waitFor("both on again", function (s) {
    return s.switches.sound === "on" && s.switches.vibration === "on";
  }, 5);
  assert.equal(state.prefs.sound, 1);

  const opened = new Promise(function (resolve) {
    browser.once("targetcreated", function (target) { resolve(target); });
  });
  await tap(await homeButton("privacyBtn", 0));
  const target = await Promise.race([opened, sleep(5000).then(function () { return null; })]);
  assert.ok(target, "no new tab opened");
  assert.ok(target.url().startsWith(address), target.url());
  assert.match(target.url(), /privacy/i);
  const tab = await target.page();
  if (tab) await tab.close();
  assert.equal((await dump()).screen, "home", "the game stays where it was");
});

test("a hidden tab pauses the game: the reminder is refused and logged, as leaving the app",
     async function () {
  const logged = [];
  const listen = function (message) { logged.push(message.text()); };
  page.on("console", listen);
  try {
    await page.evaluate(function () {
      Object.defineProperty(document, "hidden", {configurable: true, get: function () { return true; }});
      Object.defineProperty(document, "visibilityState", {configurable: true, get: function () { return "hidden"; }});
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await sleep(300);
    assert.ok(logged.some(function (line) { return line.startsWith("Bildirim kurulamadı: "); }),
              "no refused reminder in the log: " + JSON.stringify(logged));
  } finally {
    page.off("console", listen);
    await page.evaluate(function () {
      delete document.hidden;
      delete document.visibilityState;
      document.dispatchEvent(new Event("visibilitychange"));
    });
  }
});

test("a swipe that ends on Back does not press it; a tap does", async function () {
  await tap(await playWhenShown());
  let state = await waitFor("floor 2 in play", function (s) {
    return s.screen === "game" && ready(s) && s.buttons.backBtn.active;
  }, 15);
  // Back slides in: wait for it to settle.
  let y = state.buttons.backBtn.y;
  for (let i = 0; i < 40; ++i) {
    await sleep(100);
    const now = (await dump()).buttons.backBtn.y;
    if (Math.abs(now - y) < 0.5) break;
    y = now;
  }
  const back = cssOf(-430, y);
  await waitReady();
  await swipe({x: back.x, y: back.y + VIEW.width * 0.3}, back);
  await sleep(1000);
  state = await dump();
  assert.equal(state.screen, "game", "the swipe pressed Back");
  await waitReady();
  await tap(back);
  await waitFor("the home screen after Back", function (s) { return s.screen === "home"; }, 10);
});

test("the game's events reach the collector; refused ones wait, and leave as a beacon",
     async function () {
  const until = Date.now() + 15000;
  while (collected.length === 0 && Date.now() < until) await sleep(100);
  assert.ok(collected.length > 0, "no event reached the collector");
  const first = collected[0].event;
  for (const key of ["id", "session", "service", "kind", "name", "value", "params", "time"]) {
    assert.ok(key in first, "an event without " + key);
  }
  assert.ok(collected.some(function (c) {
    return c.event.service === "analytics" && c.event.kind === "progression";
  }), "no progression event");

  // The collector refuses: the events of a Play wait in the page.
  collector.refusing = true;
  const seen = collected.length;
  await tap(await playWhenShown());
  await waitFor("the game", function (s) { return s.screen === "game"; }, 10);
  await sleep(1500);
  const refused = collector.refused.slice();
  assert.ok(refused.length > 0, "nothing was sent while the collector refused");
  assert.equal(collected.length, seen, "a refused batch counted as delivered");
  // The page goes away: the waiting events leave as a beacon.
  await page.evaluate(function () {
    window.__beacons = [];
    const send = navigator.sendBeacon.bind(navigator);
    navigator.sendBeacon = function (url, body) {
      window.__beacons.push(String(url));
      return send(url, body);
    };
    window.dispatchEvent(new PageTransitionEvent("pagehide", {persisted: false}));
  });
  const beacons = await page.evaluate(function () { return window.__beacons; });
  assert.deepEqual(beacons, [address + "collect"]);
  // Accepted again: every refused event arrives in the end.
  collector.refusing = false;
  const end = Date.now() + 20000;
  const arrived = function () {
    const ids = new Set(collected.map(function (c) { return c.event.id; }));
    return refused.every(function (id) { return ids.has(id); });
  };
  while (!arrived() && Date.now() < end) await sleep(200);
  assert.ok(arrived(), "refused events never arrived");
});

test("after the first visit the game plays with the network cut", async function () {
  await page.waitForFunction(function () {
    return navigator.serviceWorker.controller !== null ||
           navigator.serviceWorker.ready.then(function () { return true; });
  }, {timeout: 15000});
  await page.evaluate(function () { return navigator.serviceWorker.ready; });
  await sleep(500);
  await server.stop();
  await page.setOfflineMode(true);
  try {
    await open();
    await tap(await playWhenShown());
    const state = await waitFor("floor 2 in play offline", function (s) {
      return s.screen === "game" && s.floor.number === 2;
    }, 15);
    assert.equal(state.prefs.currentFloor, 2);
  } finally {
    await page.setOfflineMode(false);
  }
});

test("a screenshot shows the game, not a blank page", async function () {
  await sleep(1000);
  const file = path.join(SHOTS, "floor2.png");
  await page.screenshot({path: file});
  assert.ok(fs.statSync(file).size > 10000, "the picture has detail");
  const colours = await page.evaluate(function () {
    const source = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = 90;
    copy.height = 160;
    const context = copy.getContext("2d");
    context.drawImage(source, 0, 0, copy.width, copy.height);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    const seen = new Set();
    for (let i = 0; i < pixels.length; i += 4) {
      seen.add((pixels[i] >> 4) + "," + (pixels[i + 1] >> 4) + "," + (pixels[i + 2] >> 4));
    }
    return seen.size;
  });
  assert.ok(colours >= 20, "only " + colours + " colours drawn");
});

test("a browser that refuses storage says so once and the game goes on", async function () {
  address = await server.start();  // the network is back, for a new visitor
  const context = await browser.createBrowserContext();
  const refusing = await context.newPage();
  await refusing.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  await refusing.evaluateOnNewDocument(function () {
    Storage.prototype.setItem = function () {
      throw new DOMException("the quota is exceeded", "QuotaExceededError");
    };
  });
  const main = page;
  page = refusing;
  try {
    await open();
    await tap(await playWhenShown());
    const state = await waitFor("floor 1 in play", function (s) {
      return s.screen === "game" && s.floor.number === 1;
    }, 15);
    assert.equal(state.prefs.currentFloor, 1, "the game keeps its progress in memory");
    const notice = await page.evaluate(function () {
      const element = document.getElementById("notice");
      return {text: element.textContent, shown: getComputedStyle(element).display !== "none"};
    });
    assert.ok(notice.shown, "no message");
    assert.match(notice.text, /cannot be saved.*QuotaExceededError.*without saving/);
  } finally {
    page = main;
    await context.close();
  }
});

test("values stored by hand or by another version neither hang the page nor lock out the player",
     async function () {
  const context = await browser.createBrowserContext();
  const edited = await context.newPage();
  await edited.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  const main = page;
  page = edited;
  // Written before the game's first load, as a hand edit between visits would leave them.
  await edited.evaluateOnNewDocument(function () {
    if (sessionStorage.getItem("edited")) return;
    sessionStorage.setItem("edited", "1");
    localStorage.setItem("telvanor.pref.currentFloor", "-2147483648");
    localStorage.setItem("telvanor.pref.currentBuilding", "7");
    localStorage.setItem("telvanor.outbox.next", "100000000000");
  });
  try {
    await open();
    await tap(await playWhenShown());
    const state = await waitFor("floor 1 in play", function (s) {
      return s.screen === "game" && s.floor.number === 1 && ready(s);
    }, 15);
    assert.equal(state.prefs.currentBuilding, 1);
    const stored = await page.evaluate(function () {
      return {floor: localStorage.getItem("telvanor.pref.currentFloor"),
              first: Number(localStorage.getItem("telvanor.outbox.first")),
              next: Number(localStorage.getItem("telvanor.outbox.next"))};
    });
    assert.equal(stored.floor, "1");
    // The counters moved together: only the events of this visit lie between them.
    assert.ok(stored.first >= 100000000000 && stored.next - stored.first < 1000,
              "the outbox's counters are " + stored.first + " and " + stored.next);
  } finally {
    page = main;
    await context.close();
  }
});
