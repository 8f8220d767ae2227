#pragma once
// The demonstration's hold on the operator's rights.  While the demonstration window is open every
// right is granted (the demonstration clicks through every command), so the operator's rights
// string is put aside when the demonstration starts and given back when it ends.  The main window
// owns the saved copy: only one demonstration runs at a time, the string is saved once, and it is
// restored whichever way the demonstration window goes away.

// A demonstration window is open (set when the main window starts one, cleared when it ends).
// While it is set, activating the main window does not restart the header ticker.
extern bool DemoRunning;

// Starts a session: saves CurUserQx, empties it (every right granted) and sets DemoRunning.
// Returns false and changes nothing when a session runs already.
[[nodiscard]] bool BeginDemoSession();

// Ends the session: gives CurUserQx back and clears DemoRunning.  Nothing happens when no
// session runs, so calling it twice is harmless.
void EndDemoSession();
