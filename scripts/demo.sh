#!/usr/bin/env bash
# The demo: a simulated unit with 16 cameras and a demo user, and the viewer logged in to it in the
# sixteen-camera layout. With a display the viewer runs until you close it; without one it runs under
# Xvfb for a fixed time, saves a screenshot of the window and prints where.
# Then the window is shot at 780 x 580 and 1920 x 1080, each at scale factor 1 and 2 (QT_SCALE_FACTOR), in
# English (vidora-780x580-scale1.png, ..., vidora-1920x1080-scale2.png), and at 780 x 580 in each language
# (vidora-780x580-en.png, -de.png), all in build/demo/.
# At the end the viewer's picture statistics are printed.
#
#   scripts/demo.sh                 # 16 cameras, 25 pictures per second each
#   DEMO_SECONDS=30 scripts/demo.sh # how long the headless run lasts (default 20)
#   DEMO_SHOT_SECONDS=15 scripts/demo.sh # how long each sized shot runs before it is taken (default 10)
#   scripts/demo.sh WALL=1          # the camera wall: four units (vidora-unit --units 4) on one wall of two
#                                   # toured pages, 4 x 4 and 8 x 8; shots vidora-wall-page1.png and -page2.png
set -euo pipefail
cd "$(dirname "$0")/.."

for argument in "$@"; do
    case "$argument" in
    WALL=*) WALL=${argument#WALL=} ;;
    *) echo "demo: unknown argument $argument" >&2; exit 2 ;;
    esac
done

