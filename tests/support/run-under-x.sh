#!/usr/bin/env bash
# Runs a window test program under a real X server (Xvfb) of its own, on a display the server
# chooses (so that tests run side by side never share one), then ends the server.  With
# --window-manager, openbox manages the windows (frames them, moves the keyboard between them as a
# desktop does) and the pointer rests away from them, as a typist's does.
#   run-under-x.sh [--window-manager] PROGRAM [ARGS...]
# Exits 77 (skipped) where Xvfb, or with --window-manager openbox or xdotool, is not installed;
# scripts/install-deps.sh installs them.
set -u
wm=0
if [ "${1:-}" = --window-manager ]; then
    wm=1
    shift
fi
needed=(Xvfb)
[ $wm = 1 ] && needed+=(openbox xdotool)
for program in "${needed[@]}"; do
    command -v "$program" >/dev/null || { echo "$program not installed: skipped"; exit 77; }
done

said=$(mktemp)
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -f "$said"
}
trap finish EXIT

# The server writes the number of the display it chose on descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$said" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 600); do
    [ -s "$said" ] && break
    sleep 0.1
done
d=$(head -n 1 "$said")
[ -n "$d" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$d"

if [ $wm = 1 ]; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    # Managing once it tells the desktop's current workspace.
    managing=0
    for _ in $(seq 1 600); do
        xdotool get_desktop >/dev/null 2>&1 && { managing=1; break; }
        sleep 0.1
    done
    [ $managing = 1 ] || { echo "openbox never managed the display"; exit 1; }
    xdotool mousemove 1270 1010 || { echo "xdotool could not move the pointer"; exit 1; }
fi

QT_QPA_PLATFORM=xcb timeout 560 "$@"
