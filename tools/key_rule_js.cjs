// Writes the page's key rule (key_rule.js): the standalone WebAssembly of web_keys.cpp as a
// base64 string the page's keyboard.js instantiates, so that it needs no loader nor a fetch of
// its own. Usage: node key_rule_js.cjs KEY_RULE.wasm OUT.js
"use strict";
const fs = require("node:fs");
const [wasm, out] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString("base64");
fs.writeFileSync(out, `"use strict";\nconst globeKeyRuleWasm = "${base64}";\n`);
