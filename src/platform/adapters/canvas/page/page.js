// The page around the WebAssembly demo: the screen box (the canvas while graphics is on, an
// 80x25 text screen for what the program writes there), the status line and its buttons, and
// the keyboard. The program reaches it through Module.globe (hosts/browser/host.cpp, adapters/canvas/canvas.cpp).
"use strict";

(function () {
  const screenBox = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  const context = canvas.getContext("2d");
  const textBox = document.getElementById("text");
  const statusLine = document.getElementById("status");
  const note = document.getElementById("note");
  const breakButton = document.getElementById("break");
  const asked = new Set();  // the settings the program read

  // A query name that looks like a setting (GLOBE_..., any case) but that the program never
  // read: a misspelling, named in grey; the run goes on.
  function noteUnknownSettings() {
    const unknown = [];
    for (const name of new URLSearchParams(location.search).keys())
      if (/^globe_/i.test(name) && !asked.has(name) && !unknown.includes(name)) unknown.push(name);
    note.textContent = unknown.length === 0 ? "" :
      unknown.join(", ") + (unknown.length === 1 ? " is not a setting" : " are not settings");
  }
  const COLS = 80, ROWS = 25;

  let width = 640, height = 480;  // the picture's square pixels
  let picture = null;             // its ImageData, kept between frames
  let graphicsOn = false, graphicsStarted = false, ended = null;
  const keys = [];

  // The text screen: 25 rows of 80 cells, a cursor, line feeds scroll.
  const rows = [];
  let row = 0, col = 0;
  const blank = () => " ".repeat(COLS);
  for (let r = 0; r < ROWS; r++) rows.push(blank());
  function put(ch) {
    if (ch === "\r") { col = 0; return; }
    if (ch === "\n") {
      if (++row === ROWS) { rows.shift(); rows.push(blank()); row = ROWS - 1; }
      return;
    }
    if (col === COLS) { col = 0; put("\n"); }
    rows[row] = rows[row].slice(0, col) + ch + rows[row].slice(col + 1);
    col++;
  }
  function showText() {
    textBox.textContent = rows.join("\n").replace(/\s+$/, "");
  }

  // The largest whole factor of 640x480 device pixels that fits, in CSS pixels.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const availW = window.innerWidth * dpr, availH = (window.innerHeight - 48) * dpr;
    const f = Math.max(1, Math.floor(Math.min(availW / 640, availH / 480)));
    const w = (640 * f) / dpr, h = (480 * f) / dpr;
    screenBox.style.width = w + "px";
    screenBox.style.height = h + "px";
    textBox.style.fontSize = h / ROWS + "px";
    textBox.style.letterSpacing = w / COLS - (h / ROWS) * 0.602 + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  function status(text, error) {
    statusLine.textContent = text;
    statusLine.className = error ? "error" : "";
  }

  window.globeKeyLog = [];
  window.globeStatus = () => ended;
  window.globeText = () => rows.map((r) => r.trimEnd()).join("\n");

  const page = {
    settingAsked(name) {
      asked.add(name);
    },
    textScreen(text) {
      for (const ch of text) put(ch);
      showText();
    },
    diagnostic(line) {
      console.error(line);
      status(line, true);
    },
    graphicsOn(w, h) {
      width = w;
      height = h;
      canvas.width = w;
      canvas.height = h;
      context.fillStyle = "#000";
      context.fillRect(0, 0, w, h);
      picture = context.getImageData(0, 0, w, h);
      graphicsOn = graphicsStarted = true;
      canvas.style.visibility = "visible";
      status("Running — Esc ends it; Ctrl+Pause or Break stops it");
      noteUnknownSettings();
    },
    // Rows from `top` changed (columns left.. of them): copied in, and only that part drawn.
    showFrame(rows, top, left, columns) {
      picture.data.set(rows, top * width * 4);
      context.putImageData(picture, 0, 0, left, top, columns, rows.length / (width * 4));
      window.globeFrames = (window.globeFrames || 0) + 1;
      if (window.globeFrames === 1) window.globeFirstFrame = performance.now();
    },
    graphicsOff() {
      graphicsOn = false;
      canvas.style.visibility = "hidden";
    },
    takeKey() {
      return keys.shift() || null;
    },
    keyLog(code) {
      window.globeKeyLog.push(code);
    },
    ended(code) {
      ended = code;
      breakButton.disabled = true;
      noteUnknownSettings();
      const error = statusLine.className === "error";
      if (error) status(statusLine.textContent + " (status " + code + ")", true);
      else if (code === 255) status("Stopped by the break key (status 255)");
      else if (code === 0 && !graphicsStarted) status("Graphics could not start (status 0)");
      else status("Ended with status " + code);
    },
  };

  // Keys while the screen has focus: queued for the program, kept from the browser.
  const TAKEN = /^(F\d+|Tab|Backspace|Enter|Escape|Arrow\w+|Home|End|Page\w+|Insert|Delete|Pause|ScrollLock|Cancel)$/;
  screenBox.addEventListener("keydown", (e) => {
    if (ended !== null) return;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
    keys.push({ key: e.key, code: e.code, modifiers });
    if (TAKEN.test(e.key) || e.ctrlKey || e.altKey || e.key.length === 1) e.preventDefault();
  });
  screenBox.addEventListener("mousedown", () => screenBox.focus());

  document.getElementById("again").addEventListener("click", () => location.reload());
  breakButton.addEventListener("click", () => {
    if (ended === null && window.Module && Module._globe_break) Module._globe_break();
    screenBox.focus();
  });
  document.getElementById("full").addEventListener("click", () => {
    if (screenBox.requestFullscreen) screenBox.requestFullscreen();
    screenBox.focus();
  });

  // exit() inside a resumed wait surfaces as an ExitStatus the page has already dealt with.
  const quiet = (e) => {
    const r = e.reason || e.error;
    if (r && r.name === "ExitStatus") e.preventDefault();
  };
  window.addEventListener("unhandledrejection", quiet);
  window.addEventListener("error", quiet);

  window.Module = {
    globe: page,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => status("The program failed: " + what, true),
  };
  screenBox.focus();
})();
