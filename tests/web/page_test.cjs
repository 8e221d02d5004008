// End-to-end tests of the WebAssembly page in Debian's chromium, driven by puppeteer-core: the
// canvas read back equals the native headless frames, keys arrive as PC codes, the break key
// and the Break button end with 255 and "^C" over the frame, settings come from the URL, the
// report and the EGA screen, the pace. Run by ctest (the web preset):
//   node page_test.cjs WEB_DIR NATIVE_GLOBE NODE_MODULES
"use strict";

const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");

const [webDir, nativeGlobe, nodeModules] = process.argv.slice(2);
if (!fs.existsSync(nativeGlobe)) {
  // The native frames come from the release preset's build; ctest reads 77 as skipped.
  console.log(`skipped: ${nativeGlobe} is not built (cmake --build --preset release)`);
  process.exit(77);
}
const puppeteer = require(path.join(nodeModules, "puppeteer-core"));
const { startBrowser, open } = require("./harness.cjs");

const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
  [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85],
  [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// ---- the native build's frames, as palette indices ----

// An 8-bit palette PNG as written by the snapshots: IHDR, IDAT, filters 0-4.
function readPalettePng(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos), type = data.toString("latin1", pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    if (type === "IDAT") idat.push(body);
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const pixels = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; x++) {
      const v = raw[y * (width + 1) + 1 + x];
      const a = x > 0 ? pixels[y * width + x - 1] : 0, b = y > 0 ? pixels[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? pixels[(y - 1) * width + x - 1] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * width + x] = (v + predictor) & 0xff;
    }
  }
  return { width, height, pixels };
}

// The frame the native headless build ends on with the break at frame `frame`.
function nativeLastFrame(frame, extra = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "globe-web-"));
  spawnSync(nativeGlobe, [], {
    env: { PATH: "/usr/bin:/bin", GLOBE_VIDEO: "headless", GLOBE_PACE: "free",
           GLOBE_KEYS: frame + ":break", GLOBE_SNAPSHOT_DIR: dir, GLOBE_SNAPSHOT_FRAMES: "0", ...extra },
  });
  const files = fs.readdirSync(dir).filter((f) => f.endsWith(".png")).sort();
  const image = readPalettePng(path.join(dir, files[files.length - 1]));
  fs.rmSync(dir, { recursive: true, force: true });
  return image;
}

const ended = (page, seconds = 60) =>
  page.waitForFunction(() => window.globeStatus && window.globeStatus() !== null, { timeout: seconds * 1000 })
    .then(() => page.evaluate(() => window.globeStatus()));

// The canvas as palette indices (-1 for a colour outside the palette).
async function canvasIndices(page) {
  const { w, h, data } = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    return { w: c.width, h: c.height, data: Array.from(d) };
  });
  const indices = new Int16Array(w * h);
  for (let i = 0; i < w * h; i++)
    indices[i] = PALETTE.findIndex(([r, g, b]) => data[4 * i] === r && data[4 * i + 1] === g &&
                                                  data[4 * i + 2] === b && data[4 * i + 3] === 255);
  return { w, h, indices };
}

function sameFrame(shown, native, rows = 480) {
  assert.equal(shown.w, 640);
  assert.equal(shown.h, rows === 480 ? 480 : 480);
  let differ = 0;
  for (let t = 0; t < shown.h; t++) {
    const y = Math.floor((t * native.height) / 480);  // EGA rows fill the 4:3 picture
    for (let x = 0; x < 640; x++)
      if (shown.indices[t * 640 + x] !== native.pixels[y * 640 + x]) differ++;
  }
  assert.equal(differ, 0, differ + " pixels differ from the native frame");
}

const tests = [];
const test = (name, fn) => tests.push({ name, fn });

test("the canvas shows the native frames, paced and one past 65,536 unpaced", async (browser, base) => {
  for (const [frame, pace] of [[5, "display"], [90, "display"], [65600, "free"]]) {
    const page = await open(browser, base, `?GLOBE_KEYS=${frame}:break&GLOBE_PACE=${pace}`);
    assert.equal(await ended(page, 120), 255, "frame " + frame);
    sameFrame(await canvasIndices(page), nativeLastFrame(frame));
    assert.match(await page.evaluate(() => window.globeText()), /^\^C/, "^C over the frame");
    await page.close();
  }
});

test("F1, a letter and Esc arrive as PC codes; Esc ends with 0 and shows the text screen", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_KEYLOG=keys");
  await page.waitForFunction(() => (window.globeFrames || 0) > 3);
  await page.focus("#screen");
  await page.keyboard.press("F1");
  await page.keyboard.press("KeyA");
  await page.keyboard.press("Escape");
  assert.equal(await ended(page), 0);
  assert.deepEqual(await page.evaluate(() => window.globeKeyLog), [0, 59, 97, 27]);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("canvas")).visibility), "hidden");
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /Ended with status 0/);
  await page.close();
});

