// The page in chromium: navigation to the first frame on the canvas, frames a second unpaced
// against the native headless build in the same run, the loader and .wasm gzipped, the main
// thread's time per paced frame (also while recording), and the CPU an embedded page costs in
// sight and out of it. Run by `make bench`:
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
  await close();
})();
