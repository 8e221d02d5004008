// The console service's side door for the rest of the platform: the graphics service and its
// adapters type keys, note the break key, and hook into input polling and process exit.
// Never called by the demo.
#pragma once

#include "pc_keys.h"

// Puts one character into the keyboard buffer, behind every key already waiting.
void QueueKey(unsigned char code);
// Puts a key's one or two characters into the keyboard buffer.
void QueueKey(const PcKey& key);

// Notes the break key as the break handler does: acted on at the next NextKey or line end.
void NoteBreak();

// Called by KeyWaiting before it looks at the buffer, so an adapter can collect its input.
void SetInputPump(void (*pump)());

// Called by Halt just before the process ends (the graphics service writes its last snapshot).
void SetBeforeExit(void (*hook)());

// Writes one whole line (code page 437, without its line end) onto the text screen now.
void WriteTextScreenLine(const char* text);

// For tests: forget every waiting key, the noted break and the hooks.
void ResetConsoleForTest();
