// The page's capture worker: loads the capture module (capture.js, from src/apps/web_capture.cpp)
// and encodes the screens it is sent — one as a PNG, a recording's frames as a GIF or an
// animated PNG — off the page's main thread, answering the page with the file's bytes. The
// program's worker sends to it directly through a port the page hands over (the frames never
// pass the page's thread); the page itself sends a picture of the screen left after the run.
"use strict";

let ready;
self.Module = {
  printErr: (text) => console.error(text),
};
ready = new Promise((resolve) => { self.Module.onRuntimeInitialized = resolve; });
importScripts("capture.js");

// The pixels in the module's memory for one call.
function call(pixels, fn) {
  const at = Module._malloc(pixels.length);
  Module.HEAPU8.set(pixels, at);
  try { return fn(at); } finally { Module._free(at); }
}

function file(name) {
  const bytes = Module.FS.readFile(name);
  Module.FS.unlink(name);
  return bytes;
}

const kLateMs = 50;

// Messages are handled in order, each once the module is there.
let queue = Promise.resolve();
function handle(m) {
  queue = queue.then(() => ready).then(() => {
    if (m.what === "png") {
      const ok = call(m.pixels, (at) => Module._capture_png(at, m.width, m.height));
      const bytes = ok ? file("/capture.png") : null;
      self.postMessage({ what: "png", bytes }, bytes ? [bytes.buffer] : []);
    } else if (m.what === "record-start") {
      self.format = m.format;
      self.recording = Module._capture_record_start(m.width, m.height, m.format === "apng" ? 1 : 0) === 1;
    } else if (m.what === "record-frame") {
      // A frame that waited more than three frames' time is late: written as packed (under 1 ms)
      // rather than compressed for size (about 28 ms), so the queue never grows and Stop is quick.
      const late = performance.timeOrigin + performance.now() - m.at > kLateMs ? 1 : 0;
      if (self.recording) self.recording = call(m.pixels, (at) => Module._capture_record_frame(at, late)) === 1;
    } else if (m.what === "record-end") {
      const ok = Module._capture_record_finish() === 1;
      const bytes = ok ? file(self.format === "apng" ? "/recording.png" : "/recording.gif") : null;
      self.postMessage({ what: self.format, bytes }, bytes ? [bytes.buffer] : []);
    }
  });
}
self.onmessage = (event) => {
  const m = event.data;
  if (m.what === "port") m.port.onmessage = (e) => handle(e.data);
  else handle(m);
};
