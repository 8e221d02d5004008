// The picture's size and place: 4:3 with square pixels, inside the room above the bar. A whole
// factor of device pixels where it fills at least three quarters of the largest size that fits
// (desktops); else that largest size, on whole device pixels (small windows, dense screens),
// which a touch screen held upright always takes: there the picture fills the width.
"use strict";

GlobePage.fit = function fit() {
  const { screenBox, bar, canvas, embed, touch } = GlobePage;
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
};
window.addEventListener("resize", GlobePage.fit);
// The bar grows when a longer note wraps it onto another line: the picture makes room again.
if (window.ResizeObserver) new ResizeObserver(GlobePage.fit).observe(GlobePage.bar);
GlobePage.fit();
