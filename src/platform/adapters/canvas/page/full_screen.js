// Full screen and the wake lock. In full screen Esc belongs to the demo: the page locks it where
// the browser offers that, and holding it leaves full screen, as browsers do with a locked Esc.
// The screen is kept awake while the demo runs and the tab is shown; the browser lets go of the
// lock when the tab is hidden, and it is taken again when the tab comes back.
"use strict";

GlobePage.fullScreen = (() => {
  const { screenBox, run } = GlobePage;
  document.getElementById("full").addEventListener("click", () => {
    if (screenBox.requestFullscreen) {
      screenBox.requestFullscreen().then(() => {
        if (navigator.keyboard && navigator.keyboard.lock)
          return navigator.keyboard.lock(["Escape"]).then(() => {
            if (run.ended === null) GlobePage.status(GlobePage.runningText() + " — hold Esc to leave fullscreen");
          });
      }).catch(() => {});
    }
    screenBox.focus();
  });
  document.addEventListener("fullscreenchange", () => {
    GlobePage.fit();
    if (document.fullscreenElement) return;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    if (run.ended === null && run.graphicsOn) GlobePage.status(GlobePage.runningText());
  });

  let wakeLock = null;
  // A frame whose holder does not allow the wake lock is not asked for one (the browser would
  // log the refusal as an error).
  const policy = document.permissionsPolicy || document.featurePolicy;
  const mayKeepAwake = !policy || policy.allowsFeature("screen-wake-lock");
  function keepAwake() {
    if (!navigator.wakeLock || !mayKeepAwake || wakeLock !== null || run.ended !== null || document.hidden) return;
    wakeLock = navigator.wakeLock.request("screen").then((lock) => {
      lock.addEventListener("release", () => { wakeLock = null; });
      if (run.ended !== null) lock.release();
      return lock;
    }, () => { wakeLock = null; return null; });
  }
  document.addEventListener("visibilitychange", () => { if (!document.hidden && run.graphicsStarted) keepAwake(); });
  return {
    keepAwake,
    // The run is over: the screen may sleep, and the page leaves full screen, which would be
    // black with nothing more to come.
    ended() {
      if (wakeLock !== null) wakeLock.then((lock) => lock && lock.release());
      if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    },
  };
})();
