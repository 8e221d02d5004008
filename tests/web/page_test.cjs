// End-to-end tests of the WebAssembly page in Debian's chromium, driven by puppeteer-core and by
// the page's own messages: the screen read back equals the native headless frames, keys arrive
// as PC codes, the break key and the Break button end with 255 and "^C" over the frame,
// settings come from the URL, the report and the EGA screen, the picture on desktops and
// phones, touch, Save picture and Record against the native files, the pace, the page inside
// another. Run by ctest (the web preset):
//   node page_test.cjs WEB_DIR NATIVE_GLOBE NODE_MODULES
"use strict";

const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [webDir, nativeGlobe, nodeModules] = process.argv.slice(2);
if (!fs.existsSync(nativeGlobe)) {
  // The native frames come from the release preset's build; ctest reads 77 as skipped.
  console.log(`skipped: ${nativeGlobe} is not built (cmake --build --preset release)`);
  process.exit(77);
}
const puppeteer = require(path.resolve(nodeModules, "puppeteer-core"));
const { startBrowser, open, listening, embedding, ask, framesShown, framesAbove, ended, stillRunning,
        keyRuleLoaded, textScreen, keyLog } = require("./harness.cjs");
const { readPng, gifFrames, apngFrames, apngDecode } = require("./decoders.cjs");

const PALETTE = [
  [0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
  [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85],
  [255, 85, 255], [255, 255, 85], [255, 255, 255],
];

// ---- the native build's frames, as palette indices ----

// The frame the native headless build ends on with the break at frame `frame`, and its PNG's
// bytes.
function nativeLastFrame(frame, extra = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "globe-web-"));
  spawnSync(nativeGlobe, [], {
    env: { PATH: "/usr/bin:/bin", GLOBE_VIDEO: "headless", GLOBE_PACE: "free",
           GLOBE_KEYS: frame + ":break", GLOBE_SNAPSHOT_DIR: dir, GLOBE_SNAPSHOT_FRAMES: "0", ...extra },
  });
  const files = fs.readdirSync(dir).filter((f) => f.endsWith(".png")).sort();
  const bytes = fs.readFileSync(path.join(dir, files[files.length - 1]));
  fs.rmSync(dir, { recursive: true, force: true });
  return { ...readPng(bytes), bytes };
}

// The native recording of frames first..last, Esc at `last`; a GIF, or an animated PNG. (Ended by
// the break, as the page's runs are, the native program would write the animated PNG's frames
// its encoders had not reached as packed, which the page's capture, encoding each frame as it
// comes, never does.)
function nativeRecording(first, last, ending = ".gif") {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "globe-web-"));
  spawnSync(nativeGlobe, [], {
    env: { PATH: "/usr/bin:/bin", GLOBE_VIDEO: "headless", GLOBE_PACE: "free", GLOBE_KEYS: last + ":esc",
           GLOBE_RECORD: path.join(dir, "native" + ending), GLOBE_RECORD_FRAMES: first + "-" + last },
  });
  const bytes = fs.readFileSync(path.join(dir, "native" + ending));
  fs.rmSync(dir, { recursive: true, force: true });
  return bytes;
}

// Downloads of `page` go to a fresh folder; `next(name)` waits for a file of that name there
// and gives its bytes.
async function downloads(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "globe-downloads-"));
  const cdp = await page.target().createCDPSession();
  await cdp.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
  return {
    async next(name, seconds = 30) {
      const file = path.join(dir, name);
      for (let i = 0; i < seconds * 10 && !fs.existsSync(file); i++) await new Promise((r) => setTimeout(r, 100));
      assert.ok(fs.existsSync(file), name + " was downloaded");
      await new Promise((r) => setTimeout(r, 200));  // written whole
      const bytes = fs.readFileSync(file);
      fs.rmSync(file);
      return bytes;
    },
    done: () => fs.rmSync(dir, { recursive: true, force: true }),
  };
}

// ---- the screen read back ----

// The canvas as the screen shows it (a screenshot of it, the text screen over it hidden), read
// back as 640x480 palette indices (-1 for a colour outside the palette) at its whole factor.
async function shownIndices(x) {
  await x.evaluate(() => { document.getElementById("text").style.visibility = "hidden"; });
  const shot = readPng(Buffer.from(await (await x.$("#canvas")).screenshot()));
  await x.evaluate(() => { document.getElementById("text").style.visibility = ""; });
  const f = Math.round(shot.width / 640);
  assert.ok(f >= 1 && shot.width === 640 * f && shot.height === 480 * f, `a canvas of ${shot.width}x${shot.height}`);
  const indices = new Int16Array(640 * 480);
  for (let y = 0; y < 480; y++)
    for (let x = 0; x < 640; x++) {
      const i = ((y * f + (f >> 1)) * shot.width + x * f + (f >> 1)) * shot.channels;
      indices[y * 640 + x] = PALETTE.findIndex(([r, g, b]) =>
        shot.pixels[i] === r && shot.pixels[i + 1] === g && shot.pixels[i + 2] === b);
    }
  return { w: 640, h: 480, indices };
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
    sameFrame(await shownIndices(page), nativeLastFrame(frame));
    assert.match(await textScreen(page), /^\^C/, "^C over the frame");
    await page.close();
  }
});

test("F1, a letter and Esc arrive as PC codes; Esc ends with 0 and shows the text screen", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_KEYLOG=keys");
  await framesAbove(page, 3);
  await page.focus("#screen");
  await page.keyboard.press("F1");
  await page.keyboard.press("KeyA");
  await page.keyboard.press("Escape");
  assert.equal(await ended(page), 0);
  assert.deepEqual(await keyLog(page), [0, 59, 97, 27]);
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("canvas")).visibility), "hidden");
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /Ended with status 0/);
  await page.close();
});

// The keys the page keeps from the browser are the ones the program takes, by the one table
// (dom_keys.cpp, built for the page as key_rule.js, loaded after the first frame): five on which
// a hand-written rule had differed. Pause is the program's (it holds the run; F1 after it ends the hold).
test("the page keeps from the browser exactly the keys the key table takes", async (browser, base) => {
  const page = await open(browser, base);
  await keyRuleLoaded(page);
  await page.focus("#screen");
  await page.evaluate(() => {
    window.kept = [];
    addEventListener("keydown", (e) => window.kept.push([e.key, e.defaultPrevented]));
  });
  for (const key of ["F13", "Pause", "ScrollLock", "Cancel", "F1", "Tab", "KeyA", "ShiftLeft"]) await page.keyboard.press(key);
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyR");
  await page.keyboard.up("Control");
  // A layout's € (no US key gives it): as the browser would send it.
  await page.evaluate(() => document.getElementById("screen").dispatchEvent(
    new KeyboardEvent("keydown", { key: "€", code: "KeyE", bubbles: true, cancelable: true })));
  assert.deepEqual(await page.evaluate(() => window.kept),
                   [["F13", false], ["Pause", true], ["ScrollLock", false], ["Cancel", false], ["F1", true],
                    ["Tab", true], ["a", true], ["Shift", false], ["Control", false], ["r", true], ["€", false]]);
  await page.close();
});

