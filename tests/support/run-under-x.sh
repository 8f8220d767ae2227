#!/usr/bin/env bash
# Runs a window test program under a real X server (Xvfb) of its own, on a display the server
# chooses (so that tests run side by side never share one), then ends the server.  With
# --window-manager NAME, that window manager manages the windows (frames them, moves the keyboard
# between them as a desktop does) and the pointer rests away from them, as a typist's does; NAME is
# openbox, fluxbox, xfwm4, metacity or none (no window manager: the keyboard stays where the program
# puts it), or tiling (the tests' own tiling window manager, tests/support/TilingXManager.cpp, in
# the build tree named by TAVRIX_BINARY_DIR: each window in one tile, its requests for another size
# refused).
#   run-under-x.sh [--window-manager NAME] PROGRAM [ARGS...]
# The program is told the window manager in TAVRIX_WINDOW_MANAGER.  Exits 77 (skipped) where
# Xvfb, xdotool or the window manager is not installed; scripts/install-deps.sh installs them.
set -u
wm=""
if [ "${1:-}" = --window-manager ]; then
    wm="${2:-}"
    shift 2
    case "$wm" in
        openbox|fluxbox|xfwm4|metacity|tiling|none) ;;
        *) echo "unknown window manager: $wm"; exit 2 ;;
    esac
fi
needed=(Xvfb)
[ -n "$wm" ] && needed+=(xdotool)
[ -n "$wm" ] && [ "$wm" != none ] && [ "$wm" != tiling ] && needed+=("$wm")
for program in "${needed[@]}"; do
    command -v "$program" >/dev/null || { echo "$program not installed: skipped"; exit 77; }
done

said=$(mktemp)
wmlog=$(mktemp)
wmhome=$(mktemp -d)
pids=()
program=""
# No process started here outlives the script, however the program ends and should the script be
# told to end (HUP, INT, TERM).  Each carries this run's mark in its environment, and so does every
# process it starts, at once or through a session bus, a daemon that left its process group
# included: /proc/PID/environ is what a process was started with.  At the end the window manager is
# killed with every process of its group (told to end as the server goes, fluxbox may deadlock in
# its signal handler and never end), the program with its group, the server told to end and killed
# should it not have within 10 s, and then every process still carrying the mark.
export TAVRIX_X_RUN="$$-${wmhome##*/}"
# Nor does anything start services to begin with: no process reaches a session bus (a desktop's in
# the environment would have the window manager read the desktop's settings and start services on
# it; with none, GLib and libdbus start one of their own through dbus-launch, a daemon that leaves
# the process group), GTK's accessibility bridge starts no at-spi launcher with a bus of its own,
# and GSettings keeps its settings in memory rather than in the dconf service.  xfwm4, which reads
# its settings through a session bus, gets a bus of its own below.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export NO_AT_BRIDGE=1
export GSETTINGS_BACKEND=memory
wms=()
# The processes carrying this run's mark (the listing's own do not).
marked() {
    local mark="TAVRIX_X_RUN=$TAVRIX_X_RUN"
    (
        unset TAVRIX_X_RUN
        grep -lzxF "$mark" /proc/[0-9]*/environ 2>/dev/null |
            sed -e 's|^/proc/||' -e 's|/environ$||'
    )
}
finish() {
    for pid in "${wms[@]}"; do kill -KILL -- "-$pid" "$pid" 2>/dev/null; done
    [ -n "$program" ] && kill -KILL -- "-$program" "$program" 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do
        for _ in $(seq 1 100); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
    done
    # Killed until none is left (one may start another meanwhile); a hang's deadline.
    for _ in $(seq 1 1200); do
        left=$(marked)
        [ -z "$left" ] && break
        kill -KILL $left 2>/dev/null
        sleep 0.1
    done
    for pid in "${wms[@]}" "${pids[@]}" $program; do wait "$pid" 2>/dev/null; done
    rm -f "$said" "$wmlog"
    rm -rf "$wmhome"
}
trap "finish 2>/dev/null" EXIT
trap "exit 129" HUP
trap "exit 130" INT
trap "exit 143" TERM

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
if [ "$wm" = tiling ]; then
    wmcommand=("${TAVRIX_BINARY_DIR:-}/tests/support/tiling_x_manager")
    [ -x "${wmcommand[0]}" ] || { echo "${wmcommand[0]} not built"; exit 1; }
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

# Killed 10 s after it is told to end, should it not.  Waited for in the background, so that the
# script ends at once when told to; the program keeps the script's standard input.  Once it has
# ended, what it left is found by the mark alone (its process group's number may be another's).
TAVRIX_WINDOW_MANAGER="$wm" QT_QPA_PLATFORM=xcb timeout -k 10 560 "$@" <&0 &
program=$!
wait "$program"
status=$?
program=""
exit "$status"
