// Writes the web folder's service worker, sw.js: it caches every file of the folder (the
// capture module and the one-file page included) when the page is first visited, under a name
// made from their contents, so that each build that changes anything gets a new cache and the
// old one is dropped; then it answers from that cache, the query ignored, so the page and its
// settings run offline. Run at build time by src/apps/CMakeLists.txt: node service_worker.cjs WEB_DIR
"use strict";

const crypto = require("node:crypto");
const fs = require("node:fs");
const path = require("node:path");

const dir = process.argv[2];
const files = fs.readdirSync(dir).filter((f) => f !== "sw.js" && fs.statSync(path.join(dir, f)).isFile()).sort();
const hash = crypto.createHash("sha256");
for (const f of files) hash.update(f + "\0").update(fs.readFileSync(path.join(dir, f)));
const cache = "globe-" + hash.digest("hex").slice(0, 16);

fs.writeFileSync(path.join(dir, "sw.js"), `// The page's service worker, written by the build (tools/service_worker.cjs) with the folder's
// files and a cache name made from their contents. Registered by page.js.
"use strict";

const CACHE = ${JSON.stringify(cache)};
const FILES = ${JSON.stringify(["./", ...files])};

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

// The caches of earlier builds go once this one is in charge.
self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("globe-") && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The folder's files from the cache (the settings in the query do not change the file);
// anything else from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE)
    .then((c) => c.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
`);