test("no file is missing, a misspelt setting is named, the buttons stay put, Break is off at the end", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  const missing = [];
  page.on("response", (r) => { if (r.status() >= 400) missing.push(r.url()); });
  await page.goto(base + "/index.html?GLOBE_CARDS=ega&globe_card=none&GLOBE_KEYS=40:esc");
  await framesAbove(page, 3);
  const left = () => page.evaluate(() => document.getElementById("break").getBoundingClientRect().left);
  const running = await left();
  assert.equal(await page.evaluate(() => document.getElementById("note").textContent),
               "GLOBE_CARDS is not a setting; did you mean GLOBE_CARD? · " +
               "globe_card is not a setting; did you mean GLOBE_CARD?");
  assert.equal(await ended(page), 0, "the run goes on with the settings it has");
  assert.equal(await left(), running, "the Break button did not move");
  assert.equal(await page.evaluate(() => document.getElementById("break").disabled), true);
  assert.deepEqual(missing, [], "every file the page asks for is there (the favicon too)");
  assert.equal(await page.evaluate(() => document.querySelector("link[rel=icon]").href.endsWith("favicon.png")), true);
  await page.close();
});

// The query is read as the desktop reads its environment: a setting given twice, a bad escape
// or a NUL ends the run with 2 and a line naming it; the page's own words are its own in any
// case, and an empty origin= beside a good one is passed over, as the note says.
test("the query is read as the environment is", async (browser, base) => {
  for (const [query, line] of [["GLOBE_CARD=ega&GLOBE_CARD=none", "GLOBE_CARD is given more than once; give it once"],
                               ["GLOBE_KEYS=%E0%A4%A", "GLOBE_KEYS=%E0%A4%A has a bad escape: %A is not"],
                               ["GLOBE_KEYS=1:esc%00%1B", "GLOBE_KEYS=1:esc\\x00\\x1B holds a NUL"]]) {
    const page = await open(browser, base, "?" + query);
    assert.equal(await ended(page), 2, query);
    assert.ok((await page.evaluate(() => document.getElementById("status").textContent)).includes("globe: " + line),
              query + ": " + await page.evaluate(() => document.getElementById("status").textContent));
    await page.close();
  }
  const own = new URL(base).origin;
  const page = await open(browser, base, "?origin=&ORIGIN=" + encodeURIComponent(own));
  await framesAbove(page, 3);
  assert.equal(await page.evaluate(() => document.getElementById("note").textContent),
               "an empty origin= is passed over: " + own + " may drive this page");
  await page.evaluate(() => { window.got = []; window.send({ globe: "frames" }); });
  assert.ok((await got(page, "frame-count")).frames > 3, "the origin named in capitals drives it");
  await page.close();
});

test("Ctrl+Pause and the Break button end with 255 and ^C over the frame", async (browser, base) => {
  for (const how of ["keys", "button"]) {
    const page = await open(browser, base);
    await framesAbove(page, 3);
    if (how === "keys") {
      await page.focus("#screen");
      await page.keyboard.down("Control");
      await page.keyboard.press("Pause");
      await page.keyboard.up("Control");
    } else {
      await page.click("#break");
    }
    assert.equal(await ended(page), 255, how);
    assert.match(await textScreen(page), /^\^C/, how);
    const shown = await shownIndices(page);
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
  const text = (await textScreen(page)).trimEnd();
  assert.equal(text, report);
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /Graphics could not start/);
  await page.close();
});

test("GLOBE_VIDEO=headless says it runs, then that it ran, without a screen", async (browser, base) => {
  const running = await open(browser, base, "?GLOBE_VIDEO=headless");
  await running.waitForFunction(() => document.getElementById("status").textContent ===
                                       "Running without a screen: frames are drawn into memory only");
  await running.close();
  const page = await open(browser, base, "?GLOBE_VIDEO=headless&GLOBE_KEYS=5:esc");
  assert.equal(await ended(page), 0);
  assert.equal(await page.evaluate(() => document.getElementById("status").textContent),
               "Ran without a screen (status 0)");
  await page.close();
});

test("GLOBE_CARD=ega shows the 640x350 screen at 4:3", async (browser, base) => {
  const page = await open(browser, base, "?GLOBE_CARD=ega&GLOBE_KEYS=7:break");
  assert.equal(await ended(page), 255);
  const native = nativeLastFrame(7, { GLOBE_CARD: "ega" });
  assert.equal(native.height, 350);
  sameFrame(await shownIndices(page), native, 350);
  await page.close();
});

