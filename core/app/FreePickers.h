#pragma once
// Frees the two pickers (frmSelectKm2, frmSelect2) and empties their variables.  The launcher
// calls FreePickers after the commands of its first six icons (the program registers it with
// SetPickerRelease, CommandRegistry.h); their lists and remembered searches are unit variables
// and stay, and the next caller creates a new window.

void FreePickers();

// At the end of the program: frees the windows and releases both lists.
void FreePickersAndLists();
