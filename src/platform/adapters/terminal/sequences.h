// Every control sequence the terminal adapter sends, in one table: what it is and who knows it.
// The adapter and the encoders build their bytes from these names; which terminal answers what,
// and its quirks, are docs/terminals.md.
#pragma once

#include <string>

namespace seq {

// Introducers and the string terminator (ST) that ends DCS, APC and the kitty commands.
inline constexpr char kCsi[] = "\033[";
inline constexpr char kStringEnd[] = "\033\\";
inline constexpr char kKittyCommand[] = "\033_G";         // APC G: a kitty graphics command
inline constexpr char kSixelStart[] = "\033P9;1;0q";      // DCS, square pixels, black background
inline constexpr char kTmuxPassthrough[] = "\033Ptmux;";  // DCS tmux;: to the terminal outside

// The screen and the cursor.
inline constexpr char kAlternateOn[] = "\033[?1049h", kAlternateOff[] = "\033[?1049l";
inline constexpr char kCursorHide[] = "\033[?25l", kCursorShow[] = "\033[?25h";
inline constexpr char kWrapOff[] = "\033[?7l", kWrapOn[] = "\033[?7h";  // DECAWM
inline constexpr char kHome[] = "\033[H";
inline constexpr char kClear[] = "\033[H\033[2J";
inline constexpr char kEraseLine[] = "\033[2K";
inline constexpr char kSaveCursor[] = "\0337", kRestoreCursor[] = "\0338";  // DECSC, DECRC
inline constexpr char kColoursOff[] = "\033[0m";
inline constexpr char kGrey[] = "\033[37m";  // the status line: the default may be black
inline constexpr char kBlackCells[] = "\033[0;40m", kBlackCellsRgb[] = "\033[0;48;2;0;0;0m";
// Synchronized output (mode 2026): a frame shown whole, where the terminal knows it.
inline constexpr char kBeginFrame[] = "\033[?2026h", kEndFrame[] = "\033[?2026l";
// kitty's keyboard protocol, its first level (disambiguate): every key a sequence of its own,
// Pause among them. Pushed on the alternate screen and popped before it is left.
inline constexpr char kKeysPush[] = "\033[>1u", kKeysPop[] = "\033[<u";

// The questions, each answered in order by a terminal that knows it.
inline constexpr char kAskVersion[] = "\033[>0q";           // XTVERSION: DCS >| name ST
inline constexpr char kAskSynchronized[] = "\033[?2026$p";  // DECRQM for mode 2026
inline constexpr char kAskKeyboard[] = "\033[?u";           // kitty's keyboard protocol flags
inline constexpr char kAskAttributes[] = "\033[c";          // DA1: every terminal answers
inline constexpr char kAskPixels[] = "\033[14t";            // the text area in pixels
inline constexpr char kAskSixelMax[] = "\033[?2;1;0S";      // XTSMGRAPHICS: the largest sixel

// The kitty images the adapter names: the query's, the edit test's (answered by id).
inline constexpr int kKittyQueryId = 31, kKittyTestId = 32;

// The cursor to a cell, counted from 0.
inline std::string CursorTo(int row, int col) {
    return kCsi + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

}  // namespace seq
