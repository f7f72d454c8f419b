#!/usr/bin/env bash
# The camera wall walked as a screen reader walks it, in an X server and a session bus of its own.
# Exits 77 (skipped) when the tools are missing.
#   run_wall_screen_reader.sh VIEWER UNIT WORK_DIR
set -euo pipefail
viewer=$1 unit=$2 work=$3

if [ ! -x "$viewer" ] || [ ! -x "$unit" ]; then
    echo "wall screen reader walk skipped: the viewer or vidora-unit is not built in this configuration"
    exit 77
fi
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb-run)
command -v dbus-run-session >/dev/null || missing+=(dbus-run-session)
command -v xwininfo >/dev/null || missing+=(xwininfo)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi-bus-launcher)
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
    echo "wall screen reader walk skipped: missing ${missing[*]} (scripts/setup.sh installs them)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    dbus-run-session -- /usr/bin/python3 "$(dirname "$0")/wall_screen_reader.py" \
    --viewer "$viewer" --unit "$unit" --work "$work"
