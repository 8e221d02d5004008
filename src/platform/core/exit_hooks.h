// Exit hooks: an ordered list of any length, each run once on every path that ends the process.
// Adapters and the graphics service add theirs to put the display back and finish the frame
// sinks; Halt and each host's HostExit run them. The same for every binary (exit_hooks.cpp).
#pragma once

void AddExitHook(void (*hook)());
// Runs the hooks not yet run, in the order added. Called before the last text-screen lines are
// written; a hook that itself ends the process leaves the remaining hooks to run.
void RunExitHooks();
// Whether the process is already on its way out (the hooks have started): a failure found then
// is reported, and the status the process is ending with stands.
bool Exiting();
