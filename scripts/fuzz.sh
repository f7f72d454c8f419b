#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer; build/fuzz) and runs
# each for the given time, starting from the seed corpus in fuzz/corpus/<target>/ and what earlier runs
# found (build/fuzz/corpus/<target>/). Prints runs, seconds and crashes per target; exits non-zero when a
# target crashed. A crashing input is kept in build/fuzz/crashes/<target>/ (add it to fuzz/corpus/<target>/
# once the parser is mended, with a regression test in the ordinary suite).
#
#   scripts/fuzz.sh                  # every target for 60 seconds
#   scripts/fuzz.sh 600 -runs=10000000   # up to 10 minutes or 10 million runs each, whichever comes first
#   FUZZ_TARGETS="datagram image_record" scripts/fuzz.sh 30   # some targets (FUZZ_REPORT: where the table goes)
#   nice -n 19 scripts/fuzz.sh 3600  # a long campaign that only takes idle CPU
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
extra=("$@")
build_dir=${VIDORA_FUZZ_BUILD_DIR:-build/fuzz}

scripts/setup.sh
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi
# -O1: libFuzzer's usual level; at -O0 the sanitizers make every run several times slower.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
    -DCMAKE_CXX_COMPILER=clang++ -DVIDORA_FUZZ=ON -DVIDORA_BUILD_TESTS=OFF -DVIDORA_BUILD_BENCH=OFF \
    -DVIDORA_BUILD_GUI=OFF "${launcher[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target fuzz

all_targets=$(ls fuzz/corpus)
targets=${FUZZ_TARGETS:-$all_targets}

# The file parsers write their input to a scratch file: keep those in memory and out of the work tree.
scratch=$(mktemp -d "${XDG_RUNTIME_DIR:-/dev/shm}/vidora-fuzz.XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

report=${FUZZ_REPORT:-$build_dir/report.txt}
printf '%-20s %12s %8s %8s\n' target runs seconds crashes | tee "$report"
failed=0
for target in $targets; do
    corpus="$build_dir/corpus/$target"
    crashes="$build_dir/crashes/$target"
    log="$build_dir/logs/$target.log"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    start=$SECONDS
    status=0
    "$build_dir/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "${extra[@]}" "$corpus" "fuzz/corpus/$target" \
        >"$log" 2>&1 || status=$?
    took=$((SECONDS - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
    found=$(find "$crashes" -type f | wc -l)
    if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
        found=1 # a sanitizer report without an artifact (e.g. at start-up): the log tells
    fi
    printf '%-20s %12s %8s %8s\n' "$target" "${runs:-0}" "$took" "$found" | tee -a "$report"
    if [ "$found" -ne 0 ]; then
        failed=1
        echo "fuzz: $target crashed; see $log and $crashes/" >&2
    fi
done
exit $failed
