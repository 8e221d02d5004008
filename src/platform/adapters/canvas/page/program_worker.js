// The program's worker: runs the WebAssembly demo (globe.js) off the page's main thread and
// draws its frames on the canvas the page handed over (an OffscreenCanvas). What the program
// saves and records goes straight to the capture worker through the port the page handed over
// with the canvas; everything else it tells the page (text, statuses) goes to page.js as
// messages, and the page's keys, buttons and whether anyone sees the screen come back that way.
"use strict";

let context = null, picture = null, width = 640;
let capturePort = null;  // to the capture worker
let recordFormat = "gif";  // what the next recording makes, as the page last asked
// Keys the program has not read yet: a few hundred at most, as a keyboard's buffer would drop
// the rest.
const keys = [];
const kMaxKeys = 256;
// Whether anyone sees the screen, and the program's wait for that.
let seen = true;
const seenWaiters = [];
const tell = (what, args = [], transfer = []) => self.postMessage({ what, args }, transfer);

// What the program calls (Module.globe, as adapters/canvas and hosts/browser name it); the
// page's program.js has the same names.
const page = {
  unknownSettings: (text) => tell("unknownSettings", [text]),
  textScreen: (text) => tell("textScreen", [text]),
  diagnostic: (line) => tell("diagnostic", [line]),
  graphicsOn(w, h) {
    width = w;
    context.canvas.width = w;
    context.canvas.height = h;
    context.fillStyle = "#000";
    context.fillRect(0, 0, w, h);
    picture = context.getImageData(0, 0, w, h);
    tell("graphicsOn", [w, h]);
  },
  // Rows from `top` changed (columns left.. of them): copied in, and only that part drawn.
  showFrame(rows, top, left, columns) {
    picture.data.set(rows, top * width * 4);
    context.putImageData(picture, 0, 0, left, top, columns, rows.length / (width * 4));
    tell("frameShown");
  },
  seen: () => seen,
  whenSeen: () => new Promise((resolve) => seenWaiters.push(resolve)),
  graphicsOff: () => tell("graphicsOff"),
  takeKey: () => keys.shift() || null,
  keyLog: (code) => tell("keyLog", [code]),
  ended: (code) => tell("ended", [code]),
  // Captures go to the capture worker; the page hears only that one is on its way.
  savePicture(pixels, w, h) {
    capturePort.postMessage({ what: "png", pixels, width: w, height: h }, [pixels.buffer]);
    tell("capturing");
  },
  recording(on, w, h) {
    capturePort.postMessage({ what: on ? "record-start" : "record-end", width: w, height: h,
                              format: recordFormat });
    tell("recording", [on]);
  },
  recordFrame: (pixels) => capturePort.postMessage({ what: "record-frame", pixels }, [pixels.buffer]),
  lastScreen: (pixels, w, h) => tell("lastScreen", [pixels, w, h]),
};

self.onmessage = (event) => {
  const m = event.data;
  if (m.what === "start") {
    context = m.canvas.getContext("2d");
    capturePort = m.capture;
    seen = m.seen;
    self.Module = {
      globe: page,
      query: m.query,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => tell("diagnostic", ["The program failed: " + what]),
    };
    if (self.globeWasm) self.Module.wasmBinary = self.globeWasm;  // the one-file page's
    // exit() inside a resumed wait surfaces as an ExitStatus the page has already dealt with.
    self.addEventListener("unhandledrejection", (e) => {
      if (e.reason && e.reason.name === "ExitStatus") e.preventDefault();
    });
    self.addEventListener("error", (e) => {
      if (e.error && e.error.name === "ExitStatus") e.preventDefault();
    });
    if (self.globeProgram) self.globeProgram(); else importScripts("globe.js");
  } else if (m.what === "key") {
    if (keys.length < kMaxKeys) keys.push(m.key);
  } else if (m.what === "seen") {
    seen = m.seen;
    if (seen) for (const resolve of seenWaiters.splice(0)) resolve();
  } else if (m.what === "call") {
    if (m.format) recordFormat = m.format;
    if (self.Module && self.Module["_" + m.name]) self.Module["_" + m.name]();
  }
};
