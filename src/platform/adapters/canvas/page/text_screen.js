// The page's 80x25 text screen, over the picture: what the program writes there (the report
// when graphics cannot start, "^C" over the last frame), with a cursor; line feeds scroll.
"use strict";

GlobePage.textScreen = (() => {
  const COLS = 80, ROWS = 25;
  const box = document.getElementById("text");
  const rows = [];
  let row = 0, col = 0;
  const blank = () => " ".repeat(COLS);
  for (let r = 0; r < ROWS; r++) rows.push(blank());
  function put(ch) {
    if (ch === "\r") { col = 0; return; }
    if (ch === "\n") {
      if (++row === ROWS) { rows.shift(); rows.push(blank()); row = ROWS - 1; }
      return;
    }
    if (col === COLS) { col = 0; put("\n"); }
    rows[row] = rows[row].slice(0, col) + ch + rows[row].slice(col + 1);
    col++;
  }
  return {
    write(text) {
      for (const ch of text) put(ch);
      box.textContent = rows.join("\n").replace(/\s+$/, "");
    },
    // Its rows, each without the spaces that end it.
    text: () => rows.map((r) => r.trimEnd()).join("\n").replace(/\n+$/, ""),
  };
})();
