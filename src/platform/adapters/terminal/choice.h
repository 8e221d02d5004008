// The terminal adapter's decisions, apart from its I/O: which questions follow a terminal's
// identity, whether the terminal outside tmux is asked instead, which way frames are drawn, and
// in how many colours text is. Pure functions of the answers and the setting, table-tested.
#pragma once

#include <string>

#include "platform/adapters/terminal/answers.h"
#include "platform/adapters/terminal/braille.h"

// How GLOBE_TERMINAL asks the terminal to be drawn on.
enum class TerminalAsked { Auto, Kitty, Sixel, Text };
enum class TerminalWay { Kitty, Sixel, Text };

// Inside tmux, with pictures wanted, the terminal outside is asked through passthrough (only
// from the active pane, which tmux is asked about: it hands the answers to that one, and any
// other would type them into someone's command line).
bool AskOutsideTmux(const TerminalAnswers& identity, bool tmuxInEnvironment, bool graphics);

// The answers of the terminal outside as the run takes them: sixel through tmux, never kitty
// images, no synchronized frames (they go out in pieces tmux cannot hold back), keys as tmux
// reports them, and the keys typed meanwhile in both, in order.
TerminalAnswers OutsideAnswers(TerminalAnswers outside, const TerminalAnswers& inside);

// What is asked once the terminal has said who it is, only what is worth asking of it: inside
// tmux (or screen) the kitty query would become the pane's title and never reach the terminal
// outside; kitty does not know the question for the largest sixel image.
std::string QuestionsAfter(const TerminalAnswers& identity, bool tmuxInEnvironment, bool kitty,
                           bool pixels, bool graphics);

// The way frames are drawn: as asked, or (auto) kitty where the test image's edit was answered
// too (each frame is an edit), else sixel where the device attributes list it, else text.
// Through tmux, sixel only where the pane's place on the terminal outside is known.
TerminalWay ChooseWay(TerminalAsked asked, const TerminalAnswers& answers, bool paneOriginKnown);

// The colours of the text drawing, by COLORTERM (null: not set).
ColourDepth ColourDepthOf(const char* colorterm);

// --video list's line for a terminal that gave these answers to every question: the way an
// automatic run would draw, and where it draws text, why.
std::string DescribeAnswers(const TerminalAnswers& answers);
