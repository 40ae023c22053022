#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present it only runs dpkg-query and returns.
set -euo pipefail

# The desktops the end-to-end tests run under, each with its own packages:
# the "packages" lines of tools/harness/desktops.json (each on one line).
desktops_json="$(dirname "$0")/../tools/harness/desktops.json"
read -r -a desktop_pkgs <<< "$(sed -n 's/^ *"packages": *\[\(.*\)\], *$/\1/p' "$desktops_json" | tr -d '",' | tr '\n' ' ')"
if [ "${1:-}" = --desktop-packages ]; then
  printf '%s\n' "${desktop_pkgs[@]}" | sort -u
  exit 0
fi

linux_pkgs=(build-essential cmake ninja-build pkg-config python3 libgtest-dev libgmock-dev
  libbenchmark-dev libgtk-3-dev libwebkit2gtk-4.1-dev libxtst-dev libxi-dev libxss-dev libjpeg-dev
  libx11-xcb-dev libxcb1-dev libxcb-shape0-dev libxext-dev
  xvfb xdotool x11-utils fonts-liberation dbus dbus-x11 imagemagick clang libclang-rt-14-dev xclip
  python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0 at-spi2-core dpkg-dev desktop-file-utils man-db nodejs
  "${desktop_pkgs[@]}"
  libxdamage-dev  # the benchmark that times the X/Y readout's paint (tools/harness/c/readout_damage.c)
  i3lock)  # a real X screen locker: over the clicks in the background, and in the lock test
win_pkgs=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
  xkb-data x11-xkb-utils)  # the Wine tests give their displays a Polish keyboard

want=("${linux_pkgs[@]}")
if [ "${REDIV_SKIP_WIN32:-0}" != 1 ]; then want+=("${win_pkgs[@]}"); fi

missing=()
for p in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
# The Windows build compiles libjpeg from Debian's source package, which
# needs the source lists fetched at least once.
need_sources=0
if [ "${REDIV_SKIP_WIN32:-0}" != 1 ] && ! ls /var/lib/apt/lists/*Sources* >/dev/null 2>&1; then
  need_sources=1
fi
[ ${#missing[@]} -eq 0 ] && [ $need_sources -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
[ ${#missing[@]} -eq 0 ] || echo "setup: installing ${missing[*]}"
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
fi
# Source packages are needed to cross-build libjpeg for Windows.
if ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q 'deb-src' /etc/apt/sources.list.d/debian.sources; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
