// The console service's side door for the rest of the platform: the graphics service, frame
// sinks, adapters and the host type keys, note the break key and hook into input polling.
// Never called by the demo.
#pragma once

#include <string_view>

#include "pc_keys.h"

// Puts one character into the keyboard buffer, behind every key already waiting.
void QueueKey(unsigned char code);
// Puts a key's one or two characters into the keyboard buffer.
void QueueKey(const PcKey& key);

// Notes the break key; only sets a flag, so a signal handler may call it. Acted on at the next
// NextKey or line end.
void NoteBreak();
bool BreakNoted();

// The Pause key (or Ctrl+Num Lock), as the PC's keyboard routine had it: the program is held
// (the screen loop keeps it at its frame boundary) until the next key, which ends the hold and
// is thrown away, not queued. The break still ends the run, held or not.
void NoteHold();
bool Held();
void EndHold();  // the page's resume

// Called by KeyWaiting before it looks at the buffer, so an adapter can collect its input.
void SetInputPump(void (*pump)());

// Ends the process after a line on the text screen (code page 437, without its line end): the
// exit hooks run first, so the line is shown where the user looks once the display is back.
[[noreturn]] void HaltWithLine(std::string_view text, int status);

// For tests: forget every waiting key, pending text, the noted break and the input pump.
void ResetConsoleForTest();
