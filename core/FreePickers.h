#pragma once
// Frees the two pickers (frmSelectKm2, frmSelect2) and empties their variables; the launcher
// calls it after the commands of its first six icons, and the program at its end.  Their lists
// and remembered searches are unit variables and stay; the next caller creates a new window.

void FreePickers();

// At the end of the program: frees the windows and releases both lists.
void ReleasePickers();