test("no file is missing, a misspelt setting is named, the buttons stay put, Break is off at the end", async (browser, base) => {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 1100 });
  const missing = [];
  page.on("response", (r) => { if (r.status() >= 400) missing.push(r.url()); });
  await page.goto(base + "/index.html?GLOBE_CARDS=ega&globe_card=none&GLOBE_KEYS=40:esc");
  await page.waitForFunction(() => (window.globeFrames || 0) > 3);
  const left = () => page.evaluate(() => document.getElementById("break").getBoundingClientRect().left);
  const running = await left();
  assert.equal(await page.evaluate(() => document.getElementById("note").textContent),
               "GLOBE_CARDS, globe_card are not settings");
  assert.equal(await ended(page), 0, "the run goes on with the settings it has");
  assert.equal(await left(), running, "the Break button did not move");
  assert.equal(await page.evaluate(() => document.getElementById("break").disabled), true);
  assert.deepEqual(missing, [], "every file the page asks for is there (the favicon too)");
  assert.equal(await page.evaluate(() => document.querySelector("link[rel=icon]").href.endsWith("favicon.png")), true);
  await page.close();
});

test("Ctrl+Pause and the Break button end with 255 and ^C over the frame", async (browser, base) => {
  for (const how of ["keys", "button"]) {
    const page = await open(browser, base);
    await page.waitForFunction(() => (window.globeFrames || 0) > 3);
    if (how === "keys") {
      await page.focus("#screen");
      await page.keyboard.down("Control");
      await page.keyboard.press("Pause");
      await page.keyboard.up("Control");
    } else {
      await page.click("#break");
    }
    assert.equal(await ended(page), 255, how);
    assert.match(await page.evaluate(() => window.globeText()), /^\^C/, how);
    const shown = await canvasIndices(page);
    assert.ok(shown.indices.some((i) => i > 0), "the frame stays on the canvas");
    assert.match(await page.evaluate(() => document.getElementById("status").textContent), /break key \(status 255\)/);
    await page.close();
  }
});

test("a bad setting shows its globe: line and ends with 2", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_CARD=cga");
  assert.equal(await ended(page), 2);
  assert.match(await page.evaluate(() => document.getElementById("status").textContent),
               /^globe: GLOBE_CARD=cga is not a graphics card; use ega, none or vga/);
  await page.close();
});

test("GLOBE_CARD=none shows the report byte for byte and ends with 0", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_CARD=none");
  assert.equal(await ended(page), 0);
  const native = spawnSync(nativeGlobe, [], { env: { PATH: "/usr/bin:/bin", GLOBE_CARD: "none" } });
  const report = native.stderr.toString().replace(/\r\n/g, "\n").trimEnd();
  const text = (await page.evaluate(() => window.globeText())).trimEnd();
  assert.equal(text, report);
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /Graphics could not start/);
  await page.close();
});

test("GLOBE_CARD=ega shows the 640x350 screen at 4:3", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_CARD=ega&GLOBE_KEYS=7:break");
  assert.equal(await ended(page), 255);
  const native = nativeLastFrame(7, { GLOBE_CARD: "ega" });
  assert.equal(native.height, 350);
  sameFrame(await canvasIndices(page), native, 350);
  await page.close();
});

test("the screen is a whole factor of 640x480 device pixels at any devicePixelRatio", async (browser, base) => {
  for (const [w, h, dpr, factor] of [[1400, 1100, 1, 2], [1400, 1100, 2, 4], [1000, 800, 1.5, 2]]) {
    const page = await browser.newPage();
    await page.setViewport({ width: w, height: h, deviceScaleFactor: dpr });
    await page.goto(base + "/index.html");
    await page.waitForFunction(() => (window.globeFrames || 0) > 1);
    const box = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return [r.width * devicePixelRatio, r.height * devicePixelRatio];
    });
    assert.deepEqual(box.map(Math.round), [640 * factor, 480 * factor], `${w}x${h} at ${dpr}`);
    await page.close();
  }
});

test("the pace is about 60 frames a second", async (browser, base) => {
  const page = await open(browser, base);
  await page.waitForFunction(() => (window.globeFrames || 0) > 3);
  const first = await page.evaluate(() => [window.globeFrames, performance.now()]);
  await new Promise((r) => setTimeout(r, 2000));
  const last = await page.evaluate(() => [window.globeFrames, performance.now()]);
  const rate = ((last[0] - first[0]) * 1000) / (last[1] - first[1]);
  assert.ok(rate > 50 && rate < 66, rate.toFixed(1) + " frames a second");
  // The README's picture of the page, at 1x.
  if (process.env.GLOBE_WEB_SCREENSHOT) {
    await page.setViewport({ width: 720, height: 560 });
    await new Promise((r) => setTimeout(r, 300));
    await page.screenshot({ path: process.env.GLOBE_WEB_SCREENSHOT });
  }
  await page.close();
});

(async () => {
  const { browser, base, close } = await startBrowser(webDir, puppeteer);
  let failed = 0;
  for (const t of tests) {
    try {
      await t.fn(browser, base);
      console.log("ok  ", t.name);
    } catch (e) {
      failed++;
      console.log("FAIL", t.name, "\n   ", e.message);
    }
  }
  await close();
  console.log(failed === 0 ? "all passed" : failed + " failed");
  process.exit(failed === 0 ? 0 : 1);
})();
