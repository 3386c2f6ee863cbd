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
const os = require("node:os");
const path = require("node:path");
const {ROOT, PAGE_DIR, PageServer, launchChromium} = require("./harness.js");
const {sleep, wayOf, ready, player} = require("./player.js");

const SHOTS = process.env.TELVANOR_SHOTS || path.join(ROOT, "build/web/shots");
// A phone in portrait: 360 x 640 CSS pixels at a pixel ratio of 2.
const VIEW = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

const server = new PageServer();
const collector = server.collector;
const collected = collector.collected;
// The browser's profile outlives a browser killed in the middle of the tests.
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "telvanor-profile-"));
let address;
let browser;
let page;
const {dump, waitFor, cssOf, tap, swipe, swipeWay, waitReady, buttonAt, playWhenShown,
       homeButton} =
    player(function () { return page; }, VIEW);

async function open(query) {
  await page.goto(address + (query || ""), {waitUntil: "load"});
  await page.waitForFunction(function () { return window.telvanor.frames() > 0; },
                             {timeout: 30000});
}

// A browser on the tests' profile, with a page on the phone's screen; the policy's refusals
// are kept in window.__refused.
async function startBrowser() {
  browser = await launchChromium({profile: profile});
  page = await browser.newPage();
  page.on("pageerror", function (error) { console.error("page error:", error.message); });
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  await page.evaluateOnNewDocument(function () {
    window.__refused = [];
    document.addEventListener("securitypolicyviolation", function (event) {
      window.__refused.push(event.violatedDirective + " " + event.blockedURI);
    });
  });
}

before(async function () {
  assert.ok(fs.existsSync(path.join(PAGE_DIR, "telvanor.wasm")),
            "no page in " + PAGE_DIR + ": scripts/web --build-only builds it");
  fs.mkdirSync(SHOTS, {recursive: true});
  address = await server.start();
  await startBrowser();
});

