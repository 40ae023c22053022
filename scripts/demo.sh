#!/usr/bin/env bash
# Tries Rediv Bot against the local practice site: starts the site on a free
# loopback port, runs the program on it, and stops the site when the program
# exits. As on the game's site, its pages need a login: press Uruchom and log
# in on the form in the browser pane with any name. The site's record of what
# the bot did is at <address>/__record.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
python="${PYTHON:-/usr/bin/python3}"
command -v "$python" >/dev/null || python=python3

coproc SITE { exec "$python" "$root/tools/practice-site/practice_site.py" --port 0; }
site_pid=$SITE_PID
trap 'kill "$site_pid" 2>/dev/null || true; wait "$site_pid" 2>/dev/null || true' EXIT

# The site's first line is its address.
if ! read -r -t 30 address <&"${SITE[0]}" || [[ "$address" != http://* ]]; then
  echo "demo: the practice site did not start" >&2
  exit 1
fi
echo "demo: practice site at $address (what the bot did: $address/__record)"
echo "demo: press Uruchom, then log in on the site's form in the browser pane with any name, as on the game's site"

status=0
REDIV_GAME_SITE="$address" bash "$root/scripts/run.sh" "$@" || status=$?
exit "$status"
