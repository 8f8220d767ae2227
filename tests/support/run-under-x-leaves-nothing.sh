#!/usr/bin/env bash
# Checks from outside that run-under-x.sh leaves no process behind: runs it with the window manager
# NAME around a small program that runs the Qt program OTHER_X_CLIENT (tests/support/other_x_client)
# for a moment, starts a daemon of its own (in a session of its own, out of the program's process
# group) and then ends as a test program may: exits, fails, crashes, or hangs until the script is
# told to end.  Every process started meanwhile inherits a mark in its environment, which this
# script does not carry; once run-under-x.sh has ended, none may be left.  Nor may anything have
# started the accessibility launcher or the dconf service at all, or asked dbus-launch for a
# session bus of its own (GLib and libdbus do where no session bus is named; a stand-in for
# dbus-launch tells).  Names and kills what it finds; exits 77 where run-under-x.sh skips.
#   run-under-x-leaves-nothing.sh NAME [OTHER_X_CLIENT]
set -u
here=$(cd "$(dirname "$0")" && pwd)
wm=${1:?window manager}
client=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
mkdir "$work/bin"
printf '#!/bin/sh\necho "$0 $*" >>"%s/autolaunched"\nexit 1\n' "$work" >"$work/bin/dbus-launch"
chmod +x "$work/bin/dbus-launch"

# The processes carrying the mark $1, "pid command" a line.
carrying() {
    local environ pid
    for environ in $(grep -lzxF "TAVRIX_LEAK_PROBE=$1" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

# The program: runs the Qt program (told to quit at once), notes the names of the processes of the
# run so far, starts its daemon, says it has started and ends as $2 says.
program='
[ -n "$3" ] && echo quit | "$3" >/dev/null 2>&1
for environ in $(grep -lzxF "TAVRIX_LEAK_PROBE=$TAVRIX_LEAK_PROBE" /proc/[0-9]*/environ \
                  2>/dev/null); do
    pid=${environ#/proc/}
    cat "/proc/${pid%/environ}/comm" 2>/dev/null
done >"$1/services"
setsid sleep 600 </dev/null >/dev/null 2>&1 &
touch "$1/started"
case "$2" in
    exits) exit 0 ;;
    fails) exit 3 ;;
    crashes) ulimit -c 0; kill -SEGV $$ ;;
    hangs) sleep 600 ;;
esac
'

for ending in exits fails crashes hangs; do
    probe="$$-$ending-${work##*/}"
    rm -f "$work/started" "$work/services"
    rm -f "$work/autolaunched"
    env -u DBUS_SESSION_BUS_ADDRESS PATH="$work/bin:$PATH" TAVRIX_LEAK_PROBE="$probe" \
        "$here/run-under-x.sh" --window-manager "$wm" \
        sh -c "$program" program "$work" "$ending" "$client" </dev/null >"$work/output" 2>&1 &
    script=$!
    if [ "$ending" = hangs ]; then
        # Told to end once the program runs, as a test runner ends a test; a hang's deadline.
        for _ in $(seq 1 1200); do
            [ -e "$work/started" ] || ! kill -0 "$script" 2>/dev/null && break
            sleep 0.1
        done
        kill -TERM "$script" 2>/dev/null
    fi
    wait "$script"
    status=$?
    if [ "$status" = 77 ]; then
        cat "$work/output"
        exit 77
    fi
    if [ ! -e "$work/started" ]; then
        echo "$wm, program that $ending: it never ran (exit status $status):"
        cat "$work/output"
        failed=1
    fi
    # The program's own end told as its own: a failure never reported as success.
    case "$ending:$status" in
        exits:0 | fails:3 | crashes:[1-9]* | hangs:[1-9]*) ;;
        *)
            echo "$wm, program that $ending: run-under-x.sh exited with $status"
            failed=1
            ;;
    esac
    left=$(carrying "$probe")
    if [ -n "$left" ]; then
        echo "$wm, program that $ending: left running:"
        echo "$left"
        kill -KILL $(echo "$left" | cut -d' ' -f1) 2>/dev/null
        failed=1
    fi
    started=$(grep -xE 'at-spi.*|dconf-service' "$work/services" 2>/dev/null)
    if [ -n "$started" ]; then
        echo "$wm, program that $ending: started" $started
        failed=1
    fi
    if [ -e "$work/autolaunched" ]; then
        echo "$wm, program that $ending: asked for a session bus of its own:"
        cat "$work/autolaunched"
        failed=1
    fi
done
[ "$failed" = 0 ] && echo "run-under-x.sh --window-manager $wm left nothing running"
exit "$failed"