scripts/setup.sh
build_dir=${VIDORA_DEMO_BUILD_DIR:-build/release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDORA_BUILD_TESTS=OFF -DVIDORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target vidora vidora-unit

out_dir=${DEMO_OUT_DIR:-$PWD/build/demo}
mkdir -p "$out_dir"
work=$(mktemp -d)
unit_pid=""
cleanup() {
    [ -n "$unit_pid" ] && kill "$unit_pid" 2>/dev/null && wait "$unit_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The demo user's password goes in a configuration file, not on the unit's command line.
cat > "$work/unit.ini" <<INI
user=demo:demo
cameras=16
fps=25
name=DEMO-UNIT
pos=true
INI
if [ -n "${WALL:-}" ] && [ "$WALL" != 0 ]; then
    # Four units on 127.0.0.2 to 127.0.0.5 that ask no login, so that the wall needs no password.
    cat > "$work/unit.ini" <<INI
cameras=16
fps=10
name=SITE
units=4
no-login=true
INI
fi
"$build_dir/bin/vidora-unit" --config "$work/unit.ini" --address 127.0.0.2 --quiet &
unit_pid=$!
sleep 1
kill -0 "$unit_pid" 2>/dev/null || { echo "demo: vidora-unit did not start" >&2; exit 1; }

export VIDORA_CONFIG_DIR="$work/config"
export VIDORA_RUNTIME_DIR="$work/runtime"
export VIDORA_STATS_FILE="$out_dir/statistics.json"
export VIDORA_DEBUG_FILE="$out_dir/debug.log"
export VIDORA_BROADCAST_ADDRESS=127.255.255.255
rm -f "$VIDORA_STATS_FILE" "$VIDORA_DEBUG_FILE"
viewer=("$build_dir/bin/vidora" LIVE 127.0.0.2 1 2 demo demo LAYOUT=SIXTEEN)

if [ -n "${WALL:-}" ] && [ "$WALL" != 0 ]; then
    # Page 1: cameras 1 to 4 of each unit on a 4 x 4 grid, a unit to a row; page 2: all 64 cameras, 8 x 8.
    wall_file="$work/demo.vwall"
    seconds=${DEMO_SECONDS:-20}
    python3 - "$wall_file" "$seconds" <<'PY'
import json, sys
units = [{"address": "127.0.0.%d" % (u + 2), "port": 8234, "user": "", "name": "Site %d" % (u + 1)} for u in range(4)]
page1 = [{"unit": t // 4, "camera": t % 4 + 1} for t in range(16)]
page2 = [{"unit": t // 16, "camera": t % 16 + 1} for t in range(64)]
wall = {"format": "vidora-wall", "version": 1, "tourSeconds": int(sys.argv[2]), "units": units,
        "pages": [{"title": "Entrances", "grid": {"columns": 4, "rows": 4}, "tiles": page1},
                  {"title": "Everything", "grid": {"columns": 8, "rows": 8}, "tiles": page2}]}
open(sys.argv[1], "w").write(json.dumps(wall, indent=1))
PY
    wall_viewer=("$build_dir/bin/vidora" --wall "$wall_file")
    if [ -n "${DISPLAY:-}" ] && [ -z "${DEMO_HEADLESS:-}" ]; then
        echo "demo: close the Vidora window to end the wall demo"
        "${wall_viewer[@]}"
        exit 0
    fi
    echo "demo: no display; running the camera wall under Xvfb for 2 x $seconds seconds"
    # The wall tours its pages every $seconds seconds: each page is shot halfway through its turn.
    cat > "$work/wall.sh" <<'RUN'
"$@" &
viewer_pid=$!
half=$((DEMO_RUN_SECONDS / 2))
sleep "$half"
window=$(xwininfo -root -tree | awk '/"Camera Wall/ {print $1; exit}')
import -window "${window:-root}" "$DEMO_OUT/vidora-wall-page1.png" || echo "demo: screenshot failed" >&2
sleep "$DEMO_RUN_SECONDS"
import -window "${window:-root}" "$DEMO_OUT/vidora-wall-page2.png" || echo "demo: screenshot failed" >&2
kill -TERM "$viewer_pid"
wait "$viewer_pid"
RUN
    rm -f "$out_dir"/vidora-wall-page*.png
    DEMO_RUN_SECONDS="$seconds" DEMO_OUT="$out_dir" \
        xvfb-run -a -s "-screen 0 1600x1000x24" bash "$work/wall.sh" "${wall_viewer[@]}" 2>/dev/null || true
    for file in "$out_dir"/vidora-wall-page*.png; do
        [ -f "$file" ] && echo "demo: camera wall saved to $file"
    done
    echo "demo: statistics of the run ($VIDORA_STATS_FILE):"
    cat "$VIDORA_STATS_FILE" 2>/dev/null || echo "demo: no statistics were written"
    echo
    exit 0
fi

if [ -n "${DISPLAY:-}" ] && [ -z "${DEMO_HEADLESS:-}" ]; then
    echo "demo: close the Vidora window to end the demo"
    "${viewer[@]}"
else
    seconds=${DEMO_SECONDS:-20}
    screenshot="$out_dir/vidora-demo.png"
    echo "demo: no display; running the viewer under Xvfb for $seconds seconds"
    # Runs inside the virtual display: the viewer, then a screenshot of its window, then a clean close.
    cat > "$work/headless.sh" <<'RUN'
"$@" &
viewer_pid=$!
sleep "$DEMO_RUN_SECONDS"
window=$(xwininfo -root -tree | awk '/\("vidora"/ {print $1; exit}')
import -window "${window:-root}" "$DEMO_SCREENSHOT" || echo "demo: screenshot failed" >&2
kill -TERM "$viewer_pid"
wait "$viewer_pid"
RUN
    DEMO_RUN_SECONDS="$seconds" DEMO_SCREENSHOT="$screenshot" \
        xvfb-run -a -s "-screen 0 1280x960x24" bash "$work/headless.sh" "${viewer[@]}" 2>/dev/null || true
    [ -f "$screenshot" ] && echo "demo: screenshot saved to $screenshot"
fi

# The window at both sizes (the minimum 780 x 580 and 1920 x 1080) and both scale factors, then at its
# minimum size in German. Each shot runs the viewer on a virtual screen just as large as the window in
# device pixels, with its own settings file naming the language.
cat > "$work/shot.sh" <<'RUN'
"$@" -geometry "$DEMO_GEOMETRY+0+0" &
viewer_pid=$!
sleep "$DEMO_RUN_SECONDS"
window=$(xwininfo -root -tree | awk '/\("vidora"/ {print $1; exit}')
import -window "${window:-root}" "$DEMO_SCREENSHOT" || echo "demo: screenshot failed" >&2
kill -TERM "$viewer_pid"
wait "$viewer_pid"
RUN
# shot NAME WIDTHxHEIGHT SCALE LANGUAGE
shot() {
    local name=$1 size=$2 scale=$3 language=$4
    local width=${size%x*} height=${size#*x}
    local config="$work/config-$name" file="$out_dir/$name.png"
    mkdir -p "$config"
    printf '[Viewer]\nLanguage=%s\n' "$language" > "$config/vidora.ini"
    rm -f "$file"
    VIDORA_CONFIG_DIR="$config" VIDORA_STATS_FILE="$work/stats-$name.json" \
        VIDORA_DEBUG_FILE="$work/debug-$name.log" DEMO_RUN_SECONDS=${DEMO_SHOT_SECONDS:-10} \
        DEMO_GEOMETRY="$size" DEMO_SCREENSHOT="$file" QT_SCALE_FACTOR="$scale" \
        xvfb-run -a -s "-screen 0 $((width * scale))x$((height * scale))x24" \
        bash "$work/shot.sh" "${viewer[@]}" 2>/dev/null || true
    if [ -f "$file" ]; then
        echo "demo: $size at scale $scale ($language) saved to $file"
    fi
}
for size in 780x580 1920x1080; do
    for scale in 1 2; do
        shot "vidora-$size-scale$scale" "$size" "$scale" en
    done
done
# The minimum size in each language keeps its own names.
rm -f "$out_dir/vidora-780x580-en.png"
if [ -f "$out_dir/vidora-780x580-scale1.png" ]; then
    cp "$out_dir/vidora-780x580-scale1.png" "$out_dir/vidora-780x580-en.png"
fi
shot vidora-780x580-de 780x580 1 de

echo "demo: statistics of the run ($VIDORA_STATS_FILE):"
cat "$VIDORA_STATS_FILE" 2>/dev/null || echo "demo: no statistics were written"
echo
