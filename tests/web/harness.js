// What the page's browser tests and its figures (bench/web_figures.js) share: a loopback
// server of the built page that also plays the analytics collector, and Debian's chromium
// started headless by puppeteer-core with a new, empty profile.
"use strict";

const crypto = require("node:crypto");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "../..");
const PAGE_DIR = process.env.TELVANOR_PAGE_DIR || path.join(ROOT, "build/web/page");
const CHROMIUM = process.env.TELVANOR_CHROMIUM || "/usr/bin/chromium";

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".json": "application/json", ".webmanifest": "application/manifest+json",
               ".png": "image/png", ".data": "application/octet-stream", ".css": "text/css"};
// What a host sends with the page's own files (scripts/web sends the same): the policy, and
// "no-cache" so that the browser asks again (a 304 when nothing changed) and a new build is
// seen at once; the service worker's cache is what makes a second visit cheap.
const POLICY = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; " +
               "connect-src 'self' https:; img-src 'self' data:; object-src 'none'; " +
               "base-uri 'none'; frame-ancestors 'none'";

// Serves PAGE_DIR on an ephemeral loopback port as a host does (gzip, ETag, no-cache, the
// policy), with settings.json naming the server's own /collect as the collector and the
// server as the privacy page's site. `collector.collected` gets every event accepted; while
// `collector.refusing`, batches are answered 503 and their ids kept in `collector.refused`.
// `collector.answer`, when set, is asked for each batch's status instead (given its events),
// and every post is kept in `collector.posts` as its status and ids.
// A test shapes it: `answers[PATH]` answers a path its own way (a function of the request
// and response), `shape({latency, bytesPerSecond})` makes it a slow link, `wireBytes()` counts
// what it sent.
class PageServer {
  // {plain: true} serves as a bare static server does (no compression, no ETag, no policy),
  // as the page was served before, for the figures.
  constructor(options) {
    this.plain = Boolean(options && options.plain);
    this.collector = {refusing: false, refused: [], collected: [], answer: null, posts: []};
    this.answers = {};
    this.answered = [];  // every answer: {path, status}
    this.sockets = new Set();
    this.address = null;
    this.server = null;
    this.sentBefore = 0;  // bytes of sockets already closed
    this.link = null;
    this.linkFree = 0;  // when the shaped link is free again (ms)
    this.zipped = new Map();
  }

  start() {
    this.server = http.createServer(this.answer.bind(this));
    this.server.on("connection", (socket) => {
      this.sockets.add(socket);
      socket.on("close", () => {
        this.sentBefore += socket.bytesWritten;
        this.sockets.delete(socket);
      });
    });
    const port = this.port || 0;
    return new Promise((resolve) => {
      this.server.listen(port, "127.0.0.1", () => {
        this.port = this.server.address().port;
        this.address = "http://127.0.0.1:" + this.port + "/";
        resolve(this.address);
      });
    });
  }

  // The network cut: the server stops and every connection to it drops.
  stop() {
    if (!this.server || !this.server.listening) return Promise.resolve();
    return new Promise((resolve) => {
      this.server.close(resolve);
      for (const socket of this.sockets) socket.destroy();
    });
  }

  // Every byte the server has sent since it was made, headers included.
  wireBytes() {
    let bytes = this.sentBefore;
    for (const socket of this.sockets) bytes += socket.bytesWritten;
    return bytes;
  }

  // A slow link: each answer waits `latency` ms, and every body shares `bytesPerSecond`.
  // null is the loopback's own speed again.
  shape(link) {
    this.link = link;
    this.linkFree = 0;
  }

  // Sends `body` over the shaped link, in slices of 16 KiB one after the other.
  send(response, status, headers, body) {
    this.answered.push({path: new URL(response.req.url, "http://127.0.0.1").pathname,
                        status: status});
    if (!this.link) {
      response.writeHead(status, headers);
      response.end(body);
      return;
    }
    const link = this.link;
    setTimeout(() => {
      response.writeHead(status, headers);
      let offset = 0;
      const next = () => {
        if (offset >= body.length) {
          response.end();
          return;
        }
        const slice = body.subarray(offset, offset + 16384);
        offset += slice.length;
        const now = Date.now();
        this.linkFree = Math.max(this.linkFree, now) + slice.length * 1000 / link.bytesPerSecond;
        setTimeout(() => { response.write(slice); next(); }, this.linkFree - now);
      };
      next();
    }, link.latency);
  }

