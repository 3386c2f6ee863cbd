// What a test does as a player on the page: read the game's state through the test hook,
// wait for a state, tap and swipe by touch, find a button of the home screen once it has slid
// in. `player(getPage, view)` gives these for the page `getPage()` returns (a test may swap
// its page) with the viewport `view` (CSS pixels).
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");

const ROOT = path.resolve(__dirname, "../..");
// The game's canvas units: 1080 x 1920 for the 9:16 view, y up from its centre.
const CANVAS_WIDTH = 1080;
const CANVAS_HEIGHT = 1920;
const DIRECTIONS = {U: [0, -1], D: [0, 1], L: [-1, 0], R: [1, 0]};  // CSS pixels, y down

function sleep(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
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

function player(getPage, view) {
  async function dump() {
    return getPage().evaluate(function () { return window.telvanor.dump(); });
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

  // A point of the game's canvas (units from the centre of its 9:16 view, y up) as CSS pixels
  // of the page: the view as large as it fits, in the middle.
  function cssOf(x, y) {
    const scale = Math.min(view.width / CANVAS_WIDTH, view.height / CANVAS_HEIGHT);
    return {x: view.width / 2 + x * scale, y: view.height / 2 - y * scale};
  }

  async function tap(point) {
    const page = getPage();
    await page.touchscreen.touchStart(point.x, point.y);
    await sleep(60);
    await page.touchscreen.touchEnd();
    await sleep(60);
  }

  // The page's own DevTools session for touches, made once for the page.
  let session = null;
  let sessionPage = null;
  async function touchSession() {
    if (sessionPage !== getPage()) {
      session = await getPage().target().createCDPSession();
      sessionPage = getPage();
    }
    return session;
  }

  // A finger drawn from `from` to `to` quickly, as a player swipes: the four touch events are
  // sent at once, without waiting for the page to take each one, so that they reach it back
  // to back however busy its renderer is (one awaited after the other, they took a frame each
  // on a loaded two-core machine, and a slow frame rate made the swipe longer than a swipe may
  // be).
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

  async function swipeWay(letter) {
    const centre = {x: view.width / 2, y: view.height / 2};
    const [dx, dy] = DIRECTIONS[letter];
    const travel = view.width * 0.25;
    await swipe(centre, {x: centre.x + dx * travel, y: centre.y + dy * travel});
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

  async function open(address) {
    await getPage().goto(address, {waitUntil: "load"});
    await getPage().waitForFunction(function () { return window.telvanor.frames() > 0; },
                                    {timeout: 30000});
  }

  // A button (by its name in the dump) once it has slid in and stands still, on `screen`:
  // its place as CSS pixels, where the dump says it is drawn and tapped (`at`, which keeps to
  // the screen's edges).
  async function buttonAt(name, screen) {
    let at = null;
    let last = null;
    await waitFor(name + " in place", function (s) {
      const now = s.buttons[name].at;
      const settled = s.screen === screen && s.buttons[name].active && at !== null &&
                      Math.abs(now.y - at.y) < 0.5;
      at = now;
      last = s;
      return settled;
    }, 15);
    return Object.assign(cssOf(at.x, at.y), {state: last});
  }

  // The home screen once Play has slid in and can be tapped.
  async function playWhenShown() {
    return buttonAt("playBtn", "home");
  }

  async function homeButton(name) {
    return buttonAt(name, "home");
  }

  return {dump, waitFor, cssOf, tap, touchSession, swipe, swipeWay, waitReady, open, buttonAt,
          playWhenShown, homeButton};
}

module.exports = {ROOT, sleep, wayOf, ready, player};
