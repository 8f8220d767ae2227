#!/usr/bin/env bash
# Runs a window test program under a real X server (Xvfb) of its own, on a display the server
# chooses (so that tests run side by side never share one), then ends the server.  With
# --window-manager NAME, that window manager manages the windows (frames them, moves the keyboard
# between them as a desktop does) and the pointer rests away from them, as a typist's does; NAME is
# openbox, fluxbox, xfwm4, metacity or none (no window manager: the keyboard stays where the program
# puts it).
#   run-under-x.sh [--window-manager NAME] PROGRAM [ARGS...]
# The program is told the window manager in TAVRIX_WINDOW_MANAGER.  Exits 77 (skipped) where
# Xvfb, xdotool or the window manager is not installed; scripts/install-deps.sh installs them.
set -u
wm=""
if [ "${1:-}" = --window-manager ]; then
    wm="${2:-}"
    shift 2
    case "$wm" in
        openbox|fluxbox|xfwm4|metacity|none) ;;
        *) echo "unknown window manager: $wm"; exit 2 ;;
    esac
fi
needed=(Xvfb)
[ -n "$wm" ] && needed+=(xdotool)
[ -n "$wm" ] && [ "$wm" != none ] && needed+=("$wm")
for program in "${needed[@]}"; do
    command -v "$program" >/dev/null || { echo "$program not installed: skipped"; exit 77; }
done

said=$(mktemp)
wmlog=$(mktemp)
wmhome=$(mktemp -d)
pids=()
# Each process started here ends before the script does: the window manager killed with every
# process it started (told to end as the server goes, fluxbox may deadlock in its signal handler
# and never end; xfwm4's session bus would outlive it), the server told to end and killed should it
# not have within 10 s.
wms=()
finish() {
    for pid in "${wms[@]}"; do kill -KILL -- "-$pid" "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
    done
    for pid in "${wms[@]}" "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -f "$said" "$wmlog"
    rm -rf "$wmhome"
}
trap "finish 2>/dev/null" EXIT

# The server writes the number of the display it chose on descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$said" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 1200); do
    [ -s "$said" ] && break
    sleep 0.1
done
d=$(head -n 1 "$said")
[ -n "$d" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$d"

# Whether a window manager manages the display: it names its check window on the root window.
managing() {
    xdotool get_desktop >/dev/null 2>&1
}

# The window manager as installed, but with nothing of its own on the screen: fluxbox's style
# would set a wallpaper through fbsetbg, which on a bare server fails and says so in a window of
# its own (xmessage) that takes the keyboard from the test's window whenever it comes up.  So
# fluxbox gets a home of its own whose configuration keeps the style from the background (a home
# without one would be a first start, on which fluxbox writes its default configuration over any
# it is given), and tests run side by side never make the same home's configuration at once.
wmcommand=("$wm")
if [ "$wm" = fluxbox ]; then
    mkdir -p "$wmhome/.fluxbox"
    printf '%s\n' "session.configVersion: 13" "session.styleOverlay: ~/.fluxbox/overlay" \
        >"$wmhome/.fluxbox/init"
    printf '%s\n' "background: none" >"$wmhome/.fluxbox/overlay"
    wmcommand=(env HOME="$wmhome" fluxbox)
fi
# xfwm4 reads its settings through a session bus of its own, and draws no shadows or fades;
# metacity composites nothing either.
if [ "$wm" = xfwm4 ]; then
    command -v dbus-run-session >/dev/null || { echo "dbus-run-session not installed: skipped"; exit 77; }
    wmcommand=(env HOME="$wmhome" dbus-run-session -- xfwm4 --compositor=off)
fi
if [ "$wm" = metacity ]; then
    wmcommand=(env HOME="$wmhome" metacity --compositor=none)
fi

if [ -n "$wm" ] && [ "$wm" != none ]; then
    # Started again should it end before it manages the display (a machine busy enough may keep
    # it from connecting in time); a hang's deadline, never a speed's.
    started=0
    for _ in $(seq 1 1200); do
        if [ $started = 0 ] || ! kill -0 "${wms[-1]}" 2>/dev/null; then
            setsid "${wmcommand[@]}" >>"$wmlog" 2>&1 &
            wms+=($!)
            started=1
        fi
        managing && break
        sleep 0.1
    done
    managing || { echo "$wm never managed the display:"; cat "$wmlog"; exit 1; }
fi
if [ -n "$wm" ]; then
    xdotool mousemove 1270 1010 || { echo "xdotool could not move the pointer"; exit 1; }
fi

# Killed 10 s after it is told to end, should it not.
TAVRIX_WINDOW_MANAGER="$wm" QT_QPA_PLATFORM=xcb timeout -k 10 560 "$@"
