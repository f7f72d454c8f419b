#!/usr/bin/env bash
# The wall's passwords against a real Secret Service, never the user's own: a private D-Bus session bus
# (dbus-run-session) and gnome-keyring-daemon, unlocked with a throw-away password, with HOME and every
# XDG folder in a temporary folder of this run. Afterwards every file the run left (the wall file, the
# settings, the debug file, the keyring's own files) is searched for the password.
#
#   keyring_test.sh <wall_keyring_tests> keyring   the round trip through the Secret Service
#   keyring_test.sh <wall_keyring_tests> none      no session bus at all: passwords in memory only
#   keyring_test.sh <wall_keyring_tests> silent    a private bus whose Secret Service (the test) never answers
set -euo pipefail

binary=$1
mode=$2

fail() {
    echo "keyring_test: $*" >&2
    exit 1
}

# Inside a private session bus without a keyring daemon: the test plays a Secret Service that hangs.
if [ "$mode" = inside-silent ]; then
    "$binary" --gtest_filter='SilentKeyring.*'
    exit $?
fi

# Inside the private session bus: the keyring daemon, then the tests.
if [ "$mode" = inside ]; then
    keyring_password=$(head -c 24 /dev/urandom | base64)
    printf '%s' "$keyring_password" |
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$VIDORA_TEST_WORK/daemon.log" 2>&1 &
    daemon=$!
    trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true' EXIT
    owned=no
    for _ in $(seq 1 200); do
        if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
            owned=yes
            break
        fi
        kill -0 "$daemon" 2>/dev/null || break
        sleep 0.05
    done
    [ "$owned" = yes ] || { cat "$VIDORA_TEST_WORK/daemon.log" >&2; fail "the keyring daemon did not come up"; }
    "$binary" --gtest_filter='KeyringRoundTrip.*'
    exit $?
fi

command -v dbus-run-session >/dev/null || fail "dbus-run-session is missing (scripts/setup.sh)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VIDORA_TEST_WORK=$work
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Nothing of a desktop session reaches the run: no display to start a bus from, no desktop that would
# choose another keyring, no keyring of the user's.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
    GNOME_KEYRING_CONTROL DBUS_SESSION_BUS_ADDRESS
export VIDORA_CONFIG_DIR=$work/vidora-config VIDORA_DEBUG_FILE=$work/debug.txt VIDORA_TEST_WALL_DIR=$work/walls
export VIDORA_TEST_SECRET="wall-$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"

case $mode in
keyring)
    command -v gnome-keyring-daemon >/dev/null || fail "gnome-keyring-daemon is missing (scripts/setup.sh)"
    command -v secret-tool >/dev/null || fail "secret-tool is missing (scripts/setup.sh)"
    dbus-run-session -- "$0" "$binary" inside
    grep -q 'WallCredentials: password for .* stored in the keyring' "$VIDORA_DEBUG_FILE" ||
        fail "the debug file does not tell of the stored password"
    ;;
silent)
    dbus-run-session -- "$0" "$binary" inside-silent
    grep -q 'WallCredentials: the keyring did not answer (no answer in .* ms)' "$VIDORA_DEBUG_FILE" ||
        fail "the debug file does not tell that the keyring did not answer"
    ;;
none)
    # A bus address where nothing listens: no Secret Service can answer, and none can be started.
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$binary" --gtest_filter='NoKeyring.*'
    grep -q 'WallCredentials: .*passwords are kept in memory until Vidora closes' "$VIDORA_DEBUG_FILE" ||
        fail "the debug file does not tell that passwords are kept in memory"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac

# What the search looks at must be there, or finding nothing proves nothing.
if [ "$mode" != silent ]; then
    [ -s "$VIDORA_TEST_WALL_DIR/site.vwall" ] || fail "no wall file was written"
    grep -q 'Recent1' "$VIDORA_CONFIG_DIR/QX/VQRC.ini" || fail "no recent wall was written to the settings"
fi
[ -s "$VIDORA_DEBUG_FILE" ] || fail "no debug file was written"
if grep -rlF -- "$VIDORA_TEST_SECRET" "$work"; then
    fail "the password is written in the clear in the files above"
fi
echo "keyring_test: $mode: no password in any file"
