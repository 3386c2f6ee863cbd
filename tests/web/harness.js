// What the page's browser tests and its figures (bench/web_figures.js) share: a loopback
// server of the built page that also plays the analytics collector, and Debian's chromium
// started headless by puppeteer-core with a new, empty profile.
"use strict";

const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "../..");
const PAGE_DIR = process.env.TELVANOR_PAGE_DIR || path.join(ROOT, "build/web/page");
const CHROMIUM = process.env.TELVANOR_CHROMIUM || "/usr/bin/chromium";

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
               ".json": "application/json", ".webmanifest": "application/manifest+json",
               ".png": "image/png", ".data": "application/octet-stream"};

// Serves PAGE_DIR on an ephemeral loopback port, with settings.json naming the server's own
// /collect as the collector and the server as the privacy page's site. `collector.collected` gets every event accepted; while
// `collector.refusing`, batches are answered 503 and their ids kept in `collector.refused`.
class PageServer {
  constructor() {
    this.collector = {refusing: false, refused: [], collected: []};
    this.sockets = new Set();
    this.address = null;
    this.server = null;
  }

  start() {
    this.server = http.createServer(this.answer.bind(this));
    this.server.on("connection", (socket) => {
      this.sockets.add(socket);
      socket.on("close", () => this.sockets.delete(socket));
    });
    return new Promise((resolve) => {
      this.server.listen(0, "127.0.0.1", () => {
        this.address = "http://127.0.0.1:" + this.server.address().port + "/";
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

  answer(request, response) {
    const url = new URL(request.url, "http://127.0.0.1");
    if (request.method === "POST" && url.pathname === "/collect") {
      let body = "";
      request.on("data", (chunk) => { body += chunk; });
      request.on("end", () => this.collect(body, request, response));
      return;
    }
    if (url.pathname === "/settings.json") {
      response.writeHead(200, {"Content-Type": "application/json"});
      // The privacy page on loopback too, so its new tab reaches nothing outside.
      response.end(JSON.stringify({analytics: {collector: this.address + "collect"},
                                   privacy: {baseAddress: this.address.replace(/\/$/, "")}}));
      return;
    }
    const name = url.pathname === "/" ? "index.html" : url.pathname.slice(1);
    const file = path.join(PAGE_DIR, path.normalize(name));
    if (!file.startsWith(PAGE_DIR + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {"Content-Type": TYPES[path.extname(file)] || "text/plain"});
    response.end(fs.readFileSync(file));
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
// profile; `close()` also removes the profile.
async function launchChromium() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "telvanor-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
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
    fs.rmSync(userDataDir, {recursive: true, force: true});
  };
  return browser;
}

module.exports = {ROOT, PAGE_DIR, PageServer, launchChromium};
