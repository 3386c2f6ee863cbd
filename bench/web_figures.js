// The browser page's figures (docs/performance.md): the size of its files as served and
// gzip'd, the time to the first frame in headless chromium (a first visit, and a visit again
// from the service worker's cache), and the time a frame takes on the home screen and on a
// floor. `scripts/bench --web` builds the page and runs this; no pass mark.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");
const {PAGE_DIR, PageServer, launchChromium, countDraws} =
    require(path.join(__dirname, "../tests/web/harness.js"));

const VIEW = {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const VISITS = 5;
const SECONDS = 5;
// 1.6 Mbit/s with 150 ms for each answer, a slow phone network.
const SLOW_LINK = {latency: 150, bytesPerSecond: 200000};
// TELVANOR_PLAIN_HOST=1 serves as a bare static server does, as the page was served before.
const PLAIN = process.env.TELVANOR_PLAIN_HOST === "1";

function sleep(ms) {
  return new Promise(function (resolve) { setTimeout(resolve, ms); });
}

function median(values) {
  const sorted = values.slice().sort(function (a, b) { return a - b; });
  return sorted[Math.floor(sorted.length / 2)];
}

function kib(bytes) {
  return bytes < 10240 ? (bytes / 1024).toFixed(1) + " KiB" : (bytes / 1024).toFixed(0) + " KiB";
}

function sizes() {
  const rows = [];
  let total = 0;
  let totalGzip = 0;
  for (const file of ["telvanor.wasm", "telvanor.js", "telvanor.data", "page.js", "page.css",
                      "index.html", "sw.js", "manifest.webmanifest", "icon-192.png",
                      "icon-512.png"]) {
    const full = path.join(PAGE_DIR, file);
    if (!fs.existsSync(full)) continue;
    const bytes = fs.readFileSync(full);
    const gzip = zlib.gzipSync(bytes, {level: 9}).length;
    total += bytes.length;
    totalGzip += gzip;
    rows.push("| " + file + " | " + kib(bytes.length) + " | " + kib(gzip) + " |");
  }
  rows.push("| all | " + kib(total) + " | " + kib(totalGzip) + " |");
  return rows;
}

async function firstFrame(page, address) {
  await page.goto(address, {waitUntil: "load"});
  await page.waitForFunction(function () {
    const timing = window.telvanor.timing();
    return timing !== null && timing.firstFrame !== null;
  }, {timeout: 60000, polling: 10});
  return page.evaluate(function () { return window.telvanor.timing().firstFrame; });
}

// Frames the loop ran and pictures drawn (each starts by clearing the drawing buffer) a
// second, and the page's own work a frame.
async function frameTimes(page) {
  await page.evaluate(function () { window.telvanor.timing(); });  // starts the sum afresh
  const count = function () {
    return {frames: window.telvanor.frames(), drawn: window.__drawn,
            work: window.telvanor.timing().frameWork};
  };
  const before = await page.evaluate(count);
  await sleep(SECONDS * 1000);
  const after = await page.evaluate(count);
  return {fps: (after.frames - before.frames) / SECONDS,
          drawn: (after.drawn - before.drawn) / SECONDS, work: after.work};
}

// Bytes the server sent for a first visit of a new profile (until the first frame and the
// service worker's install are done), and for a visit again.
async function wire(browser, server, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  const start = server.wireBytes();
  await firstFrame(page, address);
  await page.evaluate(function () { return navigator.serviceWorker.ready; });
  await sleep(2000);
  const first = server.wireBytes() - start;
  await firstFrame(page, address);
  await sleep(2000);
  const second = server.wireBytes() - start - first;
  await context.close();
  return {first: first, second: second};
}

// A first visit over a slow link (the server shapes every answer): when the first picture
// of any kind was painted (the page's first screen) and when the game's first frame was.
async function slowFirstFrame(browser, server, address) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  server.shape(SLOW_LINK);
  try {
    const frame = await firstFrame(page, address);
    const paint = await page.evaluate(function () {
      const entry = performance.getEntriesByName("first-contentful-paint")[0] ||
                    performance.getEntriesByName("first-paint")[0];
      return entry ? entry.startTime : null;
    });
    return {paint: paint, frame: frame};
  } finally {
    server.shape(null);
    await context.close();
  }
}

