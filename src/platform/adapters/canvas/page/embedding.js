// The page as others see it: paused while nobody sees it, and driven by messages from the page
// that holds it (an <iframe>'s parent) or from itself (README: the message API). While the tab
// is hidden or the screen is scrolled out of sight, the program waits at its next frame and
// costs nothing; it goes on from there when the screen is seen again.
"use strict";

GlobePage.embedding = (() => {
  const { screenBox, run, query, note } = GlobePage;

  // In a frame it is out of sight until the observer first says otherwise: a browser does not
  // lay out a frame far below the fold of its holder, and would say nothing until it is seen.
  let onScreen = window.parent === window || !window.IntersectionObserver;
  const seen = () => !document.hidden && onScreen;
  const seenChanged = () => GlobePage.program.seenChanged(seen());
  document.addEventListener("visibilitychange", seenChanged);
  if (window.IntersectionObserver)
    new IntersectionObserver((entries) => {
      onScreen = entries[entries.length - 1].isIntersecting;
      seenChanged();
    }).observe(screenBox);

  // Commands come from the window that holds this one alone (a page opened at its own address:
  // from itself), and only from the origins named in its address (origin=..., any number, the
  // name in any case) where it names them. Answers go to the origin that asked; the events
  // (ready, ended) to the named origins, else to the holder's own. An empty origin= beside
  // others names none; one that names no origin leaves none that may drive it.
  const given = [...query].filter(([name]) => name.toLowerCase() === "origin").map(([, value]) => value);
  const named = given.some((o) => o !== "") ? given.filter((o) => o !== "") : given;
  const isOrigin = (o) => { try { return new URL(o).origin === o && o !== "null"; } catch { return false; } };
  const origins = named.filter(isOrigin);
  if (origins.length !== named.length) note.textContent = "origin= names no origin: no page may drive this one";
  else if (named.length < given.length) note.textContent = "an empty origin= is passed over: " + origins.join(", ") + " may drive this page";
  const ancestor = location.ancestorOrigins && location.ancestorOrigins.length > 0 ? location.ancestorOrigins[0] : "*";
  const eventsTo = named.length > 0 ? origins : [isOrigin(ancestor) ? ancestor : "*"];
  const tell = (message) => { for (const to of eventsTo) window.parent.postMessage(message, to); };
  // What this page sends: never taken as a command (a page at its own address hears itself).
  const OWN = new Set(["ready", "ended", "frame-count", "text-screen", "keys-read", "picture",
                       "recording", "error", "paused", "resumed", "screen"]);

  // The screen for a holder that watches it: the PNG that Save picture gives, sent at most every
  // `every` ms, the next asked for only once the last is sent (a screen not seen, which draws
  // nothing, sends none), until unwatched or the run ends.
  const kLeastWatchMs = 100;
  let watching = null;  // {timer, answer, last}
  function unwatch() {
    if (watching !== null) clearTimeout(watching.timer);
    watching = null;
  }
  function watch(every, answer) {
    unwatch();
    const w = { answer, timer: 0, last: -Infinity };
    const ask = () => {
      if (watching !== w) return;
      if (run.ended !== null) return unwatch();
      GlobePage.captures.savePicture((bytes) => {
        if (watching !== w) return;
        if (bytes !== null) {
          w.last = performance.now();
          w.answer({ globe: "screen", type: "image/png", bytes });
        }
        w.timer = setTimeout(ask, Math.max(0, w.last + every - performance.now()));
      });
    };
    watching = w;
    ask();
  }

  const kMaxKeysAMessage = 64;
  // A key of a "keys" command: a key's name as KeyboardEvent.key gives it ("a", "Escape",
  // "F1"), or {key, code, shift, ctrl, alt}.
  function commandKey(k) {
    const { keyOf } = GlobePage.keyboard;
    if (typeof k === "string") return keyOf(k, "", 0);
    if (k === null || typeof k !== "object") return null;
    return keyOf(k.key, k.code === undefined ? "" : k.code,
                 (k.shift ? 1 : 0) | (k.ctrl ? 2 : 0) | (k.alt ? 4 : 0));
  }
  function command(m, answer) {
    const refuse = (message) => answer({ globe: "error", command: m.globe, message });
    const { captures, program } = GlobePage;
    if (m.globe === "frames")
      return answer({ globe: "frame-count", frames: run.frames, firstFrameMs: run.firstFrameAt });
    if (m.globe === "text") return answer({ globe: "text-screen", text: GlobePage.textScreen.text() });
    if (m.globe === "key-log") return answer({ globe: "keys-read", keys: program.keyLog.slice() });
    // Run again, ended or not: the page starts afresh at its own address (the holder keeps its
    // frame, which says "ready" again).
    if (m.globe === "restart") return location.reload();
    if (m.globe === "unwatch") return watching === null ? refuse("not watching") : unwatch();
    if (run.ended !== null && m.globe !== "save-picture") return refuse("the run has ended");
    if (!program.started) return refuse("the run has not started");
    if (m.globe === "keys") {
      const list = Array.isArray(m.keys) && m.keys.length <= kMaxKeysAMessage ? m.keys.map(commandKey) : null;
      if (list === null || list.includes(null))
        return refuse("keys is a list of at most " + kMaxKeysAMessage + " key names or {key, code, shift, ctrl, alt}");
      for (const key of list) program.queueKey(key);
    } else if (m.globe === "watch") {
      if (typeof m.every !== "number" || !(m.every >= kLeastWatchMs) || m.every > 3600000)
        return refuse("every is a number of milliseconds from " + kLeastWatchMs + " to 3600000");
      watch(m.every, answer);
    } else if (m.globe === "break") {
      program.call("globe_break");
    } else if (m.globe === "pause" || m.globe === "resume") {
      // Answered by "paused" or "resumed" once the program is (at its next frame boundary).
      program.call(m.globe === "pause" ? "globe_pause" : "globe_resume");
    } else if (m.globe === "save-picture") {
      captures.savePicture((bytes) => answer(bytes === null ? { globe: "error", command: m.globe, message: "no picture" }
                                                            : { globe: "picture", type: "image/png", bytes }));
    } else if (m.globe === "record" || m.globe === "stop-recording") {
      // Each answered by the recording, when it ends: the record that asked for it, and every
      // stop while it was under way or asked for (a record and a stop together make it one frame).
      const start = m.globe === "record";
      if (start && m.format !== undefined && m.format !== "gif" && m.format !== "apng") return refuse("format is gif or apng");
      if (start && captures.asked) return refuse("a recording is under way");
      if (!start && !captures.asked) return refuse("no recording is under way");
      const give = (bytes, what) => answer(bytes === null
        ? { globe: "error", command: m.globe, message: "the recording could not be written" }
        : { globe: "recording", type: captures.FILES[what][1], bytes });
      if (start) captures.startRecording(m.format || "gif", give);
      else captures.stopRecording(give);
    } else {
      refuse("not a command");
    }
  }
  window.addEventListener("message", (event) => {
    if (event.source !== window.parent) return;
    if (named.length > 0 && !origins.includes(event.origin)) return;
    const m = event.data;
    if (m === null || typeof m !== "object" || typeof m.globe !== "string" || OWN.has(m.globe)) return;
    const to = isOrigin(event.origin) ? event.origin : "*";
    command(m, (message) => event.source.postMessage(message, to));
  });

  return { seen, tell };
})();
