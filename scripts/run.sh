#!/usr/bin/env bash
# Runs Rediv Bot on this desktop, against the game site it was built for or
# the one REDIV_GAME_SITE names. Needs an X11 desktop (the program moves the
# real mouse pointer through XTest).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="${REDIV_PROGRAM:-$root/build/linux/rediv-bot}"
if [ ! -x "$program" ]; then
  echo "run: $program is not built yet (make build-linux)" >&2
  exit 1
fi

# A desktop session normally has a D-Bus session bus; without one (a bare X
# server, ssh -X) give the program its own.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  exec dbus-run-session -- "$program" "$@"
fi
exec "$program" "$@"
