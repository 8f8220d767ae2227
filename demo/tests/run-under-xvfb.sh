#!/usr/bin/env bash
# Runs a window test program under a real X server (Xvfb) on a free display, then ends the server.
#   run-under-xvfb.sh PROGRAM [ARGS...]
# Exits 77 (skipped) where Xvfb is not installed.
set -u
command -v Xvfb >/dev/null || { echo "Xvfb not installed: skipped"; exit 77; }
d=120
while [ -e "/tmp/.X$d-lock" ] || [ -e "/tmp/.X11-unix/X$d" ]; do d=$((d + 1)); done
Xvfb ":$d" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X$d" ] && break
    sleep 0.1
done
DISPLAY=":$d" QT_QPA_PLATFORM=xcb timeout 560 "$@"
