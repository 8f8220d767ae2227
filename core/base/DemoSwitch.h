#pragma once
// The program's demonstration switch: raised while the demonstration window is shown, cleared
// when it closes.  The windows the demonstration drives read it: the two pickers skip their
// first-use explanation, voucher entry its first-use tips, and the long runs of the data check,
// period end and the full-set export let no message-loop turn in between (so no lesson tick runs
// in the middle of them).  The units' own names for it (PzSrIsDemo, PzJcIsDemo, PzQmIsDemo,
// QtExp2IsDemo) are this one switch.

// The one switch of the run (false at start).
bool& DemoSwitch();

inline bool DemoSwitchRaised() {
    return DemoSwitch();
}
inline void SetDemoSwitch(bool raised) {
    DemoSwitch() = raised;
}
