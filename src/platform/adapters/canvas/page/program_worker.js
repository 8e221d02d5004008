// The program's worker: runs the WebAssembly demo (globe.js) off the page's main thread and
// draws its frames on the canvas the page handed over (an OffscreenCanvas); everything else
// the program tells the page (text, statuses, captures) goes to page.js as messages, and the
// page's keys and buttons come back the same way. Started by page.js where the browser offers
// OffscreenCanvas; the one-file page carries it inline.
"use strict";

let context = null, picture = null, width = 640;
const keys = [];
const tell = (what, args = [], transfer = []) => self.postMessage({ what, args }, transfer);

// What the program calls (Module.globe, as adapters/canvas and hosts/browser name it).
const page = {
  settingAsked: (name) => tell("settingAsked", [name]),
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
  graphicsOff: () => tell("graphicsOff"),
  takeKey: () => keys.shift() || null,
  keyLog: (code) => tell("keyLog", [code]),
  ended: (code) => tell("ended", [code]),
  savePicture: (pixels, w, h) => tell("savePicture", [pixels, w, h], [pixels.buffer]),
  recording: (on, w, h) => tell("recording", [on, w, h]),
  recordFrame: (pixels) => tell("recordFrame", [pixels], [pixels.buffer]),
  lastScreen: (pixels, w, h) => tell("lastScreen", [pixels, w, h]),
};

self.onmessage = (event) => {
  const m = event.data;
  if (m.what === "start") {
    context = m.canvas.getContext("2d");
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
    keys.push(m.key);
  } else if (m.what === "call") {
    if (self.Module && self.Module["_" + m.name]) self.Module["_" + m.name]();
  } else if (m.what === "pixels") {
    // The canvas as drawn, for the page's tests and its picture of itself.
    const c = context.canvas;
    const data = context.getImageData(0, 0, c.width, c.height).data;
    tell("pixels", [{ w: c.width, h: c.height, data }], [data.buffer]);
  }
};
