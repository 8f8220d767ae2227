#pragma once
// The demonstration's hold on the operator's rights.  While the demonstration window is open every
// right is granted (the demonstration clicks through every command), so the operator's rights
// string is put aside when the demonstration starts and given back when it ends.  This unit holds
// the one session of the run and its saved copy; the main window starts and ends it: only one
// demonstration runs at a time, the string is saved once, and it is restored whichever way the
// demonstration window goes away.

// A demonstration window is open (true from BeginDemoSession to EndDemoSession).  While it is,
// activating the main window does not restart the header ticker.
bool DemoSessionRunning();

// Starts a session: saves CurUserQx and empties it (every right granted).
// Returns false and changes nothing when a session runs already.
[[nodiscard]] bool BeginDemoSession();

// Ends the session: gives CurUserQx back.  Nothing happens when no
// session runs, so calling it twice is harmless.
void EndDemoSession();
