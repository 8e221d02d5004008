// The program's worker: runs the WebAssembly demo (globe.js) off the page's main thread and
// draws its frames on the canvas the page handed over (an OffscreenCanvas), through the
// program's interface (program_screen.js, joined in front of this file by the build). What the
// program saves and records goes straight to the capture worker through the port the page
// handed over with the canvas; everything else it tells the page (text, statuses) goes to
// page.js as messages, and the page's keys, buttons and whether anyone sees the screen come
// back that way.
"use strict";

let screen = null;
let capturePort = null;  // to the capture worker
const tell = (what, args = [], transfer = []) => self.postMessage({ what, args }, transfer);

// Captures go to the capture worker; the page hears only that one is on its way.
const captures = {
  savePicture(pixels, w, h) {
    capturePort.postMessage({ what: "png", pixels, width: w, height: h }, [pixels.buffer]);
    tell("capturing");
  },
  recording(on, w, h, format) {
    capturePort.postMessage({ what: on ? "record-start" : "record-end", width: w, height: h,
                              format });
    tell("recording", [on]);
  },
  recordFrame: (pixels) => capturePort.postMessage(
    { what: "record-frame", pixels, at: performance.timeOrigin + performance.now() }, [pixels.buffer]),
};

self.onmessage = (event) => {
  const m = event.data;
  if (m.what === "start") {
    capturePort = m.capture;
    screen = GlobeProgramScreen(m.canvas.getContext("2d"), tell, captures);
    screen.setSeen(m.seen);
    self.Module = {
      globe: screen.calls,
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
    if (screen !== null) screen.queueKey(m.key);
  } else if (m.what === "seen") {
    if (screen !== null) screen.setSeen(m.seen);
  } else if (m.what === "call") {
    if (self.Module && self.Module["_" + m.name]) self.Module["_" + m.name](m.arg);
  }
};
