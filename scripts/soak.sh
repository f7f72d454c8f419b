#!/usr/bin/env bash
# The soak: the demo's unit (16 cameras x 25 pictures a second) and the viewer logged in to it (offscreen,
# sixteen-camera layout) for MINUTES, the resident memory and open files of both sampled from /proc every
# 10 seconds; then CYCLES connect/disconnect cycles of the same viewer (Disconnect and Connect pressed by
# local control datagrams, each connect waiting for pictures) with the same figures before and after.
# The report with the growth goes to build/soak/report.txt and report.json (every sample). Exits non-zero
# when either program ended early, a cycle stalled, or either did not exit cleanly at the end.
#
#   scripts/soak.sh 30          # 30 minutes, then 1,000 cycles
#   SOAK_CYCLES=100 scripts/soak.sh 2
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:?usage: scripts/soak.sh MINUTES}

scripts/setup.sh
build_dir=${VIDORA_DEMO_BUILD_DIR:-build/release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVIDORA_BUILD_TESTS=OFF -DVIDORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target vidora vidora-unit

python3 scripts/soak.py --minutes "$minutes" --cycles "${SOAK_CYCLES:-1000}" --build-dir "$build_dir" \
    --out-dir "${SOAK_OUT_DIR:-$PWD/build/soak}"
