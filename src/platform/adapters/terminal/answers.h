// What a terminal answers to the adapter's start-up questions: the kitty graphics query, the
// primary device attributes (sixel is attribute 4), the text area's size in pixels and the
// largest sixel image. Called
// by the terminal adapter on the bytes it reads while it waits; unit-tested on byte strings.
#pragma once

#include <string>
#include <string_view>

struct TerminalAnswers {
    bool kitty = false;         // the graphics query was answered OK
    bool sixel = false;         // the device attributes list sixel graphics
    bool attributes = false;    // the device attributes arrived: every answer is in
    int width = 0, height = 0;  // CSI 14 t: the text area in pixels, when answered
    // XTSMGRAPHICS: the largest sixel image the terminal shows, when answered (xterm drops a
    // larger one whole)
    int graphicsWidth = 0, graphicsHeight = 0;
    std::string rest;  // everything else (keys typed meanwhile), in order
};

// The questions, in the order asked; the device attributes go last, as every terminal answers
// them and answers in order. `pixels`: ask for the text area's size too; `graphics`: for the
// largest sixel image.
std::string TerminalQuestions(bool kitty, bool pixels, bool graphics);

// Takes the answers in `bytes` (read so far; a sequence split across reads is kept whole in
// `pending` until it ends).
void ReadAnswers(std::string_view bytes, std::string& pending, TerminalAnswers& answers);
