// The console service: keyboard, break key, text screen and process exit. The graphics service
// feeds it keys.
#pragma once

#include <string_view>

// Called by the program's entry point first of all. Opens the text screen (the controlling
// terminal, else standard error; never standard output) and starts watching the break key
// (SIGINT and SIGTERM, unless the process inherited them as ignored).
void StartConsole();

// Called by the frame loop once per frame. Returns at once whether a character is waiting,
// without taking it. A noted break counts as one waiting key.
bool KeyWaiting();

// Called by the frame loop only after KeyWaiting returned true. Returns the next character; an
// extended key arrives as 0 and then its scan code. If a break has been noted it instead empties
// the keyboard buffer, writes "^C" and a line end on the text screen and ends the process with
// status 255.
unsigned char NextKey();

// Called by the start-up report. Writes code page 437 text at the text cursor; it reaches the
// screen with the next line end.
void WriteText(std::string_view Text);

// Writes carriage return and line feed and sends the line to the screen. A break noted by then
// is acted on right after the line: "^C", a line end, status 255.
void WriteLineEnd();

// Ends the process with Status (0..255): the exit hooks put the display back (graphics is not
// closed), then the text not yet on the screen is written.
[[noreturn]] void Halt(int Status);
