#!/usr/bin/env bash
# Runs a screen reader walk (a Python script driving the viewer through its accessibility tree) in an X
# server and a session bus of its own, so that it never touches the desktop of whoever runs the tests.
# Exits 77 (skipped) when the tools are missing.
#   run_screen_reader.sh WALK_SCRIPT VIEWER UNIT WORK_DIR
set -euo pipefail
walk=$1 viewer=$2 unit=$3 work=$4
name=$(basename "$walk" .py)

if [ ! -x "$viewer" ] || [ ! -x "$unit" ]; then
    echo "$name skipped: the viewer or vidora-unit is not built in this configuration"
    exit 77
fi
missing=()
command -v xvfb-run >/dev/null || missing+=(xvfb-run)
command -v dbus-run-session >/dev/null || missing+=(dbus-run-session)
command -v xwininfo >/dev/null || missing+=(xwininfo)
[ -x /usr/libexec/at-spi-bus-launcher ] || missing+=(at-spi-bus-launcher)
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || missing+=(python3-pyatspi)
if [ ${#missing[@]} -gt 0 ]; then
    echo "$name skipped: missing ${missing[*]} (scripts/setup.sh installs them)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    dbus-run-session -- /usr/bin/python3 "$walk" \
    --viewer "$viewer" --unit "$unit" --work "$work"
