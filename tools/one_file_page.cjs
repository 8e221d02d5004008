// Makes the web folder's one-file page, globe.html: index.html with the style sheet, the icon,
// every script it loads and the key rule (key_rule.js, which carries its WebAssembly and which
// the served page loads after its first frame) written into it, with the program's worker
// (program_worker.js with globe.js and its WebAssembly, as base64 for Module.wasmBinary) and the
// capture worker (capture_worker.js with the capture module and its WebAssembly) as text the
// page starts them from; so it runs opened from disk (file://), where nothing can be fetched.
// The capture worker is only started, and its module only compiled, when first used, as served.
// Run at build time: node one_file_page.cjs WEB_DIR
"use strict";

const fs = require("node:fs");
const path = require("node:path");

const dir = process.argv[2];
const read = (name) => fs.readFileSync(path.join(dir, name), "utf8");
const base64 = (name) => fs.readFileSync(path.join(dir, name)).toString("base64");

// A script's text inside <script>: nothing in it may close the element.
function script(text) {
  return text.replace(/<\/(script)/gi, "<\\/$1");
}
function replaceOnce(text, what, by) {
  const at = text.indexOf(what);
  if (at < 0 || text.indexOf(what, at + 1) >= 0) throw new Error(`one_file_page: "${what}" is not there once`);
  return text.slice(0, at) + by + text.slice(at + what.length);
}
const decode = (name) => `Uint8Array.from(atob("${base64(name)}"), (c) => c.charCodeAt(0))`;

const worker = replaceOnce(read("capture_worker.js"), 'importScripts("capture.js");',
                           `self.Module.wasmBinary = ${decode("capture.wasm")};\n${read("capture.js")}`);
let page = read("index.html");
// An installed app is the served folder's (its manifest and service worker); a file has none.
page = replaceOnce(page, '<link rel="manifest" href="manifest.webmanifest">\n', "");
page = replaceOnce(page, '<link rel="icon" type="image/png" href="favicon.png">',
                   `<link rel="icon" type="image/png" href="data:image/png;base64,${base64("favicon.png")}">`);
page = replaceOnce(page, '<link rel="stylesheet" href="page.css">', `<style>\n${read("page.css")}</style>`);
// The program's worker with the program inside: run in the worker's global scope when the page
// starts it, as importScripts would.
const program = read("program_worker.js") + `\nself.globeWasm = ${decode("globe.wasm")};\n` +
                `self.globeProgram = () => (0, eval)(${JSON.stringify(read("globe.js"))});\n`;
// The workers' sources go first, as text the page starts them from, and the key rule; then every
// script the page loads, inline, in its order.
const scripts = [...page.matchAll(/<script src="([^"]+)"><\/script>\n/g)];
if (scripts.length === 0) throw new Error("one_file_page: index.html loads no script");
page = replaceOnce(page, scripts[0][0],
                   `<script type="text/plain" id="capture-worker">${script(worker)}</script>\n` +
                   `<script type="text/plain" id="program-worker">${script(program)}</script>\n` +
                   `<script>\n${script(read("key_rule.js"))}</script>\n` + scripts[0][0]);
for (const [tag, name] of scripts)
  page = replaceOnce(page, tag, `<script>\n${script(read(name))}</script>\n`);
fs.writeFileSync(path.join(dir, "globe.html"), page);
