// The browser suite's readers of what the page hands over: a PNG's pixels, the frames of a GIF
// and of an animated PNG, counted from their blocks, and an animated PNG's frames decoded. Node's zlib and nothing else, so that
// a fault in a decoder library cannot hide one in the page.
"use strict";

const assert = require("node:assert/strict");
const zlib = require("node:zlib");

// A PNG's chunks after its signature, in order: { type, body }.
function* chunks(png) {
  for (let at = 8; at + 12 <= png.length; at += 12 + png.readUInt32BE(at))
    yield { type: png.toString("latin1", at + 4, at + 8), body: png.subarray(at + 8, at + 8 + png.readUInt32BE(at)) };
}

// An 8-bit PNG, unfiltered: palette indices (the snapshots) or RGB/RGBA (screenshots), one
// array of `channels` bytes a pixel.
function readPng(data) {
  let width = 0, height = 0, channels = 1;
  const idat = [];
  for (const { type, body } of chunks(data)) {
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, "8 bits a channel");
      channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[body[9]];
    }
    if (type === "IDAT") idat.push(body);
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, pixels = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (v + predictor) & 0xff;
    }
  }
  return { width, height, channels, pixels };
}

// The number of images in a GIF, from its blocks.
function gifFrames(gif) {
  let pos = 13, frames = 0;
  if (gif[10] & 0x80) pos += 3 << ((gif[10] & 7) + 1);
  const skipSubBlocks = () => { while (gif[pos] !== 0) pos += gif[pos] + 1; pos++; };
  while (pos < gif.length && gif[pos] !== 0x3b) {
    if (gif[pos] === 0x21) { pos += 2; skipSubBlocks(); continue; }
    assert.equal(gif[pos], 0x2c, "an image descriptor at " + pos);
    const flags = gif[pos + 9];
    pos += 10;
    if (flags & 0x80) pos += 3 << ((flags & 7) + 1);
    pos++;  // LZW code size
    skipSubBlocks();
    frames++;
  }
  return frames;
}

// The number of frames in an animated PNG: its frame controls.
function apngFrames(png) {
  let frames = 0;
  for (const { type } of chunks(png)) if (type === "fcTL") frames++;
  return frames;
}

// The frames of the program's animated PNGs (a palette of 4 or 8 bits a pixel, unfiltered rows,
// every frame's rectangle replacing what was there): each frame whole, as palette indices, row
// after row.
function apngDecode(png) {
  let width = 0, height = 0, bits = 0, rect = null, data = [];
  const frames = [];
  let screen = null;
  const flush = () => {
    if (rect === null) return;
    const raw = zlib.inflateSync(Buffer.concat(data));
    const rowBytes = 1 + (bits === 8 ? rect.w : (rect.w + 1) >> 1);
    for (let y = 0; y < rect.h; y++) {
      assert.equal(raw[y * rowBytes], 0, "unfiltered rows");
      for (let x = 0; x < rect.w; x++) {
        const at = y * rowBytes + 1;
        screen[(rect.y + y) * width + rect.x + x] =
          bits === 8 ? raw[at + x] : x % 2 === 0 ? raw[at + (x >> 1)] >> 4 : raw[at + (x >> 1)] & 15;
      }
    }
    frames.push(Uint8Array.from(screen));
    rect = null;
    data = [];
  };
  for (const { type, body } of chunks(png)) {
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      bits = body[8];
      assert.ok(bits === 4 || bits === 8, `${bits} bits a pixel`);
      screen = new Uint8Array(width * height);
    } else if (type === "fcTL") {
      flush();
      rect = { w: body.readUInt32BE(4), h: body.readUInt32BE(8), x: body.readUInt32BE(12), y: body.readUInt32BE(16) };
      // Below 8 bits every frame starts at x = 0, where ffmpeg places such frames right.
      if (bits < 8) assert.equal(rect.x, 0, "a 4-bit frame from x = 0");
      assert.equal(body[24], 0, "dispose none");
      assert.equal(body[25], 0, "blend source");
    } else if (type === "IDAT") {
      data.push(body);
    } else if (type === "fdAT") {
      data.push(body.subarray(4));
    }
  }
  flush();
  return frames;
}

module.exports = { readPng, gifFrames, apngFrames, apngDecode };
