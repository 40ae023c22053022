#!/usr/bin/env bash
# Benchmarks of Rediv Bot on a real X desktop (Xvfb) against the practice
# site, each next to the least a program can do for the same job; see
# bench/real/desktop_bench.py.  Prints a markdown table and writes it to
# bench/last-results.md.
#
# Usage: bash bench/real_desktop.sh BUILD_DIR
#   BUILD_DIR holds rediv-bot (build/linux by default).
# Environment: REDIV_BENCH_BURSTS (20), REDIV_BENCH_IDLE_S (60),
#   REDIV_BENCH_STARTS (5), REDIV_BENCH_PAGE_BURSTS (8: the real-pointer bursts
#   timed by the page on each desktop), REDIV_BENCH_BG_BURSTS (8: the
#   background bursts on each desktop and page), REDIV_BENCH_NIGHT_LOADS (3000: the page loads of
#   the night's memory, 100 or fewer leaves it out), REDIV_BENCH_WM (xfwm4: the window manager the
#   bursts are made under beside the bare server).  Needs Xvfb, xdotool,
#   xdpyinfo, xprop, xwininfo, the window manager, dbus-run-session, python3-gi
#   with gir1.2-atspi-2.0, cc and the
#   development files of gtk+-3.0, webkit2gtk-4.1, x11, xtst and xext.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${1:-build/linux}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
program="$build/rediv-bot"
tools="$build/bench-real"

if [ ! -x "$program" ]; then
  echo "real_desktop: $program is not built (make build-linux)" >&2
  exit 1
fi
missing=()
for tool in Xvfb xdotool xdpyinfo xprop xwininfo "${REDIV_BENCH_WM:-xfwm4}" dbus-run-session cc pkg-config; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
# The night's memory reads the program's progress bar through the accessibility bus.
/usr/bin/python3 -c "import gi; gi.require_version('Atspi', '2.0')" 2>/dev/null || missing+=("python3-gi with gir1.2-atspi-2.0")
if [ ${#missing[@]} -gt 0 ]; then
  echo "real_desktop: missing ${missing[*]} (scripts/setup.sh installs what the benchmarks use); no desktop benchmarks" >&2
  exit 1
fi

mkdir -p "$tools"
x11="$(pkg-config --cflags --libs x11 xtst)"
cflags="-O2 -Wall -Wextra -Werror"
# shellcheck disable=SC2086
{
  cc $cflags -o "$tools/xrecord_bursts" "$root/tools/harness/c/xrecord_bursts.c" $x11
  cc $cflags -o "$tools/xrecord_requests" "$root/tools/harness/c/xrecord_requests.c" $x11
  cc $cflags -o "$tools/xtest_burst" "$root/tools/harness/c/xtest_burst.c" $x11 $(pkg-config --cflags --libs xext)
  cc $cflags -o "$tools/idle_query" "$root/tools/harness/c/idle_query.c" $(pkg-config --cflags --libs x11)
  cc $cflags -o "$tools/idle_gtk" "$root/tools/harness/c/idle_gtk.c" $(pkg-config --cflags --libs gtk+-3.0 x11)
  cc $cflags -o "$tools/autopilot" "$root/tools/harness/c/autopilot.c" $x11
  cc $cflags -o "$tools/webkit_min" "$root/tools/harness/c/webkit_min.c" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
  cc $cflags -o "$tools/readout_damage" "$root/tools/harness/c/readout_damage.c" $(pkg-config --cflags --libs x11 xtst xdamage)
}
# Raw figures of an earlier run must not stand in for a part of this one that did not end.
rm -f "$tools/results.json" "$tools/background-results.json"

# A night's page loads take about a quarter of a second each.
echo "real_desktop: about $(( ${REDIV_BENCH_BURSTS:-20} * 17 + ${REDIV_BENCH_IDLE_S:-60} + ${REDIV_BENCH_NIGHT_LOADS:-3000} / 4 + 160 + 50 * ${REDIV_BENCH_PAGE_BURSTS:-8} + 90 * ${REDIV_BENCH_BG_BURSTS:-8} )) s of measuring" >&2
# desktop_bench.py runs itself inside a D-Bus session of its own.
/usr/bin/python3 "$here/real/desktop_bench.py" \
  --program "$program" --tools "$tools" --site "$root/tools/practice-site/practice_site.py" \
  --out "$here/last-results.md" --raw "$tools/results.json" 2> >(grep --line-buffered -v -e '^dbus-daemon' -e 'SpiRegistry' >&2) \
  || status=$?

status=${status:-0}

# A whole pipe burst clicked in the background against bare XTest, timed by
# the page; its own section of the same results file.
/usr/bin/python3 "$here/real/background_bench.py" \
  --program "$program" --tools "$tools" --site "$root/tools/practice-site/practice_site.py" \
  --out "$here/last-results.md" --raw "$tools/background-results.json" 2> >(grep --line-buffered -v -e '^dbus-daemon' -e 'SpiRegistry' >&2) \
  || status=$?
# The memory of one, two and three programs side by side in the background,
# each logged in as its own player; its own section of the same file.
/usr/bin/python3 "$here/real/programs_memory.py" \
  --program "$program" --site "$root/tools/practice-site/practice_site.py" \
  --out "$here/last-results.md" 2> >(grep --line-buffered -v -e '^dbus-daemon' -e 'SpiRegistry' >&2) \
  || status=$?

# The main figures of both, side by side at the top of the results file.
/usr/bin/python3 "$here/real/glance.py" --main "$tools/results.json" --background "$tools/background-results.json" \
  --out "$here/last-results.md" || { glance=$?; [ "$status" -ne 0 ] || status=$glance; }
exit "$status"
