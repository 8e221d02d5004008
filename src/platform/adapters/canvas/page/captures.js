// Save picture and Record: the capture worker, started when first needed, encodes what the
// program hands over at a frame boundary (palette indices) into the native program's PNG, GIF
// or animated PNG, and the file goes to whoever asked, a download or the page around this one.
// From the program's worker the frames go to the capture worker directly, through a channel
// whose ends the page hands to both, so no frame passes this thread.
"use strict";

GlobePage.captures = (() => {
  const { note, run } = GlobePage;
  const saveButton = document.getElementById("save");
  const recordButton = document.getElementById("record");
  const recordAs = document.getElementById("record-as");  // GIF, or animated PNG at 60 a second
  // The one-file page (globe.html) carries the capture worker's source; else it is
  // capture_worker.js.
  const inline = document.getElementById("capture-worker");
  const channel = typeof MessageChannel === "function" ? new MessageChannel() : null;
  const FILES = { png: ["globe.png", "image/png"], gif: ["globe.gif", "image/gif"],
                  apng: ["globe-animation.png", "image/apng"] };
  let worker = null;
  let recording = false;
  let begun = false;  // the program has begun the recording asked for; its file is to come
  // Who gets the next picture and the recording asked for (the Record that started it, every
  // stop since): each a function of the file's bytes (null if it could not be written) and
  // its format.
  const pictureFor = [];
  const recordingFor = [];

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
  const downloadAs = (what) => (bytes) => {
    if (bytes === null) note.textContent = "the " + what.toUpperCase() + " could not be written";
    else download(bytes, FILES[what][0], FILES[what][1]);
  };

  function underWay(on) {
    recording = on;
    recordButton.textContent = on ? "Stop recording" : "Record";
    recordAs.disabled = on;
  }

  function capture() {
    if (worker === null) {
      worker = new Worker(inline === null ? "capture_worker.js" :
        URL.createObjectURL(new Blob([inline.textContent], { type: "text/javascript" })));
      if (channel !== null) worker.postMessage({ what: "port", port: channel.port2 }, [channel.port2]);
      worker.onmessage = (event) => {
        const { what, bytes } = event.data;
        const to = what === "png" ? pictureFor.splice(0) : recordingFor.splice(0);
        if (what !== "png") {
          // Its end is heard from the program's worker too, perhaps only after this.
          begun = false;
          underWay(false);
        }
        if (to.length === 0) to.push(downloadAs(what));
        for (const give of to) give(bytes, what);
      };
      worker.onerror = (e) => {
        e.preventDefault();
        note.textContent = "the capture module could not be loaded";
      };
    }
    return worker;
  }

  // What the program calls at frame boundaries (page_captures.cpp). From its worker, the page
  // hears only that a capture is on its way (capturing, recording).
  const calls = {
    savePicture(pixels, w, h) {
      capture().postMessage({ what: "png", pixels, width: w, height: h }, [pixels.buffer]);
    },
    capturing() {
      capture();
    },
    // `format`: the program's, as the Record that started the recording asked.
    recording(on, w, h, format) {
      if (on) begun = true;
      underWay(on);
      if (GlobePage.program.inWorker) capture();
      else capture().postMessage({ what: on ? "record-start" : "record-end", width: w, height: h, format });
    },
    recordFrame(pixels) {
      capture().postMessage(
        { what: "record-frame", pixels, at: performance.timeOrigin + performance.now() }, [pixels.buffer]);
    },
    lastScreen(pixels, w, h) {
      run.last = { pixels, w, h };
    },
  };

  const captures = {
    calls,
    // The program's worker's end of the channel.
    channelEnd: channel && channel.port1,
    // A recording under way (the program has started it), or asked for and its file not yet
    // given.
    get recording() { return recording; },
    get asked() { return recording || recordingFor.length > 0; },
    // The screen at the next frame boundary, or after the run the screen it left.
    savePicture(give) {
      if (run.ended !== null && run.last === null) return give(null);
      pictureFor.push(give);
      if (run.ended === null) GlobePage.program.call("globe_save_picture");
      else calls.savePicture(run.last.pixels.slice(), run.last.w, run.last.h);
    },
    // From the next frame boundary on, as `how` ("gif" or "apng"), until stopped; asked for
    // again, nothing changes.
    startRecording(how, give) {
      recordingFor.push(give);
      GlobePage.program.call("globe_record_start", how === "apng" ? 1 : 0);
    },
    // At the next frame boundary; `give`, if any, gets the file too.
    stopRecording(give) {
      if (give) recordingFor.push(give);
      GlobePage.program.call("globe_record_stop");
    },
    // The run is over: a recording it never began is never coming.
    runEnded() {
      if (!begun) for (const give of recordingFor.splice(0)) give(null);
    },
    ready() {
      saveButton.disabled = recordButton.disabled = false;
    },
    FILES,
  };

  saveButton.addEventListener("click", () => captures.savePicture(downloadAs("png")));
  recordButton.addEventListener("click", () => {
    if (run.ended !== null) return;
    if (recording) captures.stopRecording();
    else captures.startRecording(recordAs.value, downloadAs(recordAs.value));
  });
  return captures;
})();
