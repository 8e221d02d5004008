// The page in chromium: navigation to the first frame on the canvas, frames a second unpaced
// against the native headless build in the same run, the loader and .wasm gzipped, the main
// thread's time per paced frame (also while recording), the CPU an embedded page costs in sight
// and out of it, and a minute recorded as an animated PNG (on all processors and on one; Stop's
// wait, the capture worker's time a frame). Run by `make bench`:
//   node web_bench.cjs WEB_DIR NATIVE_GLOBE NODE_MODULES
"use strict";

const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const zlib = require("node:zlib");

const [webDir, nativeGlobe, nodeModules] = process.argv.slice(2);
const puppeteer = require(path.resolve(nodeModules, "puppeteer-core"));
const { startBrowser, open, embedding, ask, framesShown, framesAbove, ended } =
  require("../tests/web/harness.cjs");

const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];
// When the first frame was shown, in ms from the navigation's start.
const firstFrameMs = async (page) => {
  await framesAbove(page, 0);
  return (await ask(page, { globe: "frames" }, "frame-count")).firstFrameMs;
};

(async () => {
  const { browser, base, close, served } = await startBrowser(webDir, puppeteer);

  // What the first visit fetches before its first frame, the service worker's fetches
  // included (the icons the browser fetches for itself are not the page's).
  const firstFrame = [];
  const firstFetched = [];
  for (let i = 0; i < 7; i++) {
    const page = await open(browser, base);
    firstFrame.push(await firstFrameMs(page));
    if (i === 0) {
      const shownAt = (await page.evaluate(() => performance.timeOrigin)) + firstFrame[0];
      firstFetched.push(...served.filter((f) => f.at <= shownAt && !/^(favicon|icon-)/.test(f.name))
                                .map((f) => f.name));
    }
    await page.close();
  }

  const frames = 20000;
  const page = await open(browser, base, `?GLOBE_PACE=free&GLOBE_KEYS=${frames}:esc`);
  const t0 = await firstFrameMs(page);
  await ended(page, 120);
  const webSeconds = ((await page.evaluate(() => performance.now())) - t0) / 1000;
  await page.close();
  const n0 = process.hrtime.bigint();
  spawnSync(nativeGlobe, [], { env: { PATH: "/usr/bin:/bin", GLOBE_VIDEO: "headless",
                                      GLOBE_PACE: "free", GLOBE_KEYS: frames + ":esc" } });
  const nativeSeconds = Number(process.hrtime.bigint() - n0) / 1e9;

  // The main thread's task time a paced frame, at full speed and with the CPU throttled 4x (a
  // phone), twice each, interleaved.
  const perFrame = { 1: [], 4: [] };
  for (const rate of [1, 4, 1, 4]) {
    const paced = await open(browser, base);
    const cdp = await paced.target().createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await framesAbove(paced, 10);
    const m0 = await paced.metrics(), f0 = await framesShown(paced);
    await new Promise((r) => setTimeout(r, 3000));
    const m1 = await paced.metrics(), f1 = await framesShown(paced);
    perFrame[rate].push(((m1.TaskDuration - m0.TaskDuration) * 1000) / (f1 - f0));
    await paced.close();
  }

  // The same while recording a GIF (the frames go from the program's worker to the capture
  // worker, not through the main thread).
  const recordingPerFrame = [];
  for (let i = 0; i < 2; i++) {
    const paced = await open(browser, base);
    await framesAbove(paced, 10);
    await paced.click("#record");
    await paced.waitForFunction(() => document.getElementById("record").textContent === "Stop recording");
    const m0 = await paced.metrics(), f0 = await framesShown(paced);
    await new Promise((r) => setTimeout(r, 3000));
    const m1 = await paced.metrics(), f1 = await framesShown(paced);
    recordingPerFrame.push(((m1.TaskDuration - m0.TaskDuration) * 1000) / (f1 - f0));
    await paced.close();
  }

  // A minute recorded as an animated PNG at 60 frames a second, then Stop: how long the file
  // takes to come, its frames against the frames drawn meanwhile, and how much chromium grew.
  // Then the same with chromium on one processor (taskset on every process it has): DevTools'
  // CPU throttle does not reach workers, so this is the slow machine. The browser's processes
  // are it and all it started.
  const chromium = () => {
    const ps = spawnSync("ps", ["-e", "-o", "pid=,ppid="]).stdout.toString().trim().split("\n")
      .map((l) => l.trim().split(/\s+/).map(Number));
    const mine = new Set([browser.process().pid]);
    for (let grew = true; grew;) {
      grew = false;
      for (const [p, parent] of ps) if (mine.has(parent) && !mine.has(p)) { mine.add(p); grew = true; }
    }
    return [...mine];
  };
  // Its proportional share of memory (shared pages split among the processes that map them).
  const pssOf = (p) => {
    let m = null;
    try { m = /Pss:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${p}/smaps_rollup`, "utf8")); } catch { /* gone */ }
    return m ? Number(m[1]) * 1024 : 0;
  };
  const memory = () => chromium().reduce((sum, p) => sum + pssOf(p), 0);
  const recordMinute = async () => {
    const rec = await open(browser, base);
    await framesAbove(rec, 10);
    const f0 = await framesShown(rec), m0 = memory();
    await rec.evaluate(() => window.send({ globe: "record", format: "apng" }));
    // The capture worker's time a frame, packed or compressed: its frame call timed from
    // inside the worker once the capture module is there.
    const started = Date.now();
    let worker = null;
    while (!(worker = rec.workers().find((w) => w.url().endsWith("capture_worker.js")))) {
      if (Date.now() - started > 30000) throw new Error("the capture worker did not start within 30 s");
      await new Promise((r) => setTimeout(r, 20));
    }
    await worker.evaluate(() => ready.then(() => {
      // The module puts its own function in place at the first call: kept as what is called.
      let frame = Module._capture_record_frame;
      self.timing = { dense: [0, 0], packed: [0, 0] };
      const timed = (at, late) => {
        const t0 = performance.now();
        const r = frame(at, late);
        const t = self.timing[late ? "packed" : "dense"];
        t[0] += performance.now() - t0;
        t[1]++;
        return r;
      };
      Object.defineProperty(Module, "_capture_record_frame", { get: () => timed, set: (f) => { frame = f; } });
    }));
    await new Promise((r) => setTimeout(r, 60000 - (Date.now() - started)));
    const f1 = await framesShown(rec);
    const timing = await worker.evaluate(() => self.timing);
    const grew = memory() - m0;
    const t0 = Date.now();
    await rec.evaluate(() => window.send({ globe: "stop-recording" }));
    await rec.waitForFunction(() => window.got.some((m) => m.globe === "recording"), { timeout: 300000 });
    const wait = (Date.now() - t0) / 1000;
    // Its size and frame controls, counted where it is (17 MB would be slow to bring over).
    const { size, frames } = await rec.evaluate(() => {
      const b = window.got.find((m) => m.globe === "recording").bytes;
      const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
      let n = 0;
      for (let at = 8; at + 12 <= b.length; at += 12 + v.getUint32(at))
        if (String.fromCharCode(b[at + 4], b[at + 5], b[at + 6], b[at + 7]) === "fcTL") n++;
      return { size: b.length, frames: n };
    });
    await rec.close();
    return { wait, frames, drawn: f1 - f0, size, grew, timing };
  };
  const minute = await recordMinute();
  const pin = (cpus) => { for (const p of chromium()) spawnSync("taskset", ["-a", "-cp", cpus, String(p)]); };
  pin("0");
  const pinned = await recordMinute();
  pin("0-" + (require("node:os").cpus().length - 1));

  // The browser's CPU time (all its processes) over 4 s: no frame; an embedded page in sight; one
  // 6,000 px below the fold, never scrolled to. Interleaved, twice each; as a share of one core.
  // Each process's ticks, by pid: one that ends between two readings (a closed page's) counts
  // for nothing, one that starts counts whole.
  const pid = browser.process().pid;
  const ticksNow = () => {
    const all = new Map();
    for (const d of fs.readdirSync("/proc").filter((d) => /^\d+$/.test(d))) {
      try {
        const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
        const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        all.set(Number(d), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
      } catch { /* gone */ }
    }
    const mine = new Map();
    const walk = (p) => {
      if (all.has(p)) mine.set(p, all.get(p).ticks);
      for (const [c, v] of all) if (v.ppid === p) walk(c);
    };
    walk(pid);
    return mine;
  };
  const cpuSecondsBetween = (a, b) => {
    let ticks = 0;
    for (const [p, t] of b) ticks += t - (a.get(p) || 0);
    return ticks / 100;
  };
  const host = await embedding(base);
  const share = { none: [], shown: [], unseen: [] };
  for (const round of [0, 1])
    for (const kind of Object.keys(share)) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1000, height: 800 });
      if (kind === "none") await page.goto("about:blank");
      else await host.load(page, "", { above: kind === "unseen" ? 6000 : 0, drawn: kind === "shown" });
      await new Promise((r) => setTimeout(r, 1000));
      const c0 = ticksNow(), t0 = process.hrtime.bigint();
      await new Promise((r) => setTimeout(r, 4000));
      share[kind].push(cpuSecondsBetween(c0, ticksNow()) / (Number(process.hrtime.bigint() - t0) / 1e9));
      await page.close();
    }
  host.close();

  const gz = (f) => zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
  const size = gz("globe.wasm") + gz("globe.js");
  const fetched = [...new Set(firstFetched)];
  const firstLoad = fetched.reduce((sum, f) => sum + gz(f), 0);
  const capture = gz("capture_worker.js") + gz("capture.js") + gz("capture.wasm");

  console.log(`navigation to the first frame: ${median(firstFrame).toFixed(0)} ms median of 7`);
  console.log(`unpaced: ${(frames / webSeconds).toFixed(0)} frames/s in the page, ` +
              `${(frames / nativeSeconds).toFixed(0)} native headless (${(nativeSeconds / webSeconds).toFixed(2)}x)`);
  console.log(`the first load, what the first visit fetched before its first frame, gzipped: ` +
              fetched.map((f) => `${f} ${gz(f)} B (${(100 * gz(f) / firstLoad).toFixed(0)} %)`).join(", "));
  console.log(`globe.wasm + globe.js gzipped: ${(size / 1024).toFixed(1)} KB; the whole first load ` +
              `${(firstLoad / 1024).toFixed(1)} KB; the ` +
              `capture module, fetched on the first Save picture or Record, ${(capture / 1024).toFixed(1)} KB; ` +
              `the one-file page ${(gz("globe.html") / 1024).toFixed(1)} KB`);
  const ms = (v) => v.map((x) => x.toFixed(2)).join(", ");
  console.log(`main thread per paced frame: ${ms(perFrame[1])} ms; CPU throttled 4x: ${ms(perFrame[4])} ms`);
  console.log(`main thread per paced frame while recording a GIF: ${ms(recordingPerFrame)} ms`);
  const pc = (v) => v.map((x) => (x * 100).toFixed(1) + " %").join(", ");
  console.log(`browser CPU, a share of one core: no frame ${pc(share.none)}; an embedded page in sight ` +
              `${pc(share.shown)}; out of sight ${pc(share.unseen)}`);
  for (const [how, m] of [["", minute], [", chromium on one processor", pinned]])
    console.log(`a minute recorded as APNG${how}: Stop waited ${m.wait.toFixed(2)} s for the file ` +
                `(${(m.size / 1e6).toFixed(1)} MB, ${m.frames} frames; about ${m.drawn} drawn meanwhile), ` +
                `chromium's memory grew ${(m.grew / 1e6).toFixed(0)} MB over the minute (target: within 1 s, every frame); ` +
                `the capture worker's time a frame: ${(m.timing.dense[0] / m.timing.dense[1]).toFixed(1)} ms compressed ` +
                `(${m.timing.dense[1]} frames), ${(m.timing.packed[0] / Math.max(1, m.timing.packed[1])).toFixed(2)} ms packed ` +
                `(${m.timing.packed[1]} frames, late)`);
  await close();
})();