// The main thread's busy share on floor 1 at a pixel ratio of 3 (a 390 x 844 phone: 1170 x
// 2532 device pixels): the renderer's task time over the wall time, from DevTools' metrics.
async function busyShare(browser, address) {
  const page = await browser.newPage();
  await page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true,
                                 hasTouch: true},
                      userAgent: await browser.userAgent()});
  await firstFrame(page, address);
  await sleep(4000);
  // Play where it is drawn (it keeps to the screen's bottom): the 9:16 view across the width,
  // in the middle of the height.
  const play = await page.evaluate(function () {
    const button = window.telvanor.dump().buttons.playBtn;
    return button.at ? button.at.y : button.y;  // a page before `at` lays Play out in 9:16
  });
  const scale = 390 / 1080;
  const y = 844 / 2 - play * scale;
  await page.touchscreen.touchStart(195, y);
  await sleep(60);
  await page.touchscreen.touchEnd();
  await sleep(4000);
  const screen = await page.evaluate(function () { return window.telvanor.dump().screen; });
  const client = await page.target().createCDPSession();
  await client.send("Performance.enable");
  const metric = async function () {
    const {metrics} = await client.send("Performance.getMetrics");
    const value = function (name) { return metrics.find(function (m) { return m.name === name; }).value; };
    return {task: value("TaskDuration"), time: value("Timestamp")};
  };
  const before = await metric();
  await sleep(SECONDS * 1000);
  const after = await metric();
  const size = await page.evaluate(function () {
    const canvas = document.getElementById("canvas");
    return canvas.width + " x " + canvas.height;
  });
  await page.close();
  return {share: (after.task - before.task) / (after.time - before.time), screen: screen,
          size: size};
}

async function main() {
  const server = new PageServer({plain: PLAIN});
  const address = await server.start();
  const browser = await launchChromium();
  const bytes = await wire(browser, server, address);
  const slow = await slowFirstFrame(browser, server, address);
  const busy = await busyShare(browser, address);
  const cold = [];
  const warm = [];
  for (let visit = 0; visit < VISITS; ++visit) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
    cold.push(await firstFrame(page, address));
    await page.evaluate(function () { return navigator.serviceWorker.ready; });
    await sleep(500);
    warm.push(await firstFrame(page, address));
    await context.close();
  }

  const page = await browser.newPage();
  await page.emulate({viewport: VIEW, userAgent: await browser.userAgent()});
  await page.evaluateOnNewDocument(countDraws);
  await firstFrame(page, address);
  await sleep(6000);  // the camera's flight to the first building, and 2 s still
  const home = await frameTimes(page);
  const play = await page.evaluate(function () {
    const button = window.telvanor.dump().buttons.playBtn;
    return button.at ? button.at.y : button.y;
  });
  const y = VIEW.height / 2 - play * VIEW.width / 1080;
  await page.touchscreen.touchStart(VIEW.width / 2, y);
  await sleep(60);
  await page.touchscreen.touchEnd();
  await sleep(4000);  // to the floor
  const floor = await frameTimes(page);
  const shown = await page.evaluate(function () { return window.telvanor.dump().screen; });

  const cpu = require("node:os").cpus()[0].model;
  console.log("chromium " + (await browser.version()) + ", " + cpu + ", " +
              require("node:os").cpus().length + " cores; a 360 x 640 view at 2x (720 x 1280)");
  console.log("");
  console.log("| file | as served | gzip'd |");
  console.log("| --- | --- | --- |");
  for (const row of sizes()) console.log(row);
  console.log("");
  console.log("first frame, first visit: median " + median(cold).toFixed(0) + " ms of " +
              cold.map(function (v) { return v.toFixed(0); }).join(", "));
  console.log("first frame, again from the cache: median " + median(warm).toFixed(0) + " ms of " +
              warm.map(function (v) { return v.toFixed(0); }).join(", "));
  console.log("idle home screen: " + home.drawn.toFixed(1) + " pictures drawn a second, " +
              home.fps.toFixed(1) + " loop turns, the page's work " + home.work.toFixed(2) +
              " ms a turn");
  console.log(shown + " screen (floor 1): " + floor.drawn.toFixed(1) + " pictures drawn a second, " +
              floor.fps.toFixed(1) + " loop turns, the page's work " + floor.work.toFixed(2) +
              " ms a turn");
  console.log("bytes on the wire: first visit " + kib(bytes.first) + ", a visit again " +
              kib(bytes.second) + (PLAIN ? " (a bare static server)" : ""));
  console.log("first visit over 1.6 Mbit/s and 150 ms: first paint " +
              (slow.paint === null ? "none" : slow.paint.toFixed(0) + " ms") +
              ", the game's first frame " + slow.frame.toFixed(0) + " ms");
  console.log("the main thread's busy share on the " + busy.screen + " screen at a ratio of 3 (" +
              busy.size + "): " + (busy.share * 100).toFixed(1) + " %");
  await browser.close();
  await server.stop();
}

main().catch(function (error) {
  console.error(error);
  process.exit(1);
});
