#!/usr/bin/env bash
# Long soak and fault run of the real Linux program (tests/soak/soak_run.py).
# Usage: bash scripts/soak.sh [MINUTES] [BUILD_DIR]     (60 and build/linux by default)
# For `make soak MINUTES=60`.  Writes the report to BUILD_DIR/soak-report.md;
# exit status 0 when every check passed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-60}"
build="${2:-build/linux}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
for built in rediv-bot rediv_xrecord_events; do
  if [ ! -x "$build/$built" ]; then
    echo "soak: $build/$built is not built (make build-linux)" >&2
    exit 2
  fi
done
mkdir -p "$build/soak"
echo "soak: $minutes minutes; report in $build/soak-report.md" >&2
REDIV_SOAK_LOGDIR="$build/soak" exec /usr/bin/python3 "$root/tests/soak/soak_run.py" \
  --program "$build/rediv-bot" --recorder "$build/rediv_xrecord_events" --site "$root/tools/practice-site/practice_site.py" \
  --minutes "$minutes" --report "$build/soak-report.md"