// Screens users have: the picture is 4:3, inside the viewport, nothing scrolls; on desktops a
// whole factor of device pixels showing the native frame pixel for pixel (read back from a
// screenshot), on a phone in portrait nearly the whole width. The on-screen Esc and Keys are
// there on touch screens only.
test("on every screen the picture is 4:3 with square pixels, inside the viewport, never scrolled", async (browser, base) => {
  const native = nativeLastFrame(30);
  const screens = [
    { name: "1920x1080", width: 1920, height: 1080, dpr: 1, whole: 2 },
    { name: "1280x900 at 2", width: 1280, height: 900, dpr: 2, whole: 3 },
    { name: "1000x800 at 1.5", width: 1000, height: 800, dpr: 1.5, whole: 2 },
    { name: "640x500", width: 640, height: 500, dpr: 1 },
    { name: "500x400", width: 500, height: 400, dpr: 1 },
    { name: "phone 390x844 at 3", width: 390, height: 844, dpr: 3, touch: true, fills: 0.9 },
    { name: "phone 412x915 at 2", width: 412, height: 915, dpr: 2, touch: true, fills: 0.9 },
    { name: "phone 844x390 at 3", width: 844, height: 390, dpr: 3, touch: true, whole: 2 },
  ];
  for (const s of screens) {
    const page = await listening(browser);
    await page.setViewport({ width: s.width, height: s.height, deviceScaleFactor: s.dpr,
                             isMobile: !!s.touch, hasTouch: !!s.touch });
    await page.goto(base + "/index.html?GLOBE_KEYS=30:break");
    assert.equal(await ended(page), 255, s.name);
    const g = await page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      const shown = (id) => getComputedStyle(document.getElementById(id)).display !== "none";
      const root = document.scrollingElement;
      const status = document.getElementById("status");
      return { left: r.left, top: r.top, width: r.width, height: r.height, viewW: innerWidth, viewH: innerHeight,
               scrollW: root.scrollWidth, scrollH: root.scrollHeight, esc: shown("esc"), keys: shown("keys"),
               bar: document.getElementById("bar").getBoundingClientRect().bottom,
               statusCut: status.scrollWidth > status.clientWidth + 1 || status.scrollHeight > status.clientHeight + 1 };
    });
    const at = s.name + ": " + JSON.stringify(g);
    assert.ok(Math.abs(g.width * 3 - g.height * 4) * s.dpr <= 1, "4:3, " + at);
    assert.ok(g.left >= 0 && g.top >= 0 && g.left + g.width <= g.viewW + 0.01 && g.top + g.height <= g.viewH + 0.01,
              "inside the viewport, " + at);
    assert.ok(g.scrollW <= g.viewW && g.scrollH <= g.viewH && g.bar <= g.viewH + 0.01, "nothing scrolls, " + at);
    assert.equal(g.esc && g.keys, !!s.touch, "Esc and Keys on touch screens only, " + at);
    assert.equal(g.statusCut, false, "the status line is whole, " + at);
    if (s.fills) assert.ok(g.width >= s.fills * g.viewW, "fills the width, " + at);
    if (s.whole) {
      assert.equal(Math.round(g.width * s.dpr), 640 * s.whole, "a whole factor, " + at);
      // Device pixels of a screenshot of the viewport against the native frame, below the text
      // row with "^C". The box's edges are given in 1/64 CSS pixels, so where they land on the
      // device's grid is looked for within a pixel.
      const shot = readPng(await page.screenshot());
      const differ = (dx, dy) => {
        const d = { n: 0, first: "" };
        for (let y = 20 * s.whole; y < 480 * s.whole; y++)
          for (let x = 0; x < 640 * s.whole; x++) {
            const want = PALETTE[native.pixels[Math.floor(y / s.whole) * 640 + Math.floor(x / s.whole)]];
            const i = ((y + dy) * shot.width + x + dx) * shot.channels;
            if ((shot.pixels[i] !== want[0] || shot.pixels[i + 1] !== want[1] || shot.pixels[i + 2] !== want[2]) &&
                d.n++ === 0) d.first = `${x},${y} is ${Array.from(shot.pixels.subarray(i, i + 3))}, not ${want}`;
          }
        return d;
      };
      let best = { n: Infinity };
      for (const dx of [-1, 0, 1].map((d) => Math.round(g.left * s.dpr) + d))
        for (const dy of [-1, 0, 1].map((d) => Math.round(g.top * s.dpr) + d)) {
          const d = differ(dx, dy);
          if (d.n < best.n) best = d;
        }
      assert.equal(best.n, 0, `${best.n} device pixels differ from the native frame (${best.first}), ${at}`);
    }
    if (process.env.GLOBE_WEB_SCREENSHOTS)
      await page.screenshot({ path: path.join(process.env.GLOBE_WEB_SCREENSHOTS, s.name.replace(/\W+/g, "-") + ".png") });
    await page.close();
  }
});

test("on a touch phone, typing through Keys reaches the key log and the on-screen Esc ends with 0", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(base + "/index.html?GLOBE_KEYLOG=keys");
  await framesAbove(page, 3);
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /tap Esc/);
  await page.tap("#keys");
  assert.equal(await page.evaluate(() => document.activeElement.id), "typing", "the keyboard's field has focus");
  await page.keyboard.type("a");           // a keyboard that reports its keys
  await page.keyboard.sendCharacter("é");  // one that only inserts text (most soft keyboards)
  await page.keyboard.press("Enter");
  await page.keyboard.press("Backspace");
  // The four keys read before Esc is tapped, however long a busy machine takes.
  for (const until = Date.now() + 30000; (await keyLog(page)).length < 4 && Date.now() < until;)
    await new Promise((r) => setTimeout(r, 50));
  await page.tap("#esc");
  assert.equal(await ended(page), 0);
  assert.deepEqual(await keyLog(page), [97, 130, 13, 8, 27]);
  await page.close();
});

// What a screen reader and a keyboard meet: the picture an image with a text alternative, the
// screen a named application that takes keys, the status line a live region (its changes are
// announced), and every control reached by Tab with its focus shown; on a phone held sideways,
// the running status line is whole.
test("the screen is an image with a text alternative, the status a live region, every control tabbable", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.goto(base + "/index.html?GLOBE_KEYS=3000:esc");
  await framesAbove(page, 3);
  const tree = await page.accessibility.snapshot({ interestingOnly: false });
  const nodes = [];
  (function walk(n) { nodes.push(n); (n.children || []).forEach(walk); })(tree);
  const image = nodes.find((n) => n.role === "image" || n.role === "img");
  assert.ok(image && /globe/i.test(image.name), "the picture is an image named for what it shows: " +
            JSON.stringify(image));
  assert.ok(nodes.some((n) => n.role === "application" && /screen/i.test(n.name)), "the screen is named");
  const status = nodes.find((n) => n.role === "status");
  assert.ok(status, "the status line is a status region");
  assert.equal(await page.evaluate(() => {
    const s = document.getElementById("status");
    return s.getAttribute("role") === "status" && s.scrollWidth <= s.clientWidth + 1 &&
           s.scrollHeight <= s.clientHeight + 1 && s.getBoundingClientRect().bottom <= innerHeight;
  }), true, "the running status line is whole on a phone held sideways");
  // Tab from the top of the page: every control that can be used now, in order, each focused
  // visibly; the hidden typing field (the phone keyboard's) is not among them.
  const usable = await page.evaluate(() => [...document.querySelectorAll("#screen, #bar button, #bar select")]
    .filter((e) => !e.disabled && e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden")
    .map((e) => e.id));
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const reached = [];
  for (let i = 0; i < usable.length + 2; i++) {
    await page.keyboard.press("Tab");
    const f = await page.evaluate(() => {
      const e = document.activeElement;
      return { id: e.id, visible: e.matches(":focus-visible") && getComputedStyle(e).outlineStyle !== "none" };
    });
    if (!reached.includes(f.id)) reached.push(f.id);
    assert.ok(f.visible || f.id === "", "the focus is shown on " + f.id);
  }
  for (const id of usable) assert.ok(reached.includes(id), id + " is reached by Tab: " + reached.join(", "));
  assert.ok(!reached.includes("typing"), "the hidden typing field is not in the Tab order");
  await page.close();
});

