// What a terminal answers to the adapter's start-up questions: who it is (XTVERSION), whether
// it shows frames whole (synchronized output, mode 2026), whether it reports keys by kitty's
// keyboard protocol, the kitty graphics query, the primary
// device attributes (sixel is attribute 4), the text area's size in pixels and the largest
// sixel image. Called by the terminal adapter on the bytes it reads while it waits;
// unit-tested on byte strings.
#pragma once

#include <string>
#include <string_view>

struct TerminalAnswers {
    bool kitty = false;         // the graphics query was answered OK
    bool kittyEdits = false;    // and the test image's edit too (KittyEditTest)
    bool sixel = false;         // the device attributes list sixel graphics
    bool attributes = false;    // the device attributes arrived: every answer is in
    int width = 0, height = 0;  // CSI 14 t: the text area in pixels, when answered
    // XTSMGRAPHICS: the largest sixel image the terminal shows, when answered (xterm drops a
    // larger one whole)
    int graphicsWidth = 0, graphicsHeight = 0;
    std::string version;        // XTVERSION: the terminal's name and version, "kitty(0.26.5)"
    bool synchronized = false;  // mode 2026 is known to it: frames can be shown whole
    bool keyboard = false;      // it speaks kitty's keyboard protocol (CSI ? flags u answered)
    // Inside tmux: the answers are the terminal's outside, through passthrough; or tmux let
    // nothing through (the pane's allow-passthrough is off), and these are tmux's own.
    bool throughTmux = false, passthroughOff = false;
    std::string rest;  // everything else (keys typed meanwhile), in order
};

// The first questions, asked alone so that the rest can be chosen by the answers: who the
// terminal is, whether it knows synchronized output and kitty's keyboard protocol, then the
// device attributes.
std::string TerminalIdentityQuestions();

// Whether the terminal is tmux (or GNU screen), by its name or by the environment it set:
// questions meant for the terminal outside do not reach it, and tmux takes some of them (the
// kitty query, an application program command) for a pane title.
bool IsMultiplexer(const TerminalAnswers& identity, bool tmuxInEnvironment);
// Whether it is tmux, which can pass our questions and pictures on to the terminal outside.
bool IsTmux(const TerminalAnswers& identity, bool tmuxInEnvironment);

// Whether the terminal is kitty, which shows no sixel and does not know the question for the
// largest sixel image (it logs it as a parse error).
bool IsKitty(const TerminalAnswers& identity);

// The questions, in the order asked; the device attributes go last, as every terminal answers
// them and answers in order. `pixels`: ask for the text area's size too; `graphics`: for the
// largest sixel image.
std::string TerminalQuestions(bool kitty, bool pixels, bool graphics);

// Where a terminal that shows no pixels as it is could with one setting or flag: "for pixels:
// set -g allow-passthrough on" in tmux that passes nothing on, "for pixels: xterm -ti vt340"
// in an xterm without sixel; else "".
std::string WayToPixels(const TerminalAnswers& answers);

// Takes the answers in `bytes` (read so far; a sequence split across reads is kept whole in
// `pending` until it ends).
void ReadAnswers(std::string_view bytes, std::string& pending, TerminalAnswers& answers);
