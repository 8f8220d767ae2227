#pragma once
// Platform layer: whether the computer is connected to the Internet, asked before the main
// window opens the maker's web site.  The running program installs QtInternetState (the system's
// network information); tests install FakeInternetState.  Until one is installed the state
// counts as unknown, which is taken as connected: the browser then decides.

class InternetState {
public:
    virtual ~InternetState() = default;
    // True when connected, or when the state cannot be known.
    virtual bool Connected() = 0;
};

// Installs `state` (not owned; nullptr restores the plain one); returns the one it replaces.
InternetState* SetInternetState(InternetState* state);
InternetState& CurrentInternetState();

// A state set by the test, installed for the lifetime of the object.
class FakeInternetState final : public InternetState {
public:
    explicit FakeInternetState(bool online) : online(online) { previous_ = SetInternetState(this); }
    ~FakeInternetState() override { SetInternetState(previous_); }
    FakeInternetState(const FakeInternetState&) = delete;
    FakeInternetState& operator=(const FakeInternetState&) = delete;

    bool Connected() override { return online; }
    bool online;

private:
    InternetState* previous_;
};
