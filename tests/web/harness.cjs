// The browser tests' and benchmark's shared set-up: the page's folder served on 127.0.0.1,
// Debian's chromium started headless with a fresh profile, driven by puppeteer-core, a page of
// another origin that holds the page in a frame, and the page driven by its messages.
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");

// ---- the page, served on 127.0.0.1 ----

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png",
                ".css": "text/css", ".webmanifest": "application/manifest+json" };
// Under /csp/ the folder is served with the strict policy docs/web.md's host recipe gives, under
// /no-wasm/ with the same but for WebAssembly.
const STRICT_CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self' blob:; " +
                   "connect-src 'self'; img-src 'self' blob: data:; style-src 'self'; manifest-src 'self'";
// The server keeps the files it served, in order, each with when ({name, at}: ms since the
// epoch), for the benchmark's count of what a first load fetches.
function serve(webDir) {
  const served = [];
  const server = http.createServer((req, res) => {
    const at = new URL(req.url, "http://x").pathname;
    const name = path.basename(at) || "index.html";
    served.push({ name, at: Date.now() });
    const file = path.join(webDir, name);
    if (!fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" };
    if (at.startsWith("/csp/")) headers["Content-Security-Policy"] = STRICT_CSP;
    // And without WebAssembly: a host whose policy lets no program run.
    if (at.startsWith("/no-wasm/")) headers["Content-Security-Policy"] = STRICT_CSP.replace(" 'wasm-unsafe-eval'", "");
    res.writeHead(200, headers);
    res.end(fs.readFileSync(file));
  });
  server.served = served;
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function chromiumPath() {
  if (process.env.GLOBE_CHROMIUM) return process.env.GLOBE_CHROMIUM;
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"]).toString().trim();
}

// What the page says (its events and answers), kept in window.got, and commands sent with
// window.send(m): at its own address the page hears itself. Installed before any script runs.
function collect() {
  const own = new Set(["ready", "ended", "frame-count", "text-screen", "keys-read", "picture", "recording", "error"]);
  window.got = [];
  window.send = (m) => window.postMessage(m, "*");
  addEventListener("message", (e) => {
    if (e.source === window && e.data && own.has(e.data.globe)) window.got.push(e.data);
  });
}
// A new tab that listens so.
async function listening(browser) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(collect);
  return page;
}

async function open(browser, base, query = "") {
  const page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  page.on("pageerror", (e) => { if (!String(e).includes("ExitStatus")) console.error("page error:", e); });
  await page.goto(base + "/index.html" + query);
  return page;
}

// A page of another origin (another port) that holds the page in an 800x600 <iframe> at
// `?embed&QUERY`, with `above` pixels of its own over it and `below` under it; it keeps what the
// frame sends it in window.got and sends the frame a message with window.send(m).
async function embedding(base) {
  const host = http.createServer((req, res) => {
    const url = new URL(req.url, "http://x");
    const query = url.searchParams.get("q");
    const [above, below] = ["above", "below"].map((n) => Number(url.searchParams.get(n) || 0));
    const sandbox = url.searchParams.get("sandbox");
    res.writeHead(200, { "Content-Type": "text/html" });
    res.end(`<!DOCTYPE html><body style="margin:0;background:#345"><p>A museum page</p>` +
            `<div style="height:${above}px"></div>` +
            `<iframe src="${base}/index.html?embed&${query}" width="800" height="600" ` +
            `style="border:0" allow="fullscreen"${sandbox === null ? "" : ` sandbox="${sandbox}"`}></iframe><div style="height:${below}px"></div><script>` +
            `window.got = []; const frame = document.querySelector("iframe");` +
            `addEventListener("message", (e) => { if (e.source === frame.contentWindow) got.push(e.data); });` +
            `window.send = (m) => frame.contentWindow.postMessage(m, "*");</script></body>`);
  });
  await new Promise((r) => host.listen(0, "127.0.0.1", r));
  const outer = "http://127.0.0.1:" + host.address().port;
  return {
    // The frame of a fresh load, once it is ready (and has shown a frame, unless `drawn` is
    // false).
    async load(page, query, { above = 0, below = 0, drawn = true, sandbox = null } = {}) {
      await page.goto(outer + "/?q=" + encodeURIComponent(query) + "&above=" + above + "&below=" + below +
                      (sandbox === null ? "" : "&sandbox=" + encodeURIComponent(sandbox)));
      const frame = await (await page.waitForSelector("iframe")).contentFrame();
      await frame.waitForFunction(() => document.readyState === "complete");
      if (drawn) await page.waitForFunction(() => window.got.some((g) => g.globe === "ready"), { timeout: 30000 });
      return frame;
    },
    close: () => host.close(),
  };
}

// The page's messages are heard by the window that holds it: itself at its own address (the
// harness's `open` listens there, as `listen` does), the page around a frame (harness.cjs,
// `embedding`). Either keeps them in window.got and sends commands with window.send(m).
const holderOf = (x) => typeof x.parentFrame === "function" && x.parentFrame() !== null ? x.page() : x;

// A command and its answer (or the error that refuses it), its bytes as a Buffer.
async function ask(x, command, answer, seconds = 30) {
  const holder = holderOf(x);
  const n = await holder.evaluate(() => window.got.length);
  await holder.evaluate((m) => window.send(m), command);
  await holder.waitForFunction((n, a) => window.got.slice(n).some((g) => g.globe === a || g.globe === "error"),
                               { timeout: seconds * 1000 }, n, answer);
  const got = await holder.evaluate((n, a) => {
    const g = window.got.slice(n).find((g) => g.globe === a || g.globe === "error");
    return { ...g, bytes: g.bytes ? Array.from(g.bytes) : undefined };
  }, n, answer);
  if (got.bytes) got.bytes = Buffer.from(got.bytes);
  return got;
}
const framesShown = async (x) => (await ask(x, { globe: "frames" }, "frame-count")).frames;
// Waits until more than `n` frames have been shown; their number.
async function framesAbove(x, n, seconds = 30) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const frames = await framesShown(x);
    if (frames > n) return frames;
    if (Date.now() > until) throw new Error(`${frames} frames shown in ${seconds} s`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
// Waits until the page's key rule, loaded after its first frame, keeps keys from the browser.
const keyRuleLoaded = (page) => page.waitForFunction(() => GlobePage.keyboard.ruleLoaded(), { timeout: 30000 });
const textScreen = async (x) => (await ask(x, { globe: "text" }, "text-screen")).text;
const keyLog = async (x) => (await ask(x, { globe: "key-log" }, "keys-read")).keys;
// The run's exit status, once it has ended.
async function ended(x, seconds = 60) {
  const holder = holderOf(x);
  await holder.waitForFunction(() => window.got.some((g) => g.globe === "ended"), { timeout: seconds * 1000 });
  return holder.evaluate(() => window.got.find((g) => g.globe === "ended").status);
}
const stillRunning = async (x) => !(await holderOf(x).evaluate(() => window.got.some((g) => g.globe === "ended")));

// Serves `webDir`, starts chromium; `close` ends both.
async function startBrowser(webDir, puppeteer) {
  const server = await serve(webDir);
  const base = "http://127.0.0.1:" + server.address().port;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "globe-chromium-"));
  // Chromium's own network traffic is refused on closed networks: keep it from starting.
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-quic", "--user-data-dir=" + profile];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root only
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args });
  const close = async () => {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, base, close, served: server.served };
}

module.exports = { startBrowser, open, listening, embedding, ask, framesShown, framesAbove, ended,
                   stillRunning, keyRuleLoaded, textScreen, keyLog };
