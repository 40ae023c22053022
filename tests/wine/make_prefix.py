"""Creates the Wine prefix the other Wine tests share (once per build)."""

import wine_harness

display = wine_harness.Xvfb()
try:
    wine_harness.ensure_prefix(display.display)
finally:
    display.stop()
print("prefix ready:", wine_harness.PREFIX)
