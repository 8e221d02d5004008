// The page around the WebAssembly demo: the screen box (the canvas while graphics is on, an
// 80x25 text screen for what the program writes there), the status line and its buttons, the
// keyboard (a phone's too), saving pictures and recordings through the capture worker, a pause
// while nobody sees the screen, and the messages a page that embeds this one may send. The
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
  const keys = [];  // for the program when it runs on this thread: a few hundred at most
  const kMaxKeys = 256;
  let recordFormat = "gif";  // what the next recording makes
  let recording = false;
  // Who gets the next picture and the recording under way: a download, or the embedding page's
  // answer (each a function of the file's bytes, null if it could not be written).
  const pictureFor = [];
  let recordingFor = null;

  // The one-file page (globe.html) carries the capture worker's source, before this script.
  const inline = document.getElementById("capture-worker");
  // The capture worker, started when first needed, and what it sends back: downloads. The
  // one-file page has it inline; else it is capture_worker.js.
  let worker = null;
  // The program's worker sends its captures to the capture worker straight through this
  // channel (one end handed to each), so no frame passes this thread.
  const captureChannel = typeof MessageChannel === "function" ? new MessageChannel() : null;
  const FILES = { png: ["globe.png", "image/png"], gif: ["globe.gif", "image/gif"],
                  apng: ["globe-animation.png", "image/apng"] };
  const downloadAs = (what) => (bytes) => {
    if (bytes === null) note.textContent = "the " + what.toUpperCase() + " could not be written";
    else download(bytes, FILES[what][0], FILES[what][1]);
  };
  function capture() {
    if (worker === null) {
      worker = new Worker(inline === null ? "capture_worker.js" :
        URL.createObjectURL(new Blob([inline.textContent], { type: "text/javascript" })));
      if (captureChannel !== null)
        worker.postMessage({ what: "port", port: captureChannel.port2 }, [captureChannel.port2]);
      worker.onmessage = (event) => {
        const { what, bytes } = event.data;
        const to = what === "png" ? pictureFor.splice(0) : [recordingFor || downloadAs(what)];
        if (what !== "png") recordingFor = null;
        if (to.length === 0) to.push(downloadAs(what));
        for (const give of to) give(bytes);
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
    else if (keys.length < kMaxKeys) keys.push(key);
  }
  function call(name) {
    if (program !== null) program.postMessage({ what: "call", name, format: recordFormat });
    else if (window.Module && Module["_" + name]) Module["_" + name]();
  }
  // Save picture: now, at the next frame boundary, or after the run the screen it left.
  function savePicture(give) {
    if (ended === null) {
      pictureFor.push(give);
      call("globe_save_picture");
    } else if (last !== null) {
      pictureFor.push(give);
      page.savePicture(last.pixels.slice(), last.w, last.h);
    } else {
      give(null);
    }
  }

  // Whether anyone sees the screen: not while the tab is hidden or the screen is scrolled out
  // of sight (a frame far down the page that holds this one). Meanwhile the program waits at its
  // next frame and costs nothing; it goes on from there when the screen is seen again.
  // In a frame it is out of sight until the observer first says otherwise: a browser does not
  // lay out a frame far below the fold of its holder, and would say nothing until it is seen.
  let onScreen = window.parent === window || !window.IntersectionObserver;
  const seenWaiters = [];  // the program's wait, when it runs on this thread
  const seen = () => !document.hidden && onScreen;
  function seenChanged() {
    if (program !== null) program.postMessage({ what: "seen", seen: seen() });
    else if (seen()) for (const resolve of seenWaiters.splice(0)) resolve();
  }
  document.addEventListener("visibilitychange", seenChanged);
  if (window.IntersectionObserver)
    new IntersectionObserver((entries) => {
      onScreen = entries[entries.length - 1].isIntersecting;
      seenChanged();
    }).observe(screenBox);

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
      tellEmbedder({ globe: "ready" });
    },
    // Save picture and Record, served at a frame boundary (page_captures.cpp): palette indices.
    // From the program's worker these go to the capture worker directly; the page hears only
    // that a capture is on its way (capturing, recording).
    savePicture(pixels, w, h) {
      capture().postMessage({ what: "png", pixels, width: w, height: h }, [pixels.buffer]);
    },
    capturing() {
      capture();
    },
    recording(on, w, h) {
      recording = on;
      recordButton.textContent = on ? "Stop recording" : "Record";
      recordAs.disabled = on;
      if (program !== null) capture();
      else capture().postMessage({ what: on ? "record-start" : "record-end", width: w, height: h,
                                   format: recordFormat });
    },
    recordFrame(pixels) {
      capture().postMessage({ what: "record-frame", pixels }, [pixels.buffer]);
    },
    seen,
    whenSeen: () => new Promise((resolve) => seenWaiters.push(resolve)),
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
      tellEmbedder({ globe: "ended", status: code });
    },
  };

  // The one key rule (dom_keys.cpp), built for this thread as keys.js: whether a key is the
  // demo's, kept from the browser. The program maps the same keys by the same table. Until the
  // module has loaded, no key is kept.
  let keyTaken = () => false;
  if (typeof globeKeys === "function")
    globeKeys().then((m) => {
      const taken = m.cwrap("globe_key_taken", "number", ["string", "string", "number"]);
      keyTaken = (key) => taken(key.key, key.code, key.modifiers) === 1;
    }, () => {});
  // A key event's names, short as a keyboard's are: longer ones (made up by a script) are no
  // key at all.
  const keyOf = (key, code, modifiers) =>
    typeof key === "string" && key.length <= 16 && typeof code === "string" && code.length <= 32
      ? { key, code, modifiers } : null;

  // Keys while the screen has focus: queued for the program, kept from the browser if the
  // program takes them.
  function keyDown(e) {
    if (ended !== null) return;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
    const key = keyOf(e.key, e.code, modifiers);
    if (key === null) return;
    queueKey(key);
    if (keyTaken(key)) e.preventDefault();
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

  saveButton.addEventListener("click", () => savePicture(downloadAs("png")));
  recordButton.addEventListener("click", () => {
    if (ended !== null) return;
    if (!recording) {
      recordFormat = recordAs.value;
      recordingFor = downloadAs(recordFormat);
    }
    call("globe_record");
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
  function start() {
    if (inWorker) {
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
      const transfer = captureChannel === null ? [offscreen] : [offscreen, captureChannel.port1];
      program.postMessage({ what: "start", canvas: offscreen, query: location.search, seen: seen(),
                            capture: captureChannel && captureChannel.port1 }, transfer);
    } else {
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
    }
  }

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
  } else if (!inWorker && inlineProgram !== null) {
    status("This browser cannot run the one-file page: serve the folder and open index.html", true);
  } else if (embed && matchMedia("(prefers-reduced-motion: reduce)").matches) {
    // Inside another page, for a reader who asked for less motion: nothing moves until they
    // start it (the page's own address starts at once, as it was opened to be seen).
    const startButton = document.getElementById("start");
    document.body.classList.add("waiting");
    status("The demo moves: start it when you want to see it");
    startButton.addEventListener("click", () => {
      document.body.classList.remove("waiting");
      status("Starting…");
      start();
      screenBox.focus();
    }, { once: true });
  } else {
    start();
  }

  // ---- Inside another page: the messages it may send and those it is sent ----
  // Commands come from the page that holds this one alone, and only from the origins named in
  // this page's address (origin=..., any number) where it names them. Answers go to the origin
  // that asked; the events (ready, ended) to the named origins, else to the holder's own.
  const embedded = window.parent !== window;
  const named = new URLSearchParams(location.search).getAll("origin");
  const isOrigin = (o) => { try { return new URL(o).origin === o && o !== "null"; } catch { return false; } };
  const origins = named.filter(isOrigin);
  if (origins.length !== named.length) note.textContent = "origin= names no origin: no page may drive this one";
  const ancestor = location.ancestorOrigins && location.ancestorOrigins.length > 0 ? location.ancestorOrigins[0] : "*";
  const eventsTo = named.length > 0 ? origins : [isOrigin(ancestor) ? ancestor : "*"];
  function tellEmbedder(message) {
    if (embedded) for (const to of eventsTo) window.parent.postMessage(message, to);
  }
  const kMaxKeysAMessage = 64;
  // A key of a "keys" command: a key's name as KeyboardEvent.key gives it ("a", "Escape",
  // "F1"), or {key, code, shift, ctrl, alt}.
  function commandKey(k) {
    if (typeof k === "string") return keyOf(k, "", 0);
    if (k === null || typeof k !== "object") return null;
    return keyOf(k.key, k.code === undefined ? "" : k.code,
                 (k.shift ? 1 : 0) | (k.ctrl ? 2 : 0) | (k.alt ? 4 : 0));
  }
  function command(m, answer) {
    const refuse = (message) => answer({ globe: "error", command: m.globe, message });
    if (m.globe === "frames") return answer({ globe: "frames", frames: window.globeFrames || 0 });
    if (ended !== null && m.globe !== "save-picture") return refuse("the run has ended");
    if (program === null && !window.Module) return refuse("the run has not started");
    if (m.globe === "keys") {
      const list = Array.isArray(m.keys) && m.keys.length <= kMaxKeysAMessage ? m.keys.map(commandKey) : null;
      if (list === null || list.includes(null))
        return refuse("keys is a list of at most " + kMaxKeysAMessage + " key names or {key, code, shift, ctrl, alt}");
      for (const key of list) queueKey(key);
    } else if (m.globe === "break") {
      call("globe_break");
    } else if (m.globe === "save-picture") {
      savePicture((bytes) => answer(bytes === null ? { globe: "error", command: m.globe, message: "no picture" }
                                                   : { globe: "picture", type: "image/png", bytes }));
    } else if (m.globe === "record") {
      if (m.format !== undefined && m.format !== "gif" && m.format !== "apng") return refuse("format is gif or apng");
      if (recording || recordingFor !== null) return refuse("a recording is under way");
      recordFormat = m.format || "gif";
      recordingFor = (bytes) => answer(bytes === null
        ? { globe: "error", command: m.globe, message: "the recording could not be written" }
        : { globe: "recording", type: FILES[recordFormat][1], bytes });
      call("globe_record");
    } else if (m.globe === "stop-recording") {
      if (!recording) return refuse("no recording is under way");
      call("globe_record");
    } else {
      refuse("not a command");
    }
  }
  window.addEventListener("message", (event) => {
    if (!embedded || event.source !== window.parent) return;
    if (named.length > 0 && !origins.includes(event.origin)) return;
    const m = event.data;
    if (m === null || typeof m !== "object" || typeof m.globe !== "string") return;
    const to = isOrigin(event.origin) ? event.origin : "*";
    command(m, (message) => event.source.postMessage(message, to));
  });

  // Served, the page is an app that installs and runs offline: its service worker (sw.js,
  // written by the build) caches the folder.
  if ("serviceWorker" in navigator && location.protocol !== "file:" && inline === null)
    navigator.serviceWorker.register("sw.js").catch(() => {});
  // The keys go to the screen from the start; inside another page, not until it is clicked: a
  // frame that took the focus would take its holder's keys, and scroll the holder to itself.
  if (!embedded) screenBox.focus();
})();
