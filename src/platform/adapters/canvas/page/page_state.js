// The page around the WebAssembly demo, as its scripts share it: its elements, what kind of
// page it is (touch, inside another page), the status line and the state of the run. The
// scripts after it add a concern each (the text screen, the fit, captures, the keyboard, full
// screen, the page around this one); program.js, last, starts the program and is what it calls.
// The build joins them, in that order, into the page.js that index.html loads.
"use strict";

const GlobePage = {
  screenBox: document.getElementById("screen"),
  canvas: document.getElementById("canvas"),
  statusLine: document.getElementById("status"),
  note: document.getElementById("note"),
  bar: document.getElementById("bar"),
  query: new URLSearchParams(location.search),
  // A touch screen: the on-screen Esc and Keys buttons are shown, and the status names them.
  touch: (navigator.maxTouchPoints || 0) > 0 || matchMedia("(pointer: coarse)").matches,
  // ?embed (a page's <iframe>): the screen alone, no bar until the end.
  embed: [...new URLSearchParams(location.search).keys()].some((name) => name.toLowerCase() === "embed"),
  // ?pause: the first frame is shown held, until a key, a click on the screen or a resume.
  startHeld: [...new URLSearchParams(location.search).keys()].some((name) => name.toLowerCase() === "pause"),
  // The run: its exit status once ended, whether graphics is on (and ever was), the screen it
  // left ({pixels, w, h}), the frames shown and when the first was, whether it is held.
  run: { ended: null, graphicsOn: false, graphicsStarted: false, last: null, frames: 0,
         firstFrameAt: null, held: false },

  status(text, error) {
    GlobePage.statusLine.textContent = text;
    GlobePage.statusLine.className = error ? "error" : "";
    GlobePage.fit();  // a longer status may wrap the bar onto another line
  },
  runningText: () => GlobePage.touch ? "Running — tap Esc to end it; Break stops it"
    : "Running — Esc ends it; Ctrl+Pause or Break stops it",
};
if (GlobePage.touch) document.body.classList.add("has-touch");
if (GlobePage.embed) document.body.classList.add("embed");