after(async function () {
  if (browser) await browser.close();
  await server.stop();
  fs.rmSync(profile, {recursive: true, force: true});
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
  assert.deepEqual(await page.evaluate(function () { return window.__refused; }), [],
                   "the page's security policy refused something");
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
  const next = await waitFor("floor 2 shown", function (s) {
    return s.floor.number === 2 && !s.dialog.visible && s.screen === "game";
  }, 20);
  assert.equal(next.prefs.floor1, 1);
  // The browser dies as soon as the next floor shows (a phone's battery, the system killing
  // it): the finished floor is on disk all the same.
  await browser.kill();
  await startBrowser();
  await open();
  const again = await waitFor("the page after the browser was killed",
                              function (s) { return s.screen === "home"; }, 15);
  assert.equal(again.prefs.floor1, 1, "the finished floor was lost");
  assert.equal(again.prefs.currentFloor, 2);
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

test("the switches turn sound and vibration off and on; the privacy page opens in a new tab",
     async function () {
  await tap(await homeButton("soundBtn"));
  let state = await waitFor("sound off", function (s) { return s.switches.sound === "off"; }, 5);
  assert.equal(state.prefs.sound, 0);
  await tap(await homeButton("vibratoBtn"));
  state = await waitFor("vibration off", function (s) { return s.switches.vibration === "off"; },
                        5);
  assert.equal(state.prefs.haptic, 0);
  await tap(await homeButton("soundBtn"));
  await tap(await homeButton("vibratoBtn"));
  state = await waitFor("both on again", function (s) {
    return s.switches.sound === "on" && s.switches.vibration === "on";
  }, 5);
  assert.equal(state.prefs.sound, 1);

  const opened = new Promise(function (resolve) {
    browser.once("targetcreated", function (target) { resolve(target); });
  });
  await tap(await homeButton("privacyBtn"));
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
  await waitFor("floor 2 in play", function (s) {
    return s.screen === "game" && ready(s) && s.buttons.backBtn.active;
  }, 15);
  const back = await buttonAt("backBtn", "game");
  await waitReady();
  await swipe({x: back.x, y: back.y + VIEW.width * 0.3}, back);
  await sleep(1000);
  const state = await dump();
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

test("a collector's refusal sets the events aside and its 413 halves the batches",
     async function () {
  // Back and Play again make events; the page stays, so no beacon of its leaving comes in.
  const backAndPlay = async function () {
    await page.keyboard.press("Escape");
    await waitFor("the home screen", function (s) { return s.screen === "home"; }, 10);
    await tap(await playWhenShown());
    await waitFor("the game", function (s) { return s.screen === "game"; }, 10);
  };
  // 404 for good: each event is posted once, never again.
  collector.posts.length = 0;
  collector.answer = function () { return 404; };
  await backAndPlay();
  await sleep(4000);  // a retry would have come after 1 s and again after 2 s more
  const refused = collector.posts.flatMap(function (p) { return p.ids; });
  assert.ok(refused.length > 0, "nothing was posted to the refusing collector");
  assert.equal(new Set(refused).size, refused.length, "a refused event was posted again");

  // Busy while events gather, then 413 for any batch of more than one: each next post holds
  // half as many, down to one, which is taken.
  collector.answer = function () { return 503; };
  await backAndPlay();
  await backAndPlay();
  collector.posts.length = 0;
  collector.answer = function (events) { return events.length > 1 ? 413 : 200; };
  const until = Date.now() + 20000;
  const delivered = function () {
    return collector.posts.some(function (p) { return p.status === 200; });
  };
  while (!delivered() && Date.now() < until) await sleep(100);
  collector.answer = null;
  const sizes = collector.posts.map(function (p) { return p.ids.length; });
  assert.ok(delivered(), "no single event was taken after 413s: " + sizes.join(","));
  assert.equal(collector.posts[0].status, 413, "the gathered events went one by one: " + sizes);
  for (let i = 1; i < sizes.length && collector.posts[i - 1].status === 413; ++i) {
    assert.equal(sizes[i], Math.max(1, Math.floor(sizes[i - 1] / 2)), "batches " + sizes);
  }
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
  // The picture is kept for reading back only when asked for (it costs a copy a frame).
  await open("?picture");
  await tap(await playWhenShown());
  await waitFor("floor 2 in play", function (s) { return s.screen === "game" && ready(s); }, 15);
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

test("a browser that refuses storage says so in one sentence, over no button, and plays on",
     async function () {
  address = await server.start();  // the network is back, for a new visitor
  const context = await browser.createBrowserContext();
  const refusing = await context.newPage();
  await refusing.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  await refusing.evaluateOnNewDocument(function () {
    const refuse = function () {
      throw new DOMException("the quota is exceeded", "QuotaExceededError");
    };
    IDBFactory.prototype.open = refuse;
    Storage.prototype.setItem = refuse;
  });
  const main = page;
  page = refusing;
  try {
    await open();
    const home = await dump();
    const notice = await page.evaluate(function () {
      const element = document.getElementById("notice");
      const box = element.getBoundingClientRect();
      return {text: element.textContent.trim(), shown: !element.hidden, bottom: box.bottom};
    });
    assert.ok(notice.shown, "no message");
    assert.match(notice.text, /^Your progress can't be saved in this browser\.\s*×$/);
    // It covers none of the home screen's buttons, the highest of which is the switches'.
    for (const name of ["playBtn", "soundBtn", "vibratoBtn", "privacyBtn"]) {
      const top = cssOf(0, home.buttons[name].at.y + 60).y;  // a button's half height at most
      assert.ok(notice.bottom < top, name + " is under the message");
    }
    await tap(await playWhenShown());
    const state = await waitFor("floor 1 in play", function (s) {
      return s.screen === "game" && s.floor.number === 1;
    }, 15);
    assert.equal(state.prefs.currentFloor, 1, "the game keeps its progress in memory");
    await page.click("#notice-close");
    assert.equal(await page.evaluate(function () {
      return document.getElementById("notice").hidden;
    }), true, "the message does not close");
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
    // What the page keeps (IndexedDB, where the old local storage was copied on the load).
    const stored = await page.evaluate(function () {
      const store = window.Module.telvanorStore;
      return {floor: store.get("telvanor.pref.currentFloor"),
              first: Number(store.get("telvanor.outbox.first")),
              next: Number(store.get("telvanor.outbox.next"))};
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

test("in German and without a pointer: Tab and Enter play, the live region says where the " +
     "player is, and the page can be zoomed", async function () {
  const context = await browser.createBrowserContext();
  const german = await context.newPage();
  await german.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  await german.evaluateOnNewDocument(function () {
    Object.defineProperty(navigator, "languages", {get: function () { return ["de-DE", "de"]; }});
  });
  const main = page;
  page = german;
  const said = async function (what, pattern) {
    const end = Date.now() + 15000;
    let text = "";
    while (Date.now() < end) {
      text = await page.evaluate(function () {
        return document.getElementById("spoken").textContent;
      });
      if (pattern.test(text)) return text;
      await sleep(100);
    }
    assert.fail("the live region did not say " + what + "; it said \"" + text + "\"");
  };
  try {
    await open();
    const viewport = await page.evaluate(function () {
      return document.querySelector("meta[name=viewport]").content;
    });
    assert.doesNotMatch(viewport, /user-scalable=no|maximum-scale/, "zoom is off");
    assert.equal(await page.evaluate(function () {
      return document.getElementById("spoken").getAttribute("aria-live");
    }), "polite");
    await said("the building", /^Haus 1$/);
    await playWhenShown();
    // Tab goes from button to button and then out of the game, as through a page's buttons
    // (the browser's own Tab is not stopped there); the next Tab comes back in on Play.
    await page.evaluate(function () {
      window.telvanorTabs = [];
      window.addEventListener("keydown", function (event) {
        if (event.key === "Tab") window.telvanorTabs.push(event.defaultPrevented);
      });
    });
    for (let presses = 0; presses < 12; ++presses) {
      await page.keyboard.press("Tab");
      const tabs = await page.evaluate(function () { return window.telvanorTabs; });
      if (!tabs[tabs.length - 1]) break;
    }
    const tabs = await page.evaluate(function () { return window.telvanorTabs; });
    assert.ok(tabs.length >= 2 && tabs.length < 12 && !tabs[tabs.length - 1] &&
              tabs.slice(0, -1).every(Boolean),
              "Tab kept in the game: the browser's Tab was stopped " + JSON.stringify(tabs));
    await page.keyboard.press("Tab");  // back in: the ring on Play, the first button
    await page.keyboard.press("Enter");
    await waitFor("floor 1 in play after Tab and Enter", function (s) {
      return s.screen === "game" && s.floor.number === 1;
    }, 15);
    await said("the floor and its windows", /^Etage 1\. Übrige Fenster: [0-9]+$/);
    // For offline play the worker keeps the page's own words in German, and no other language.
    const kept = await page.evaluate(async function () {
      await navigator.serviceWorker.ready;
      const out = [];
      for (const name of await caches.keys()) {
        for (const request of await (await caches.open(name)).keys()) {
          const file = new URL(request.url).pathname;
          if (file.startsWith("/locale/")) out.push(name.replace(/^telvanor-[0-9a-f]+/, "") + file);
        }
      }
      return out;
    });
    assert.deepEqual(kept, ["-de/locale/de.mo"]);
  } finally {
    page = main;
    await context.close();
  }
});
