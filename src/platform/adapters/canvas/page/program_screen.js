// What the program calls (Module.globe, as adapters/canvas and hosts/browser name it), written
// once for both places it runs: its worker (program_worker.js, drawing on the canvas the page
// handed over) and the page's own thread where a canvas cannot be handed over (program.js).
// Drawing, keys and the wait to be seen are done here; every other call goes to `tell`.
"use strict";

// `context`: the 2D context drawn on; `tell(what, args, transfer)`: how the page hears the rest;
// `own`: calls that the place implements itself (the captures). Returns the interface, the key
// queue's way in and the screen's being seen.
function GlobeProgramScreen(context, tell, own) {
  let width = 640;     // the picture's square pixels a row
  let picture = null;  // its ImageData, kept between frames
  // Keys the program has not read yet: a few hundred at most, as a keyboard's buffer would drop
  // the rest.
  const keys = [];
  const kMaxKeys = 256;
  let seen = true;
  const seenWaiters = [];  // the program's wait for the screen to be seen
  const calls = {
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
    takeKey: () => keys.shift() || null,
  };
  for (const what of ["unknownSettings", "textScreen", "diagnostic", "graphicsOff", "keyLog",
                      "ended", "lastScreen", "holding"])
    calls[what] = (...args) => tell(what, args);
  return {
    calls: Object.assign(calls, own),
    queueKey(key) {
      if (keys.length < kMaxKeys) keys.push(key);
    },
    setSeen(now) {
      seen = now;
      if (seen) for (const resolve of seenWaiters.splice(0)) resolve();
    },
  };
}
