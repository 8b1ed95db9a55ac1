#pragma once
// The program's run after the single-instance check: the main window with its
// start-up steps, the data step, the message loop and shut-down.

// Returns the exit code.
int RunPastorin();