test("Save picture gives the native PNG of the frame byte for byte, during the run and after it", async (browser, base) => {
  // After a scripted break: the frame the run ended on.
  let page = await open(browser, base, "?GLOBE_KEYS=40:break");
  let files = await downloads(page);
  assert.equal(await ended(page), 255);
  await page.click("#save");
  assert.deepEqual(await files.next("globe.png"), nativeLastFrame(40).bytes);
  files.done();
  await page.close();
  // While it runs: the frame completed after the click, one of those about then.
  page = await open(browser, base);
  files = await downloads(page);
  await framesAbove(page, 20);
  const near = await framesShown(page);
  await page.click("#save");
  const saved = await files.next("globe.png");
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "globe-web-"));
  spawnSync(nativeGlobe, [], {
    env: { PATH: "/usr/bin:/bin", GLOBE_VIDEO: "headless", GLOBE_PACE: "free", GLOBE_KEYS: near + 60 + ":esc",
           GLOBE_SNAPSHOT_DIR: dir, GLOBE_SNAPSHOT_FRAMES: Math.max(0, near - 10) + "-" + (near + 60) },
  });
  const same = fs.readdirSync(dir).filter((f) => fs.readFileSync(path.join(dir, f)).equals(saved));
  fs.rmSync(dir, { recursive: true, force: true });
  assert.equal(same.length, 1, "the PNG is a native snapshot of a frame near " + near);
  files.done();
  await page.close();
});

// The page at `query`, counting the frames of a recording that pass its main thread: those its
// workers send it, and those it sends them (window.framesThrough).
async function openCountingFrames(browser, base, query) {
  const page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  await page.evaluateOnNewDocument(() => {
    window.framesThrough = 0;
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (m, ...rest) {
      if (m && m.what === "record-frame") window.framesThrough++;
      return post.call(this, m, ...rest);
    };
    const listen = Worker.prototype.addEventListener;
    const count = (e) => { if (e.data && e.data.what === "recordFrame") window.framesThrough++; };
    Object.defineProperty(Worker.prototype, "onmessage", {
      set(f) { listen.call(this, "message", count); listen.call(this, "message", f); },
    });
  });
  await page.goto(base + "/index.html" + query);
  return page;
}

test("Record gives the native GIF of the frames it covered byte for byte", async (browser, base) => {
  const page = await openCountingFrames(browser, base, "?GLOBE_KEYS=150:break");
  const files = await downloads(page);
  await framesAbove(page, 20);
  await page.click("#record");
  await page.waitForFunction(() => document.getElementById("record").textContent === "Stop recording");
  assert.equal(await ended(page), 255, "the run's end stops the recording");
  const gif = await files.next("globe.gif");
  const frames = gifFrames(gif);
  assert.ok(frames > 10 && frames < 130, frames + " frames");
  assert.deepEqual(gif, nativeRecording(150 - frames + 1, 150), "frames " + (150 - frames + 1) + "-150");
  assert.equal(await page.evaluate(() => window.framesThrough), 0, "no frame passed the main thread");
  assert.equal(await page.evaluate(() => document.getElementById("record").textContent), "Record");
  files.done();
  await page.close();
});

// Its frames, not its bytes: a frame that waited in the capture worker (the module still
// loading, a busy machine) is written as packed rather than compressed for size.
test("Record as an animated PNG gives the native one's frames of the frames it covered", async (browser, base) => {
  const page = await openCountingFrames(browser, base, "?GLOBE_KEYS=150:break");
  const files = await downloads(page);
  await framesAbove(page, 20);
  await page.select("#record-as", "apng");
  await page.click("#record");
  await page.waitForFunction(() => document.getElementById("record").textContent === "Stop recording");
  assert.equal(await ended(page), 255, "the run's end stops the recording");
  const png = await files.next("globe-animation.png");
  const frames = apngFrames(png);
  assert.ok(frames > 10 && frames < 130, frames + " frames");
  const native = apngDecode(nativeRecording(150 - frames + 1, 150, ".png"));
  const got = apngDecode(png);
  assert.equal(got.length, native.length);
  got.forEach((f, k) => assert.ok(Buffer.from(f).equals(Buffer.from(native[k])), "frame " + (150 - frames + 1 + k)));
  // Chromium's own decoder (ImageDecoder) shows every frame exactly too: each frame's pixels as
  // palette indices, hashed where they are decoded.
  const hash = (indices) => { let h = 2166136261; for (const v of indices) h = Math.imul(h ^ v, 16777619) >>> 0; return h; };
  const palette = [[0, 0, 0], [0, 0, 170], [0, 170, 0], [0, 170, 170], [170, 0, 0], [170, 0, 170], [170, 85, 0],
                   [170, 170, 170], [85, 85, 85], [85, 85, 255], [85, 255, 85], [85, 255, 255], [255, 85, 85],
                   [255, 85, 255], [255, 255, 85], [255, 255, 255]];
  const decoded = await page.evaluate(async (bytes, palette) => {
    const d = new ImageDecoder({ data: new Uint8Array(bytes), type: "image/png" });
    await d.tracks.ready;
    const index = new Map(palette.map(([r, g, b], i) => [(r << 16) | (g << 8) | b, i]));
    const hashes = [];
    for (let k = 0; k < d.tracks.selectedTrack.frameCount; k++) {
      const { image } = await d.decode({ frameIndex: k });
      const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      const g = canvas.getContext("2d");
      g.drawImage(image, 0, 0);
      const rgba = g.getImageData(0, 0, canvas.width, canvas.height).data;
      let h = 2166136261;
      for (let i = 0; i < rgba.length; i += 4) {
        const v = index.get((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
        h = Math.imul(h ^ (v === undefined ? 255 : v), 16777619) >>> 0;
      }
      hashes.push(h);
      image.close();
    }
    return hashes;
  }, Array.from(png), palette);
  assert.deepEqual(decoded, got.map(hash), "Chromium's ImageDecoder shows other frames");
  assert.equal(await page.evaluate(() => window.framesThrough), 0, "no frame passed the main thread");
  files.done();
  await page.close();
});

// Paced at 60 frames a second, also with the CPU slowed down four times (DevTools' throttling,
// as on a slow phone): it moves on and never runs ahead. The rate kept and the main thread's
// time a frame are reported, not judged: a busy machine is slower, not wrong.
test("paced: it moves on and never runs ahead of 60 frames a second, with the CPU throttled 4x too", async (browser, base) => {
  for (const rate of [1, 4]) {
    const page = await open(browser, base);
    const cdp = await page.target().createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate });
    await cdp.send("Performance.enable");
    await framesAbove(page, 3);
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const first = [await framesShown(page), await page.evaluate(() => performance.now())];
    const busyFirst = await busy();
    await new Promise((r) => setTimeout(r, 2000));
    const last = [await framesShown(page), await page.evaluate(() => performance.now())];
    const frames = last[0] - first[0];
    const perFrame = ((await busy()) - busyFirst) * 1000 / frames;
    const fps = (frames * 1000) / (last[1] - first[1]);
    console.log(`     CPU ${rate}x: ${fps.toFixed(1)} frames a second, main thread ${perFrame.toFixed(2)} ms a frame`);
    // Never faster than the pace; how well a throttled or busy machine keeps it is the bench's
    // figure (bench/web_bench.cjs), not this test's.
    assert.ok(frames > 0 && fps < 66, fps.toFixed(1) + " frames a second at " + rate + "x");
    // The README's picture of the page, at 1x.
    if (rate === 1 && process.env.GLOBE_WEB_SCREENSHOT) {
      await page.setViewport({ width: 720, height: 560 });
      await new Promise((r) => setTimeout(r, 300));
      await page.screenshot({ path: process.env.GLOBE_WEB_SCREENSHOT });
    }
    await page.close();
  }
});

