#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.  Idempotent and quiet:
# the package lists are refreshed only when a package is missing.
set -euo pipefail

packages=(
    build-essential binutils cmake ninja-build pkg-config ccache clang-format
    qt6-base-dev qt6-translations-l10n
    libsqlite3-dev sqlite3 python3
    libxlsxwriter-dev libzip-dev libpugixml-dev zlib1g-dev
    libsodium-dev
    libreoffice-calc-nogui poppler-utils
    libcups2-dev cups-daemon cups-client printer-driver-cups-pdf
    libgtest-dev libgmock-dev
    fonts-noto-cjk fonts-arphic-ukai
    xdg-utils
    xvfb xauth openbox fluxbox xfwm4 metacity dbus-daemon xdotool libxcb1-dev libxcb-xkb-dev
    xdg-utils
    desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