  answer(request, response) {
    const url = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && url.pathname === "/collect") {
      let body = "";
      request.on("data", (chunk) => { body += chunk; });
      request.on("end", () => this.collect(body, request, response));
      return;
    }
    if (this.answers[url.pathname]) {
      this.answered.push({path: url.pathname, status: "the test's"});
      this.answers[url.pathname](request, response);
      return;
    }
    if (url.pathname === "/settings.json") {
      // The privacy page on loopback too, so its new tab reaches nothing outside.
      this.send(response, 200, {"Content-Type": "application/json", "Cache-Control": "no-cache"},
                Buffer.from(JSON.stringify({
                  analytics: {collector: this.address + "collect"},
                  privacy: {baseAddress: this.address.replace(/\/$/, "")}})));
      return;
    }
    const name = url.pathname === "/" ? "index.html" : url.pathname.slice(1);
    const file = path.join(PAGE_DIR, path.normalize(name));
    if (!file.startsWith(PAGE_DIR + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      this.send(response, 404, {}, Buffer.alloc(0));
      return;
    }
    const bytes = fs.readFileSync(file);
    const tag = '"' + crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 20) + '"';
    const type = TYPES[path.extname(file)] || "text/plain";
    if (this.plain) {
      this.send(response, 200, {"Content-Type": type}, bytes);
      return;
    }
    const headers = {"Content-Type": type, "Cache-Control": "no-cache", "ETag": tag,
                     "Content-Security-Policy": POLICY, "Vary": "Accept-Encoding"};
    if (request.headers["if-none-match"] === tag) {
      this.send(response, 304, headers, Buffer.alloc(0));
      return;
    }
    let body = bytes;
    if (type !== "image/png" && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
      if (!this.zipped.has(tag)) this.zipped.set(tag, zlib.gzipSync(bytes, {level: 9}));
      body = this.zipped.get(tag);
      headers["Content-Encoding"] = "gzip";
    }
    this.send(response, 200, headers, body);
  }

  collect(body, request, response) {
    let events;
    try {
      events = JSON.parse(body).events;
    } catch (e) {
      response.writeHead(400);
      response.end();
      return;
    }
    if (this.collector.answer) {
      const status = this.collector.answer(events);
      this.collector.posts.push({status: status, ids: events.map(function (e) { return e.id; })});
      response.writeHead(status);
      response.end();
      return;
    }
    for (const event of events) {
      if (this.collector.refusing) {
        this.collector.refused.push(event.id);
      } else {
        this.collector.collected.push({event: event, type: request.headers["content-type"]});
      }
    }
    response.writeHead(this.collector.refusing ? 503 : 200);
    response.end();
  }
}

// Debian's chromium, headless, software WebGL, nothing of its own on the network, a new
// profile (or `options.profile`, a folder kept for a browser started again on it); `close()`
// also removes a new profile, `kill()` ends the browser's process at once, as a phone that
// runs out of battery or kills the app does.
async function launchChromium(options) {
  const own = !(options && options.profile);
  const userDataDir = own ? fs.mkdtempSync(path.join(os.tmpdir(), "telvanor-chromium-"))
                          : options.profile;
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                // As on a phone: no sound before the player's first gesture.
                "--autoplay-policy=user-gesture-required",
                "--user-data-dir=" + userDataDir];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // Started through a wrapper that ties it to this process, so that no browser outlives a test
  // that is killed.
  const browser = await puppeteer.launch({executablePath: path.join(__dirname, "tied-chromium"),
                                          env: {...process.env, TELVANOR_CHROMIUM: CHROMIUM},
                                          headless: true, args: args, userDataDir: userDataDir});
  const close = browser.close.bind(browser);
  browser.close = async function () {
    await close();
    if (own) fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  browser.kill = function () {
    const child = browser.process();
    if (!child || child.exitCode !== null) return Promise.resolve();
    const ended = new Promise(function (resolve) { child.once("exit", resolve); });
    // The whole process group puppeteer started it in: its renderers and GPU process too.
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch (e) {
      child.kill("SIGKILL");
    }
    return ended;
  };
  return browser;
}

// Run in the page before its scripts (evaluateOnNewDocument): every picture drawn starts by
// clearing the drawing buffer, so window.__drawn counts the frames drawn.
function countDraws() {
  window.__drawn = 0;
  const clear = WebGL2RenderingContext.prototype.clear;
  WebGL2RenderingContext.prototype.clear = function () {
    window.__drawn += 1;
    return clear.apply(this, arguments);
  };
}

module.exports = {ROOT, PAGE_DIR, PageServer, launchChromium, countDraws};