// Where the browser cannot hand a canvas to a worker, the program runs on the page's own thread
// and draws there: the same native frames, and Esc ends it.
test("without OffscreenCanvas the program runs on the page and shows the same frames", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  await page.evaluateOnNewDocument(() => { delete HTMLCanvasElement.prototype.transferControlToOffscreen; });
  await page.goto(base + "/index.html?GLOBE_KEYS=40:break");
  assert.equal(await ended(page), 255);
  sameFrame(await shownIndices(page), nativeLastFrame(40));
  assert.equal(await page.evaluate(() => typeof window.Module), "object", "the program ran on the page");
  await page.close();
});

// Fullscreen from the button centres the picture, locks Esc for the demo (and says how to leave)
// and is left when the run ends; the screen is kept awake while the demo runs and let go when it
// ends.
test("fullscreen locks Esc for the demo; a wake lock is held while it runs", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  await page.evaluateOnNewDocument(() => {
    window.calls = [];
    const keyboard = navigator.keyboard;
    if (keyboard) keyboard.lock = (keys) => { window.calls.push("lock " + keys.join()); return Promise.resolve(); };
    const fakeLock = () => {
      const lock = new EventTarget();
      lock.release = () => { window.calls.push("release"); lock.dispatchEvent(new Event("release")); return Promise.resolve(); };
      return lock;
    };
    Object.defineProperty(navigator, "wakeLock", { value: { request: (type) => {
      window.calls.push("wake " + type);
      return Promise.resolve(fakeLock());
    } } });
  });
  await page.goto(base + "/index.html");
  await framesAbove(page, 3);
  await page.click("#full");
  await page.waitForFunction(() => document.fullscreenElement !== null);
  await page.waitForFunction(() => window.calls.includes("lock Escape"));
  assert.match(await page.evaluate(() => document.getElementById("status").textContent), /hold Esc to leave fullscreen/);
  // Centred on the screen at its whole factor, not at the top left.
  const box = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  });
  assert.deepEqual(box, [60, 70, 1280, 960], "the picture in fullscreen");
  await page.keyboard.press("Escape");
  assert.equal(await ended(page), 0, "Esc reached the demo in fullscreen");
  // The run is over: the page leaves fullscreen and shows how it ended.
  await page.waitForFunction(() => document.fullscreenElement === null);
  await page.waitForFunction(() => window.calls.includes("release"));
  const calls = await page.evaluate(() => window.calls);
  assert.equal(calls[0], "wake screen", calls.join("; "));
  await page.close();
});

// What the frame sent its holder, the first of `globe` (waiting for it), with its bytes as a
// Buffer.
async function got(page, globe, seconds = 30) {
  await page.waitForFunction((g) => window.got.some((m) => m.globe === g), { timeout: seconds * 1000 }, globe);
  const m = await page.evaluate((g) => {
    const m = window.got.find((x) => x.globe === g);
    return { ...m, bytes: m.bytes ? Array.from(m.bytes) : undefined };
  }, globe);
  if (m.bytes) m.bytes = Buffer.from(m.bytes);
  return m;
}

// ?embed inside an <iframe> of another origin: the screen alone at the page's fit in the frame,
// the native frames, keys after a click, and at the end the status over it.
test("?embed in a cross-origin iframe shows the screen alone, takes keys and ends with the status over it", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  let frame = await host.load(page, "GLOBE_KEYS=40:break");
  assert.equal(await ended(frame), 255);
  sameFrame(await shownIndices(frame), nativeLastFrame(40));
  const box = await frame.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    const bar = document.getElementById("bar");
    return { x: r.left, y: r.top, w: r.width, h: r.height, buttons: document.getElementById("buttons").offsetWidth,
             status: getComputedStyle(bar).visibility, text: document.getElementById("status").textContent,
             barTop: bar.getBoundingClientRect().top };
  });
  assert.deepEqual([box.x, box.y, box.w, box.h], [80, 60, 640, 480], "1x, centred in the 800x600 frame");
  assert.equal(box.buttons, 0, "no buttons");
  assert.equal(box.status, "visible");
  assert.match(box.text, /status 255/);
  assert.ok(box.barTop >= 500, "the status lies over the foot of the frame");
  frame = await host.load(page, "GLOBE_KEYLOG=keys");
  assert.equal(await frame.evaluate(() => getComputedStyle(document.getElementById("bar")).visibility), "hidden");
  await frame.click("#screen");
  await page.keyboard.press("KeyB");
  await page.keyboard.press("Escape");
  assert.equal(await ended(frame), 0);
  assert.deepEqual(await keyLog(frame), [98, 27]);
  await page.close();
  host.close();
});

