// The keyboard: keys pressed while the screen has focus go to the program, and those it takes
// are kept from the browser, by the one key rule (dom_keys.cpp, built for this thread as a
// small WebAssembly module that key_rule.js carries; the program maps the same keys by the same
// table). A phone's keyboard, opened by Keys, and the on-screen Esc.
"use strict";

GlobePage.keyboard = (() => {
  const { screenBox, run, embed, touch } = GlobePage;
  const typing = document.getElementById("typing");
  // The key rule is no part of the first frame: it is loaded once that frame is up (loadRule;
  // the one-file page carries it inline), and until it has loaded, or where WebAssembly may not
  // run, no key is kept. Its names go into the module's 128-byte buffer as UTF-8, each ended by
  // a NUL; names that do not fit whole (a script's key event may carry any characters) are no
  // key the rule knows, so it is not asked. Any import the module has is a no-op.
  let keyTaken = () => false;
  let ruleAsked = false, ruleLoaded = false;
  function useRule() {
    if (typeof globeKeyRuleWasm !== "string" || !window.WebAssembly) return;
    WebAssembly.compile(Uint8Array.from(atob(globeKeyRuleWasm), (c) => c.charCodeAt(0))).then((module) => {
      const imports = {};
      for (const i of WebAssembly.Module.imports(module))
        (imports[i.module] = imports[i.module] || {})[i.name] = () => 0;
      return WebAssembly.instantiate(module, imports);
    }).then(({ exports }) => {
      const names = exports.globe_key_names();
      const encoder = new TextEncoder();
      keyTaken = (key) => {
        const memory = new Uint8Array(exports.memory.buffer, names, 128);
        const k = encoder.encodeInto(key.key, memory.subarray(0, 126));
        if (k.read < key.key.length) return false;
        memory[k.written] = 0;
        const c = encoder.encodeInto(key.code, memory.subarray(k.written + 1, 127));
        if (c.read < key.code.length) return false;
        memory[k.written + 1 + c.written] = 0;
        return exports.globe_key_taken(names, names + k.written + 1, key.modifiers) === 1;
      };
      ruleLoaded = true;
    }, () => {});
  }
  function loadRule() {
    if (ruleAsked) return;
    ruleAsked = true;
    if (typeof globeKeyRuleWasm === "string") return useRule();
    const script = document.createElement("script");
    script.src = "key_rule.js";
    script.addEventListener("load", useRule);
    document.body.appendChild(script);
  }
  // A key event's names, short as a keyboard's are: longer ones (made up by a script) are no
  // key at all.
  const keyOf = (key, code, modifiers) =>
    typeof key === "string" && key.length <= 16 && typeof code === "string" && code.length <= 32
      ? { key, code, modifiers } : null;

  function keyDown(e) {
    if (run.ended !== null) return;
    const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) |
                      (e.getModifierState && e.getModifierState("AltGraph") ? 8 : 0);
    const key = keyOf(e.key, e.code, modifiers);
    if (key === null) return;
    GlobePage.program.queueKey(key);
    if (keyTaken(key)) e.preventDefault();
  }
  screenBox.addEventListener("keydown", keyDown);
  screenBox.addEventListener("mousedown", () => screenBox.focus());
  // Embedded there are no buttons: a tap on the screen opens a phone's keyboard.
  if (embed && touch) screenBox.addEventListener("click", () => typing.focus());

  // A phone's keyboard, opened by Keys: keys it reports are taken as on the screen; text it
  // only inserts (most soft keyboards) arrives as characters, Enter and Backspace.
  const type = (key) => { if (run.ended === null) GlobePage.program.queueKey({ key, code: "", modifiers: 0 }); };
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
  return { keyOf, loadRule, ruleLoaded: () => ruleLoaded };
})();
