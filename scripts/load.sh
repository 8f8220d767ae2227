#!/usr/bin/env bash
# Loads the machine as a busy developer machine or a shared CI runner is: N busy processes
# (default twice the cores), each ending by itself after at most LOAD_SECONDS (default 2 hours).
#
#   scripts/load.sh start [N]        starts the load in the background (its process ids go to
#                                    $LOAD_PIDFILE, default /tmp/tavrix-load.<user>.pids)
#   scripts/load.sh stop             stops the load started by "start"
#   scripts/load.sh run [N] -- CMD…  runs CMD under the load and stops the load when CMD ends
#                                    (also when interrupted); exits with CMD's status
#
# For example, the test suite on a busy machine:
#   scripts/load.sh run -- bash -c 'cd build && QT_QPA_PLATFORM=offscreen ctest --parallel 16 --timeout 600'
set -euo pipefail

pidfile="${LOAD_PIDFILE:-/tmp/tavrix-load.$(id -un).pids}"
seconds="${LOAD_SECONDS:-7200}"

start_load() {
    local n="${1:-$(($(nproc) * 2))}"
    if [[ -s "$pidfile" ]]; then
        echo "load.sh: a load is already running ($pidfile); stop it first" >&2
        return 1
    fi
    : >"$pidfile"
    for ((i = 0; i < n; i++)); do
        # A shell busy loop bounded in time: never outlives the run by more than LOAD_SECONDS.
        timeout "$seconds" sh -c 'while :; do :; done' &
        echo $! >>"$pidfile"
    done
    echo "load.sh: $n busy processes for at most ${seconds}s (pids in $pidfile)"
}

stop_load() {
    [[ -f "$pidfile" ]] || return 0
    local pid
    while read -r pid; do
        [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    done <"$pidfile"
    rm -f "$pidfile"
}

case "${1:-}" in
start)
    start_load "${2:-}"
    ;;
stop)
    stop_load
    ;;
run)
    shift
    n=""
    if [[ "${1:-}" != "--" && -n "${1:-}" ]]; then
        n="$1"
        shift
    fi
    [[ "${1:-}" == "--" ]] && shift
    if [[ $# -eq 0 ]]; then
        echo "usage: load.sh run [N] -- command…" >&2
        exit 2
    fi
    start_load "$n"
    trap stop_load EXIT INT TERM
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
*)
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