// Scrolled out of sight in the page that holds it, the run stops drawing and waits at its frame;
// scrolled back, it goes on from that frame: every frame is shown once, the break at 150 ends it
// on the native frame, and no frame was drawn while nobody saw it.
// What blogs and wikis put around an embed: a frame sandboxed to scripts alone, whose origin is
// "null". index.html goes on as globe.html there (no worker starts from its folder); it runs,
// takes keys and commands, saves a picture, and its console stays clean.
test("in a frame sandboxed to scripts alone it runs, takes commands and saves a picture", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  const frame = await host.load(page, "GLOBE_KEYLOG=keys", { sandbox: "allow-scripts" });
  await framesAbove(frame, 3);
  await page.evaluate(() => window.send({ globe: "save-picture" }));
  const picture = await got(page, "picture");
  assert.equal(picture.type, "image/png");
  assert.ok(readPng(Buffer.from(picture.bytes)).width === 640, "a whole picture of the screen");
  await page.evaluate(() => window.send({ globe: "keys", keys: ["a", "Escape"] }));
  assert.equal((await got(page, "ended")).status, 0);
  assert.deepEqual(await keyLog(frame), [97, 27]);
  assert.deepEqual(errors, [], "nothing in the console");
  await page.close();
});

// Under the strict policy of the host recipe (docs/web.md: scripts and workers from the page's
// origin, WebAssembly allowed, nothing inline) the page runs, keeps the keys the key table takes
// (the key rule's WebAssembly is in key_rule.js, not fetched from a data: address), saves a
// picture and records, and nothing is logged to the console.
test("under a strict content security policy it runs, keeps keys, saves and records, the console clean", async (browser, base) => {
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(base + "/csp/index.html?GLOBE_KEYLOG=keys");
  await framesAbove(page, 3);
  await keyRuleLoaded(page);
  await page.focus("#screen");
  const kept = await page.evaluate(() => {
    const e = new KeyboardEvent("keydown", { key: "F1", code: "F1", bubbles: true, cancelable: true });
    document.getElementById("screen").dispatchEvent(e);
    return e.defaultPrevented;
  });
  assert.equal(kept, true, "F1 is kept from the browser by the key rule");
  await page.evaluate(() => window.send({ globe: "save-picture" }));
  assert.equal((await got(page, "picture")).type, "image/png");
  await page.evaluate(() => { window.send({ globe: "record" }); window.send({ globe: "stop-recording" }); });
  assert.equal((await got(page, "recording")).type, "image/gif");
  await page.evaluate(() => window.send({ globe: "keys", keys: ["Escape"] }));
  assert.equal(await ended(page), 0);
  assert.deepEqual(errors, [], "nothing in the console");
  await page.close();
  // A policy that lets no WebAssembly run: the page says so in one line and tells its holder.
  const none = await listening(browser);
  await none.goto(base + "/no-wasm/index.html");
  const error = await got(none, "error");
  assert.match(error.message, /allows no WebAssembly/);
  assert.equal(await none.$eval("#status", (e) => e.textContent), error.message);
  await none.close();
});

test("an embedded page scrolled away stops drawing and goes on from the same frame", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  let frame = await host.load(page, "GLOBE_KEYS=150:break", { below: 9000, drawn: false });
  const frames = () => framesShown(frame);
  await framesAbove(frame, 20);
  await page.evaluate(() => scrollTo(0, 6000));
  await new Promise((r) => setTimeout(r, 500));
  // (Not read back meanwhile: a screenshot of the frame would scroll it into sight.)
  const stopped = await frames();
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await frames(), stopped, "no frame drawn while out of sight");
  assert.ok(await stillRunning(frame), "still running");
  await page.evaluate(() => scrollTo(0, 0));
  assert.equal(await ended(frame), 255);
  sameFrame(await shownIndices(frame), nativeLastFrame(150));
  const shown = await frames();
  // The same run never scrolled away shows as many frames: the pause skipped none, repeated none.
  frame = await host.load(page, "GLOBE_KEYS=150:break");
  assert.equal(await ended(frame), 255);
  assert.equal(shown, await frames(), "frames shown with and without the pause");
  // Out of sight from the start: it waits before its first frame until it is scrolled to.
  frame = await host.load(page, "GLOBE_KEYS=150:break", { above: 6000, drawn: false });
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await frames(), 0, "nothing drawn out of sight");
  assert.equal(await page.evaluate(() => scrollY), 0, "the frame did not scroll its holder to itself");
  await page.evaluate(() => scrollTo(0, 6000));
  assert.equal(await ended(frame), 255);
  assert.equal(await frames(), shown);
  await page.close();
  host.close();
});
// The page that holds this one drives it by messages (README, "Inside another page"): it hears
// ready and ended, asks for the frame count, a picture and a recording, sends keys; what is not a
// command, too many keys or a second recording are refused by name. A frame whose address names
// another origin takes nothing from this one and tells it nothing.
test("the page that embeds it drives it by messages, from its own origin alone", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  const frame = await host.load(page, "GLOBE_KEYLOG=keys");
  await got(page, "ready");
  await framesAbove(frame, 3);
  const send = (m) => page.evaluate((m) => window.send(m), m);
  await page.evaluate(() => { window.got = []; });
  await send({ globe: "frames" });
  assert.ok((await got(page, "frame-count")).frames > 3);
  await send({ globe: "save-picture" });
  const picture = await got(page, "picture");
  assert.equal(picture.type, "image/png");
  const shot = readPng(picture.bytes);
  assert.deepEqual([shot.width, shot.height], [640, 480]);
  assert.ok(shot.pixels.some((i) => i > 0), "the globe is in the picture");
  await send({ globe: "record", format: "apng" });
  await frame.waitForFunction(() => document.getElementById("record").textContent === "Stop recording");
  await send({ globe: "record" });
  assert.match((await got(page, "error")).message, /a recording is under way/);
  await new Promise((r) => setTimeout(r, 300));
  await send({ globe: "stop-recording" });
  const recording = await got(page, "recording");
  assert.equal(recording.type, "image/apng");
  assert.ok(apngFrames(recording.bytes) > 5, apngFrames(recording.bytes) + " frames");
  for (const [m, said] of [[{ globe: "dance" }, /not a command/],
                           [{ globe: "keys", keys: new Array(65).fill("a") }, /at most 64/],
                           [{ globe: "keys", keys: ["x".repeat(100)] }, /key names/],
                           [{ globe: "record", format: "bmp" }, /gif or apng/]]) {
    await page.evaluate(() => { window.got = []; });
    await send(m);
    assert.match((await got(page, "error")).message, said, JSON.stringify(m).slice(0, 80));
  }
  await send("not an object");
  await send({ globe: "keys", keys: ["a", { key: "F1", code: "F1", shift: true }, "Escape"] });
  assert.equal((await got(page, "ended")).status, 0);
  assert.deepEqual(await keyLog(frame), [97, 0, 84, 27]);
  // Not the origin the address names: nothing heard, nothing taken.
  const other = await host.load(page, "origin=https://museum.example", { drawn: false });
  await send({ globe: "frames" });
  await send({ globe: "keys", keys: ["Escape"] });
  await new Promise((r) => setTimeout(r, 1000));
  assert.deepEqual(await page.evaluate(() => window.got), [], "no event, no answer");
  assert.equal(await other.evaluate(() => document.body.classList.contains("ended")), false, "Esc not taken");
  await page.close();
  host.close();
});

