#pragma once
// Frees the two kept pickers (FreeSelectKm2, FreeSelect2).  The launcher calls FreePickers after
// the commands of its first six icons (the program registers it with SetPickerRelease,
// CommandRegistry.h); their lists and remembered searches are the pickers' state (SelectKm2State,
// Select2State) and stay, and the next caller creates a new window.

void FreePickers();

// At the end of the program: frees the windows and releases both lists.
void FreePickersAndLists();
