// The program: started in its own worker (program_worker.js), drawing on the canvas handed to
// it and reaching the page by messages, or, where the browser cannot hand a canvas over, on
// this thread; either way through the one interface of program_screen.js. Here are what the
// page does with what the program tells it, the keys and calls that go to it, and its start.
"use strict";

GlobePage.program = (() => {
  const { screenBox, canvas, statusLine, note, run, query, embed } = GlobePage;
  const inWorker = typeof canvas.transferControlToOffscreen === "function";
  let worker = null;  // the program's, once started
  let screen = null;  // the program's interface, when it runs on this thread
  let started = false;
  const keyLog = [];  // GLOBE_KEYLOG's, whatever file it names
  let unknownSettings = "";  // the program's lines on query names that are no setting
  // GLOBE_VIDEO=headless in the query: the run draws into memory only, by design.
  const headless = query.get("GLOBE_VIDEO") === "headless";

  // A query name that looks like a setting (GLOBE_..., any case) but is none: a misspelling,
  // named in grey with the nearest, as the program said; the run goes on.
  function noteUnknownSettings() {
    if (unknownSettings !== "") note.textContent = unknownSettings;
  }
  // Once the first frame is up (or the run is over), what it did not need: the key rule, and,
  // served, the service worker (sw.js, written by the build) that caches the folder so the page
  // installs and runs offline; so that their fetches never compete with the first load. A
  // sandboxed frame (the origin "null") has no service worker, and may not even ask.
  let restAsked = false;
  function loadTheRest() {
    if (restAsked) return;
    restAsked = true;
    GlobePage.keyboard.loadRule();
    if (window.origin !== "null" && "serviceWorker" in navigator && location.protocol !== "file:" &&
        document.getElementById("capture-worker") === null)
      navigator.serviceWorker.register("sw.js").catch(() => {});
  }
  function shown() {
    if (++run.frames !== 1) return;
    run.firstFrameAt = performance.now();
    loadTheRest();
  }

  // What the program tells the page (from its worker as messages, or on this thread).
  const page = {
    unknownSettings(text) {
      unknownSettings = text;
      noteUnknownSettings();
    },
    textScreen(text) {
      GlobePage.textScreen.write(text);
    },
    diagnostic(line) {
      console.error(line);
      GlobePage.status(line, true);
    },
    graphicsOn() {
      // Asked before the first frame ends: that frame is the one shown held.
      if (GlobePage.startHeld && !run.graphicsStarted) program.call("globe_pause");
      run.graphicsOn = run.graphicsStarted = true;
      canvas.style.visibility = "visible";
      GlobePage.status(GlobePage.runningText());
      GlobePage.fullScreen.keepAwake();
      GlobePage.captures.ready();
      noteUnknownSettings();
      GlobePage.embedding.tell({ globe: "ready" });
    },
    frameShown: shown,
    // The Pause key, the Pause button or the holder's "pause": held until a key (not read) or
    // Resume.
    holding(on) {
      run.held = on;
      document.getElementById("pause").textContent = on ? "Resume" : "Pause";
      GlobePage.status(on ? "Held — press a key or Resume to go on" : GlobePage.runningText());
      GlobePage.embedding.tell({ globe: on ? "paused" : "resumed" });
    },
    graphicsOff() {
      run.graphicsOn = false;
      canvas.style.visibility = "hidden";
    },
    keyLog(code) {
      keyLog.push(code);
    },
    ended(code) {
      run.ended = code;
      GlobePage.fullScreen.ended();
      document.body.classList.add("ended");
      for (const id of ["break", "pause", "record", "esc", "keys"]) document.getElementById(id).disabled = true;
      GlobePage.captures.runEnded();
      document.getElementById("save").disabled = run.last === null;
      noteUnknownSettings();
      const { status } = GlobePage;
      if (statusLine.className === "error") status(statusLine.textContent + " (status " + code + ")", true);
      else if (code === 255) status("Stopped by the break key (status 255)");
      else if (code === 0 && !run.graphicsStarted && headless) status("Ran without a screen (status 0)");
      else if (code === 0 && !run.graphicsStarted) status("Graphics could not start (status 0)");
      else status("Ended with status " + code);
      // Inside another page there is no Run again button: a click on the screen is it.
      if (embed) statusLine.append(" · click to run again");
      GlobePage.embedding.tell({ globe: "ended", status: code });
      loadTheRest();
    },
    ...GlobePage.captures.calls,
  };

  const program = {
    inWorker,
    keyLog,
    get started() { return started; },
    // A key for the program, and a call of one of its exported functions (the buttons), with
    // its one number where it takes one (a recording's format).
    queueKey(key) {
      if (worker !== null) worker.postMessage({ what: "key", key });
      else if (screen !== null) screen.queueKey(key);
    },
    call(name, arg = 0) {
      if (worker !== null) worker.postMessage({ what: "call", name, arg });
      else if (window.Module && Module["_" + name]) Module["_" + name](arg);
    },
    seenChanged(seen) {
      if (worker !== null) worker.postMessage({ what: "seen", seen });
      else if (screen !== null) screen.setSeen(seen);
    },
  };

  // The run cannot start: the status line says why in one line, and the holder hears it.
  function failed(message) {
    GlobePage.status(message, true);
    GlobePage.embedding.tell({ globe: "error", message });
  }

  // Whether WebAssembly may be compiled here: a content security policy without
  // 'wasm-unsafe-eval' refuses even the smallest module.
  function wasmAllowed() {
    try {
      return window.WebAssembly !== undefined &&
             new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])) !== null;
    } catch {
      return false;
    }
  }

  // The one-file page carries the worker's source (with the program inside) in the page.
  const inline = document.getElementById("program-worker");
  function start() {
    started = true;
    if (inWorker) {
      try {
        worker = new Worker(inline === null ? "program_worker.js" :
          URL.createObjectURL(new Blob([inline.textContent], { type: "text/javascript" })));
      } catch (e) {
        // In a sandbox (the origin "null") no worker starts from the page's folder; the
        // one-file page beside it carries its workers and programs inside and runs there.
        if (inline === null && window.origin === "null") {
          location.replace("globe.html" + location.search + location.hash);
          return;
        }
        failed("The program could not be started: " + e.message);
        return;
      }
      worker.onmessage = (event) => {
        const { what, args } = event.data;
        page[what](...args);
      };
      worker.onerror = (e) => {
        e.preventDefault();
        failed("The program could not be started");
      };
      const offscreen = canvas.transferControlToOffscreen();
      const port = GlobePage.captures.channelEnd;
      worker.postMessage({ what: "start", canvas: offscreen, query: location.search,
                           seen: GlobePage.embedding.seen(), capture: port },
                         port === null ? [offscreen] : [offscreen, port]);
    } else {
      screen = GlobeProgramScreen(canvas.getContext("2d"), (what, args = []) => page[what](...args),
                                  GlobePage.captures.calls);
      screen.setSeen(GlobePage.embedding.seen());
      window.Module = {
        globe: screen.calls,
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
        onAbort: (what) => failed("The program failed: " + what),
      };
      const script = document.createElement("script");
      script.src = "globe.js";
      document.body.appendChild(script);
    }
  }

  document.getElementById("again").addEventListener("click", () => location.reload());
  document.getElementById("break").addEventListener("click", () => {
    if (run.ended === null) program.call("globe_break");
    screenBox.focus();
  });
  // A click on a held screen goes on, as a key would; on an ended one inside another page
  // (which has no Run again button), it runs again.
  screenBox.addEventListener("click", () => {
    if (run.held && run.ended === null) program.call("globe_resume");
    else if (run.ended !== null && embed) location.reload();
  });
  document.getElementById("pause").addEventListener("click", () => {
    if (run.ended === null) program.call(run.held ? "globe_resume" : "globe_pause");
    screenBox.focus();
  });
  // exit() inside a resumed wait surfaces as an ExitStatus the page has already dealt with.
  const quiet = (e) => {
    const r = e.reason || e.error;
    if (r && r.name === "ExitStatus") e.preventDefault();
  };
  window.addEventListener("unhandledrejection", quiet);
  window.addEventListener("error", quiet);
  // Without a screen nothing else would ever change the status line while the run goes on.
  if (headless) GlobePage.status("Running without a screen: frames are drawn into memory only");

  // index.html opened from disk: the browser fetches nothing for a file:// page, so the
  // program cannot load; the one-file page beside it can run.
  if (location.protocol === "file:" && inline === null) {
    failed("Opened from disk, this page cannot load the program: open globe.html beside it " +
           "(one file that runs from disk), or serve this folder");
    // The file to open one click away.
    const link = document.createElement("a");
    link.href = "globe.html";
    link.textContent = "Open globe.html";
    statusLine.append(" — ", link);
  } else if (!wasmAllowed()) {
    failed("The page around this one allows no WebAssembly (its content security policy lacks " +
           "'wasm-unsafe-eval'): the demo cannot run here");
  } else if (!inWorker && inline !== null) {
    failed("This browser cannot run the one-file page: serve the folder and open index.html");
  } else if (embed && matchMedia("(prefers-reduced-motion: reduce)").matches) {
    // Inside another page, for a reader who asked for less motion: nothing moves until they
    // start it (the page's own address starts at once, as it was opened to be seen).
    document.body.classList.add("waiting");
    GlobePage.status("The demo moves: start it when you want to see it");
    document.getElementById("start").addEventListener("click", () => {
      document.body.classList.remove("waiting");
      GlobePage.status("Starting…");
      start();
      screenBox.focus();
    }, { once: true });
  } else {
    start();
  }

  if (headless) loadTheRest();
  // The keys go to the screen from the start; inside another page, not until it is clicked: a
  // frame that took the focus would take its holder's keys, and scroll the holder to itself.
  if (window.parent === window) screenBox.focus();
  return program;
})();