// Pause holds the run as the PC's keyboard did, and so do the holder's "pause" and the Pause
// button: no frame is drawn while held, the status line says how to go on, Save picture still
// saves, and the key that ends the hold is thrown away (not in the key log); "resume" ends it
// without one.
test("Pause holds the run until a key that is not read, or until resume", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  const frame = await host.load(page, "GLOBE_KEYLOG=keys");
  await got(page, "ready");
  await framesAbove(frame, 3);
  const send = (m) => page.evaluate((m) => window.send(m), m);
  const heard = async (what) => {
    await got(page, what);
    await page.evaluate(() => { window.got = []; });
  };
  const stillWhileHeld = async (x = frame) => {
    const at = await framesShown(x);
    await new Promise((r) => setTimeout(r, 400));
    assert.equal(await framesShown(x), at, "no frame drawn while held");
    return at;
  };
  await page.evaluate(() => { window.got = []; });
  await send({ globe: "pause" });
  await heard("paused");
  assert.match(await frame.$eval("#status", (e) => e.textContent), /Held/);
  assert.equal(await frame.$eval("#pause", (e) => e.textContent), "Resume");
  let at = await stillWhileHeld();
  await send({ globe: "save-picture" });
  assert.equal((await got(page, "picture")).type, "image/png", "Save picture while held");
  assert.equal(await framesShown(frame), at, "still held");
  await page.evaluate(() => { window.got = []; });
  await send({ globe: "keys", keys: ["a"] });
  await heard("resumed");
  await framesAbove(frame, at + 3);
  // The key itself, on the page's screen.
  await frame.focus("#screen");
  await page.keyboard.press("Pause");
  await heard("paused");
  at = await stillWhileHeld();
  await page.keyboard.press("KeyB");
  await heard("resumed");
  await framesAbove(frame, at + 3);
  await send({ globe: "pause" });
  await heard("paused");
  await send({ globe: "resume" });
  await heard("resumed");
  await send({ globe: "keys", keys: ["Escape"] });
  assert.equal((await got(page, "ended")).status, 0);
  assert.deepEqual(await keyLog(frame), [27], "the keys that ended the holds are not read");
  await page.close();
  // ?pause in the frame's address: the first frame is shown held, until a click on the screen.
  const paused = await listening(browser);
  await paused.setViewport({ width: 1000, height: 800 });
  const held = await host.load(paused, "pause");
  await got(paused, "paused");
  assert.equal(await stillWhileHeld(held), 1, "the first frame, held");
  assert.match(await held.$eval("#status", (e) => e.textContent), /Held/);
  await held.click("#screen");
  await got(paused, "resumed");
  await framesAbove(held, 4);
  await paused.close();
  // The page's own Pause button, which then resumes.
  const own = await open(browser, base);
  await framesAbove(own, 3);
  await own.click("#pause");
  await own.waitForFunction(() => /Held/.test(document.getElementById("status").textContent));
  at = await stillWhileHeld(own);
  await own.click("#pause");
  await own.waitForFunction(() => document.getElementById("pause").textContent === "Pause");
  await framesAbove(own, at + 3);
  await own.close();
});

// A holder that watches the screen gets it as Save picture's PNG, at most as often as it asked,
// until it stops watching; an ended run starts again by "restart" or a click on its screen,
// the frame never reloaded by the holder.
test("the holder watches the screen, and restarts an ended run by a message or a click", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  const frame = await host.load(page, "");
  await framesAbove(frame, 3);
  const send = (m) => page.evaluate((m) => window.send(m), m);
  const screens = () => page.evaluate(() => window.got.filter((g) => g.globe === "screen").length);
  await send({ globe: "watch", every: 50 });
  assert.match((await got(page, "error")).message, /every is a number/);
  await page.evaluate(() => { window.got = []; window.gotAt = []; addEventListener("message", (e) => {
    if (e.data && e.data.globe === "screen") window.gotAt.push(performance.now()); }); });
  await send({ globe: "watch", every: 250 });
  await page.waitForFunction(() => window.got.filter((g) => g.globe === "screen").length >= 4, { timeout: 30000 });
  const first = await got(page, "screen");
  const at = await page.evaluate(() => window.gotAt);
  assert.equal(first.type, "image/png");
  assert.equal(readPng(first.bytes).width, 640, "the screen as Save picture gives it");
  for (let i = 1; i < at.length; i++)
    assert.ok(at[i] - at[i - 1] >= 200, "at most every 250 ms: " + at.join(", "));
  await send({ globe: "unwatch" });
  // Messages keep their order: once a command sent after the unwatch is answered, any screen
  // sent before it has arrived. After that, none for the time four would take.
  await framesShown(frame);
  const afterStop = await screens();
  await new Promise((r) => setTimeout(r, 1000));
  assert.equal(await screens(), afterStop, "no screen after unwatch");
  // Ended, it runs again by a message, and by a click on its screen.
  await send({ globe: "keys", keys: ["Escape"] });
  assert.equal((await got(page, "ended")).status, 0);
  assert.match(await frame.$eval("#status", (e) => e.textContent), /click to run again/);
  await page.evaluate(() => { window.got = []; });
  await send({ globe: "restart" });
  await got(page, "ready");
  await framesAbove(frame, 3);
  await send({ globe: "keys", keys: ["Escape"] });
  assert.equal((await got(page, "ended")).status, 0);
  await page.evaluate(() => { window.got = []; });
  await frame.click("#screen");
  await got(page, "ready");
  await framesAbove(frame, 3);
  await page.close();
});

