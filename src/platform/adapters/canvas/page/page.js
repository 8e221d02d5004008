// The page around the WebAssembly demo: the screen box (the canvas while graphics is on, an
// 80x25 text screen for what the program writes there), the status line and its buttons, the
// keyboard (a phone's too), and saving pictures and recordings through the capture worker. The
// program runs in its own worker (program_worker.js), drawing on the canvas handed to it, and
// reaches the page by messages; where the browser cannot hand a canvas over, it runs here and
// reaches the page through Module.globe (hosts/browser/host.cpp, adapters/canvas/).
"use strict";

(function () {
  const screenBox = document.getElementById("screen");
  const canvas = document.getElementById("canvas");
  // The program's worker, where the browser can hand the canvas over; else the program runs on
  // this thread and draws here.
  const inWorker = typeof canvas.transferControlToOffscreen === "function";
  const context = inWorker ? null : canvas.getContext("2d");
  let program = null;
  const waitingForPixels = [];
  const textBox = document.getElementById("text");
  const statusLine = document.getElementById("status");
  const note = document.getElementById("note");
  const bar = document.getElementById("bar");
  const breakButton = document.getElementById("break");
  const saveButton = document.getElementById("save");
  const recordButton = document.getElementById("record");
  const recordAs = document.getElementById("record-as");  // GIF, or animated PNG at 60 a second
  const typing = document.getElementById("typing");
  const asked = new Set();  // the settings the program read
  // A touch screen: the on-screen Esc and Keys buttons are shown, and the status names them.
  const touch = (navigator.maxTouchPoints || 0) > 0 || matchMedia("(pointer: coarse)").matches;
  if (touch) document.body.classList.add("has-touch");
  // ?embed (a page's <iframe>): the screen alone, no bar until the end.
  const embed = new URLSearchParams(location.search).has("embed");
  if (embed) document.body.classList.add("embed");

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
  // GLOBE_VIDEO=headless in the query: the run draws into memory only, by design.
  const headless = [...new URLSearchParams(location.search)].some(
    ([name, value]) => name.toUpperCase() === "GLOBE_VIDEO" && value === "headless");
  let last = null;  // the screen as the run left it: {pixels, w, h}
  const keys = [];

  // The one-file page (globe.html) carries the capture worker's source, before this script.
  const inline = document.getElementById("capture-worker");
  // The capture worker, started when first needed, and what it sends back: downloads. The
  // one-file page has it inline; else it is capture_worker.js.
  let worker = null;
  function capture() {
    if (worker === null) {
      worker = new Worker(inline === null ? "capture_worker.js" :
        URL.createObjectURL(new Blob([inline.textContent], { type: "text/javascript" })));
      worker.onmessage = (event) => {
        const { what, bytes } = event.data;
        if (bytes === null) { note.textContent = "the " + what.toUpperCase() + " could not be written"; return; }
        const files = { png: ["globe.png", "image/png"], gif: ["globe.gif", "image/gif"],
                        apng: ["globe-animation.png", "image/apng"] };
        download(bytes, files[what][0], files[what][1]);
      };
      worker.onerror = (e) => {
        e.preventDefault();
        note.textContent = "the capture module could not be loaded";
      };
    }
    return worker;
  }
  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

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

  // The picture's size: 4:3 with square pixels, inside the room above the bar. A whole factor
  // of device pixels where it fills at least three quarters of the largest size that fits
  // (desktops); else that largest size, on whole device pixels (small windows, dense screens),
  // which a touch screen held upright always takes: there the picture fills the width.
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    // In full screen the browser's own style makes the box the whole screen: the picture is
    // centred inside it instead.
    const full = document.fullscreenElement === screenBox;
    // The bar's height as laid out, fractions included (offsetHeight rounds them away).
    const barH = embed || full ? 0 : bar.getBoundingClientRect().height;  // embedded, it lies over
    const roomW = full ? screenBox.clientWidth : document.documentElement.clientWidth;
    const roomH = full ? screenBox.clientHeight : window.innerHeight - barH;
    const largest = Math.max(0, Math.min(roomW / 640, roomH / 480));  // CSS px a pixel
    const factor = Math.floor(largest * dpr);
    let deviceW = 640 * factor;
    if (factor < 1 || factor / dpr < 0.75 * largest || (touch && roomH > roomW))
      deviceW = Math.floor((640 * largest * dpr) / 4) * 4;  // a multiple of 4: exactly 4:3
    // The box holds the whole picture: its size rounded up to the 1/64 pixel layout keeps.
    const w = Math.ceil((deviceW / dpr) * 64) / 64, h = Math.ceil(((deviceW * 3) / 4 / dpr) * 64) / 64;
    screenBox.style.width = w + "px";
    screenBox.style.height = h + "px";
    // Centred, on a whole device pixel, so that each picture pixel covers whole device pixels.
    screenBox.style.marginLeft = Math.floor((roomW * dpr - deviceW) / 2) / dpr + "px";
    const free = window.innerHeight - h - barH;
    document.querySelector("main").style.paddingTop = Math.max(0, Math.floor((free / 2) * dpr) / dpr) + "px";
    canvas.classList.toggle("smooth", deviceW < 640);
    // The box's place is rounded to 1/64 pixel too: the picture is moved onto the device pixel
    // nearest it; in full screen, to the centre of the screen on a whole device pixel.
    const r = screenBox.getBoundingClientRect();
    let dx = Math.round(r.left * dpr) / dpr - r.left, dy = Math.round(r.top * dpr) / dpr - r.top;
    if (full) {
      dx = Math.floor((roomW * dpr - deviceW) / 2) / dpr;
      dy = Math.floor((roomH * dpr - (deviceW * 3) / 4) / 2) / dpr;
    }
    document.getElementById("picture").style.transform =
      `translate(${dx}px, ${dy}px) scale(${deviceW / dpr / 640})`;
  }
  window.addEventListener("resize", fit);
  // The bar grows when a longer note wraps it onto another line: the picture makes room again.
  if (window.ResizeObserver) new ResizeObserver(fit).observe(bar);
  fit();

  function shown() {
    window.globeFrames = (window.globeFrames || 0) + 1;
    if (window.globeFrames === 1) window.globeFirstFrame = performance.now();
  }
  // The canvas as drawn ({w, h, data}), wherever the program draws it: for tests.
  window.globeCanvasPixels = () => {
    if (!inWorker) return Promise.resolve({ w: canvas.width, h: canvas.height,
      data: context.getImageData(0, 0, canvas.width, canvas.height).data });
    return new Promise((resolve) => {
      waitingForPixels.push(resolve);
      program.postMessage({ what: "pixels" });
    });
  };
  // A key for the program, and a call of one of its exported functions (the buttons).
  function queueKey(key) {
    if (program !== null) program.postMessage({ what: "key", key });
    else keys.push(key);
  }
  function call(name) {
    if (program !== null) program.postMessage({ what: "call", name });
    else if (window.Module && Module["_" + name]) Module["_" + name]();
  }

  function status(text, error) {
    statusLine.textContent = text;
    statusLine.className = error ? "error" : "";
    fit();  // a longer status may wrap the bar onto another line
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
      if (!inWorker) {  // in the worker, it has sized and cleared the canvas itself
        canvas.width = w;
        canvas.height = h;
        context.fillStyle = "#000";
        context.fillRect(0, 0, w, h);
        picture = context.getImageData(0, 0, w, h);
      }
      graphicsOn = graphicsStarted = true;
      canvas.style.visibility = "visible";
      status(runningText());
      keepAwake();
      saveButton.disabled = recordButton.disabled = false;
      noteUnknownSettings();
    },
    // Save picture and Record, served at a frame boundary (page_captures.cpp): palette indices.
    savePicture(pixels, w, h) {
      capture().postMessage({ what: "png", pixels, width: w, height: h }, [pixels.buffer]);
    },
    recording(on, w, h) {
      recordButton.textContent = on ? "Stop recording" : "Record";
      recordAs.disabled = on;
      capture().postMessage({ what: on ? "record-start" : "record-end", width: w, height: h,
                              format: recordAs.value });
    },
    recordFrame(pixels) {
      capture().postMessage({ what: "record-frame", pixels }, [pixels.buffer]);
    },
    lastScreen(pixels, w, h) {
      last = { pixels, w, h };
    },
    // Rows from `top` changed (columns left.. of them): copied in, and only that part drawn.
    showFrame(rows, top, left, columns) {
      picture.data.set(rows, top * width * 4);
      context.putImageData(picture, 0, 0, left, top, columns, rows.length / (width * 4));
      shown();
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
      letSleep();
      // The end is shown on the page: a full screen would be black with nothing more to come.
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
      document.body.classList.add("ended");
      for (const id of ["break", "record", "esc", "keys"]) document.getElementById(id).disabled = true;
      saveButton.disabled = last === null;
      noteUnknownSettings();
      const error = statusLine.className === "error";
      if (error) status(statusLine.textContent + " (status " + code + ")", true);
      else if (code === 255) status("Stopped by the break key (status 255)");
      else if (code === 0 && !graphicsStarted && headless) status("Ran without a screen (status 0)");
      else if (code === 0 && !graphicsStarted) status("Graphics could not start (status 0)");
      else status("Ended with status " + code);
    },
  };

  // Keys while the screen has focus: queued for the program, kept from the browser.
  const TAKEN = /^(F\d+|Tab|Backspace|Enter|Escape|Arrow\w+|Home|End|Page\w+|Insert|Delete|Pause|ScrollLock|Cancel)$/;
  function keyDown(e) {
    if (ended !== null) return;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
    queueKey({ key: e.key, code: e.code, modifiers });
    if (TAKEN.test(e.key) || e.ctrlKey || e.altKey || e.key.length === 1) e.preventDefault();
  }
  screenBox.addEventListener("keydown", keyDown);
  screenBox.addEventListener("mousedown", () => screenBox.focus());
  // Embedded there are no buttons: a tap on the screen opens a phone's keyboard.
  if (embed && touch) screenBox.addEventListener("click", () => typing.focus());

  // A phone's keyboard, opened by Keys: keys it reports are taken as on the screen; text it
  // only inserts (most soft keyboards) arrives as characters, Enter and Backspace.
  const type = (key) => { if (ended === null) queueKey({ key, code: "", modifiers: 0 }); };
  typing.addEventListener("keydown", (e) => {
    if (e.key !== "Unidentified" && !e.isComposing && e.key !== "Process") keyDown(e);
  });
  typing.addEventListener("input", (e) => {
    if (e.isComposing) return;
    if (e.inputType === "insertLineBreak" || e.inputType === "insertParagraph") type("Enter");
    else if (e.inputType === "deleteContentBackward") type("Backspace");
    else for (const ch of e.data || "") type(ch);
    typing.value = "";
  });
  typing.addEventListener("compositionend", (e) => {
    for (const ch of e.data || "") type(ch);
    typing.value = "";
  });
  document.getElementById("keys").addEventListener("click", () => typing.focus());
  document.getElementById("esc").addEventListener("click", () => type("Escape"));

  saveButton.addEventListener("click", () => {
    if (ended === null) call("globe_save_picture");
    else if (last !== null) page.savePicture(last.pixels.slice(), last.w, last.h);
  });
  recordButton.addEventListener("click", () => {
    if (ended === null) call("globe_record");
  });

  document.getElementById("again").addEventListener("click", () => location.reload());
  breakButton.addEventListener("click", () => {
    if (ended === null) call("globe_break");
    screenBox.focus();
  });
  // In fullscreen Esc belongs to the demo: the page locks it where the browser offers that,
  // and holding it leaves fullscreen, as browsers do with a locked Esc.
  const runningText = () => touch ? "Running — tap Esc to end it; Break stops it"
    : "Running — Esc ends it; Ctrl+Pause or Break stops it";
  document.getElementById("full").addEventListener("click", () => {
    if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().then(() => {
        if (navigator.keyboard && navigator.keyboard.lock)
          return navigator.keyboard.lock(["Escape"]).then(() => {
            if (ended === null) status(runningText() + " — hold Esc to leave fullscreen");
          });
      }).catch(() => {});
    }
    screenBox.focus();
  });
  document.addEventListener("fullscreenchange", () => {
    fit();
    if (document.fullscreenElement) return;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (ended === null && graphicsOn) status(runningText());
  });

  // The screen is kept awake while the demo runs and the tab is shown; the browser lets go of
  // the lock when the tab is hidden, and it is taken again when the tab comes back.
  let wakeLock = null;
  function keepAwake() {
    if (!navigator.wakeLock || wakeLock !== null || ended !== null || document.hidden) return;
    wakeLock = navigator.wakeLock.request("screen").then((lock) => {
      lock.addEventListener("release", () => { wakeLock = null; });
      if (ended !== null) lock.release();
      return lock;
    }, () => { wakeLock = null; return null; });
  }
  function letSleep() {
    if (wakeLock !== null) wakeLock.then((lock) => lock && lock.release());
  }
  document.addEventListener("visibilitychange", () => { if (!document.hidden && graphicsStarted) keepAwake(); });

  // exit() inside a resumed wait surfaces as an ExitStatus the page has already dealt with.
  const quiet = (e) => {
    const r = e.reason || e.error;
    if (r && r.name === "ExitStatus") e.preventDefault();
  };
  window.addEventListener("unhandledrejection", quiet);
  window.addEventListener("error", quiet);

  // Without a screen nothing else would ever change the status line while the run goes on.
  if (headless) status("Running without a screen: frames are drawn into memory only");

  // The program: in its worker, the canvas handed to it; the one-file page carries the
  // worker's source (with the program inside) in the page.
  const inlineProgram = document.getElementById("program-worker");
  // index.html opened from disk: the browser fetches nothing for a file:// page, so the
  // program cannot load; the one-file page beside it can run.
  if (location.protocol === "file:" && inlineProgram === null) {
    status("Opened from disk, this page cannot load the program: open globe.html beside it " +
           "(one file that runs from disk), or serve this folder", true);
    // Where the line is too long for the bar: wrapped, and the file to open one click away.
    statusLine.classList.add("long");
    const link = document.createElement("a");
    link.href = "globe.html";
    link.textContent = "Open globe.html";
    statusLine.append(" — ", link);
  } else if (inWorker) {
    program = new Worker(inlineProgram === null ? "program_worker.js" :
      URL.createObjectURL(new Blob([inlineProgram.textContent], { type: "text/javascript" })));
    program.onmessage = (event) => {
      const { what, args } = event.data;
      if (what === "frameShown") shown();
      else if (what === "pixels") waitingForPixels.shift()(args[0]);
      else page[what](...args);
    };
    program.onerror = (e) => {
      e.preventDefault();
      status("The program could not be started", true);
    };
    const offscreen = canvas.transferControlToOffscreen();
    program.postMessage({ what: "start", canvas: offscreen, query: location.search }, [offscreen]);
  } else if (inlineProgram === null) {
    window.Module = {
      globe: page,
      canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => status("The program failed: " + what, true),
    };
    const script = document.createElement("script");
    script.src = "globe.js";
    document.body.appendChild(script);
  } else {
    status("This browser cannot run the one-file page: serve the folder and open index.html", true);
  }

  // Served, the page is an app that installs and runs offline: its service worker (sw.js,
  // written by the build) caches the folder.
  if ("serviceWorker" in navigator && location.protocol !== "file:" && inline === null)
    navigator.serviceWorker.register("sw.js").catch(() => {});
  screenBox.focus();
})();
