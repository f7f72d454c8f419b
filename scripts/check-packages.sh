#!/usr/bin/env bash
# Checks the Debian packages built in BUILD_DIR (cpack) as a person installing them would: installs them
# with apt-get (so every dependency must resolve on Debian 12), starts the installed programs, validates
# the desktop entry, the MIME type, the AppStream metainfo and the manual pages, then removes the packages.
# Without root (no apt-get) the packages are unpacked into a scratch root instead.
#   scripts/check-packages.sh BUILD_DIR
set -euo pipefail
build_dir=$1
shopt -s nullglob
debs=("$build_dir"/vidora_*.deb "$build_dir"/vidora-unit_*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "packages: expected vidora and vidora-unit in $build_dir, found: ${debs[*]:-none}" >&2; exit 1; }

for deb in "${debs[@]}"; do
    echo "packages: $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
dpkg-deb -f "$build_dir"/vidora_*.deb Depends | grep -q libqt6widgets6 ||
    { echo "packages: vidora does not depend on Qt Widgets: the dependencies were not worked out" >&2; exit 1; }

scratch=$(mktemp -d)
installed=""
cleanup() {
    [ -n "$installed" ] && dpkg -r vidora vidora-unit >/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    root=""
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $(realpath "${debs[@]}") >/dev/null
    installed=yes
else
    root=$scratch/root
    for deb in "${debs[@]}"; do dpkg-deb -x "$deb" "$root"; done
fi
prefix=$root/usr

# The programs start: the unit and the exporter print their help, the viewer shows its usage box offscreen
# and ends.
unit_help=$("$prefix/bin/vidora-unit" --help)
[[ "$unit_help" == *"simulated video recorder"* ]] ||
    { echo "packages: the installed vidora-unit --help did not run" >&2; exit 1; }
export_help=$("$prefix/bin/vidora-export" --help)
[[ "$export_help" == *"Usage: vidora-export"* ]] ||
    { echo "packages: the installed vidora-export --help did not run" >&2; exit 1; }
QT_QPA_PLATFORM=offscreen VIDORA_DIALOG_ANSWER=ok VIDORA_CONFIG_DIR="$scratch/config" \
    VIDORA_RUNTIME_DIR="$scratch/runtime" VIDORA_DEBUG_FILE="$scratch/debug.log" \
    timeout 60 "$prefix/bin/vidora" HELP
grep -q "Valid command line parameters" "$scratch/debug.log" ||
    { echo "packages: the installed viewer did not show its usage" >&2; exit 1; }

# Desktop integration.
desktop-file-validate "$prefix/share/applications/org.vidora.Vidora.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vidora.Vidora.metainfo.xml" >/dev/null
mkdir -p "$scratch/mime/packages"
cp "$prefix/share/mime/packages/org.vidora.Vidora.xml" "$scratch/mime/packages/"
update-mime-database "$scratch/mime" >/dev/null 2>&1
grep -q '^50:application/x-vidora-connection:\*\.qxv$' "$scratch/mime/globs2" ||
    { echo "packages: the MIME type does not claim *.qxv" >&2; exit 1; }
grep -q '^80:application/x-vidora-archive:\*\.qxi$' "$scratch/mime/globs2" ||
    { echo "packages: the MIME type does not claim *.qxi" >&2; exit 1; }
grep -q '^80:application/x-vidora-archive:\*\.qxi\[0-9\]\[0-9\]\[0-9\]\[0-9\]$' "$scratch/mime/globs2" ||
    { echo "packages: the MIME type does not claim the parts of a split archive" >&2; exit 1; }
[ -f "$prefix/share/icons/hicolor/scalable/apps/org.vidora.Vidora.svg" ] ||
    { echo "packages: no icon" >&2; exit 1; }

# Manual pages render without a warning.
for page in vidora vidora-unit vidora-export; do
    file=$prefix/share/man/man1/$page.1
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || { echo "packages: $page.1: $warnings" >&2; exit 1; }
done
echo "packages: installed, started, desktop entry, MIME type, metainfo and manual pages valid"