// Every record and stop-recording is answered exactly once, by the recording or an error: a
// stop with none under way, two stops in one frame (each gets the recording), a record and a
// break in one frame, and 300 record/stop pairs sent at once.
test("every recording command gets exactly one answer", async (browser, base) => {
  const page = await open(browser, base);
  await framesAbove(page, 3);
  const send = (...ms) => page.evaluate((ms) => { for (const m of ms) window.send(m); }, ms);
  // The answers to recording commands so far, once `n` have come and no recording is under
  // way or asked for.
  const answers = async (n) => {
    await page.waitForFunction((n) => window.got.filter((m) => ["recording", "error"].includes(m.globe)).length >= n &&
                                      !GlobePage.captures.asked, { timeout: 60000 }, n);
    return page.evaluate(() => window.got.splice(0).filter((m) => ["recording", "error"].includes(m.globe))
      .map((m) => m.globe === "error" ? m.command + ": " + m.message : "recording of " + m.bytes.length));
  };
  await send({ globe: "stop-recording" });
  assert.deepEqual(await answers(1), ["stop-recording: no recording is under way"]);
  await send({ globe: "record" });
  await page.waitForFunction(() => document.getElementById("record").textContent === "Stop recording");
  await send({ globe: "stop-recording" }, { globe: "stop-recording" });
  const two = await answers(3);
  assert.equal(new Set(two).size, 1, two.join("; "));
  assert.match(two[0], /^recording of \d+$/);
  const pairs = [];
  for (let i = 0; i < 300; i++) pairs.push({ globe: "record" }, { globe: "stop-recording" });
  await send(...pairs);
  const loop = await answers(600);
  assert.equal(loop.length, 600);
  assert.ok(loop.filter((a) => a.startsWith("recording")).length >= 2, "at least the first pair recorded");
  await send({ globe: "record" }, { globe: "break" });
  assert.equal(await ended(page), 255);
  const last = await answers(1);
  assert.equal(last.length, 1);
  assert.match(last[0], /^recording of \d+$/);
  await page.close();
});

// A reader who asked for less motion sees nothing move inside another page until they start it;
// the page's own address starts at once.
test("with reduced motion an embedded page waits for a click to start", async (browser, base) => {
  const host = await embedding(base);
  const page = await listening(browser);
  await page.setViewport({ width: 1000, height: 800 });
  await page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  const frame = await host.load(page, "GLOBE_KEYS=30:break", { drawn: false });
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(await framesShown(frame), 0, "nothing drawn before the click");
  assert.match(await frame.evaluate(() => document.getElementById("status").textContent), /start it/);
  await frame.click("#start");
  assert.equal(await ended(frame), 255);
  sameFrame(await shownIndices(frame), nativeLastFrame(30));
  const own = await listening(browser);
  await own.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  await own.goto(base + "/index.html?GLOBE_KEYS=30:break");
  assert.equal(await ended(own), 255, "the page's own address starts at once");
  await own.close();
  await page.close();
  host.close();
});

// The page at `url` with EGA asked for in its query and a break at frame 40: its canvas shows
// the native program's last frame, and Save picture writes that program's PNG byte for byte.
async function runsEgaAndSaves(page, url) {
  const files = await downloads(page);
  await page.goto(url + "?GLOBE_CARD=ega&GLOBE_KEYS=40:break");
  assert.equal(await ended(page), 255, "ran " + url);
  sameFrame(await shownIndices(page), nativeLastFrame(40, { GLOBE_CARD: "ega" }), 350);
  await page.click("#save");
  assert.deepEqual(await files.next("globe.png"), nativeLastFrame(40, { GLOBE_CARD: "ega" }).bytes);
  files.done();
}

// The served page is an app: Chromium finds nothing against installing it, and after one visit
// it runs with the network off — its settings in the query, and Save picture, whose capture
// module is fetched from the cache.
test("the page installs and, after one visit, runs offline with its settings and Save picture", async (browser, base) => {
  const page = await listening(browser);  // installing is for the browser's own profile, not a private one
  await page.setViewport({ width: 1400, height: 1100 });
  await page.goto(base + "/index.html?GLOBE_KEYS=1000:esc");
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
                                   navigator.serviceWorker.ready.then(() => true), { timeout: 30000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.target().createCDPSession();
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
  const manifest = await page.evaluate(() => fetch("manifest.webmanifest").then((r) => r.json()));
  assert.equal(manifest.display, "fullscreen");
  await page.setOfflineMode(true);
  await runsEgaAndSaves(page, base + "/index.html");
  await page.setOfflineMode(false);
  await page.close();
});

// Opened from disk, where a page can fetch nothing: globe.html runs as served (the frames, a
// setting from the query, Esc, Save picture through its inline capture worker); index.html says
// to open globe.html rather than hang on "Starting…".
test("from disk, globe.html runs whole and index.html points to it", async (browser) => {
  const folder = "file://" + path.resolve(webDir);
  let page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  await runsEgaAndSaves(page, folder + "/globe.html");
  await page.close();
  page = await listening(browser);
  await page.goto(folder + "/globe.html?GLOBE_KEYLOG=keys");
  await framesAbove(page, 3);
  await page.focus("#screen");
  await page.keyboard.press("KeyA");
  await page.keyboard.press("Escape");
  assert.equal(await ended(page), 0);
  assert.deepEqual(await keyLog(page), [97, 27]);
  await page.close();
  page = await listening(browser);
  await page.setViewport({ width: 1400, height: 1100 });
  await page.goto(folder + "/index.html");
  const said = await page.evaluate(() => document.getElementById("status").textContent);
  assert.match(said, /open globe\.html/);
  // Readable whole at 1400 px (wrapped, not cut off), with the file one click away.
  const line = await page.evaluate(() => {
    const s = document.getElementById("status");
    return { cut: s.scrollWidth > s.clientWidth, link: s.querySelector("a").getAttribute("href") };
  });
  assert.deepEqual(line, { cut: false, link: "globe.html" });
  await page.close();
  assert.match(fs.readFileSync(path.join(webDir, "README.txt"), "utf8"), /Open globe\.html instead/);
});

(async () => {
  const { browser, base, close } = await startBrowser(webDir, puppeteer);
  let failed = 0;
  // PAGE_TEST_ONLY=regex runs the tests whose names match it alone.
  const only = process.env.PAGE_TEST_ONLY ? new RegExp(process.env.PAGE_TEST_ONLY) : null;
  for (const t of tests.filter((t) => only === null || only.test(t.name))) {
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
