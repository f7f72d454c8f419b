#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and quiet: does nothing when all are present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev
    # translations: lupdate and lrelease, and the LinguistTools CMake package
    qt6-l10n-tools qt6-tools-dev
    libjpeg62-turbo-dev libxcb1-dev
    # AVI clips (FFmpeg) and sound (Qt Multimedia); ffprobe, a PulseAudio null sink and sox for their tests
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev qt6-multimedia-dev
    ffmpeg pulseaudio pulseaudio-utils sox
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils imagemagick
    python3
    # the screen reader session: the accessibility bus, a session bus and an AT-SPI client
    at-spi2-core dbus-daemon python3-pyatspi
    # the camera wall's passwords: QtKeychain on the Secret Service (libsecret, which QtKeychain loads at run
    # time), and for its tests a keyring daemon on a private session bus and secret-tool to look inside it
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools
    # packages and their checks
    dpkg-dev desktop-file-utils appstream shared-mime-info man-db
    # libFuzzer
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
