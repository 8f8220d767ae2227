#pragma once
// The demonstration session of the run: whether a demonstration window is open.  The main
// window starts it when it opens the demonstration window and ends it whichever way that window
// goes away; only one demonstration runs at a time.  The lessons open commands with the
// operator's own rights (the rights string is never touched), and ending the session lowers the
// program's demonstration switch (core/base/DemoSwitch.h) should the window not have done so.

// A demonstration window is open (true from BeginDemoSession to EndDemoSession).  While it is,
// activating the main window does not restart the header ticker.
bool DemoSessionRunning();

// Starts a session.  Returns false and changes nothing when a session runs already.
[[nodiscard]] bool BeginDemoSession();

// Ends the session and lowers the demonstration switch.  Nothing happens when no session runs,
// so calling it twice is harmless.
void EndDemoSession();
