#!/usr/bin/env bash
# Installs what is needed, builds, prepares the data root beside the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/prepare-data.sh"
exec "${TAVRIX_BUILD_DIR:-$root/build}/Tavrix" "$@"
