#!/usr/bin/env bash
# CI: sets up, checks formatting, builds and runs every test sanitized (AddressSanitizer and
# UndefinedBehaviorSanitizer), the video and end-to-end tests under ThreadSanitizer, and the headless
# configuration (no Qt Widgets) with its tests, every fuzz target briefly (clang, scripts/fuzz.sh), and
# builds the Debian packages and checks them installed. Prints each stage's time. Exits non-zero on any
# failure.
#
# VIDORA_TEST_BUILD_DIR  the sanitized build (default build/test); the others are build/tsan, build/headless,
#                        build/fuzz and build/release (the packages, shared with the demo)
# VIDORA_TEST_STAGES     the stages to run, space-separated (default: all of format sanitized tsan headless
#                        fuzz package)
# VIDORA_FUZZ_SECONDS    how long each fuzz target runs in the fuzz stage (default 8)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
stages=${VIDORA_TEST_STAGES:-format sanitized tsan headless fuzz package}

# Stage timing: every stage prints its time when it ends, and the summary comes out even after a failure.
stage_report=()
run_start=$SECONDS
print_times() {
    local status=$?
    echo "== stage times"
    local line
    for line in "${stage_report[@]}"; do
        echo "   $line"
    done
    echo "   total: $((SECONDS - run_start))s"
    [ "$status" -eq 0 ] || echo "== FAILED (exit $status)"
}
trap print_times EXIT

stage() {
    local name=$1
    shift
    local start=$SECONDS
    echo "== $name"
    "$@"
    local took=$((SECONDS - start))
    stage_report+=("$(printf '%-22s %5ds' "$name" "$took")")
    echo "== $name: ${took}s"
}

wanted() {
    [[ " $stages " == *" $1 "* ]]
}

stage setup scripts/setup.sh

# A warm cache makes re-runs fast; a cold one (fresh machine) only costs the ordinary compile.
# Paths under the base folder are hashed relative to the build folder, so the headless build, which
# compiles its sources exactly as the sanitized build does, takes them from the cache.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
    # Debug builds would otherwise hash the build folder too (ccache's hash_dir).
    export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
fi

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DVIDORA_WERROR=ON "${launcher[@]}" "$@" >/dev/null
}

# ---- formatting: every tracked C++ file as the repository's .clang-format (clang-format 14) wants it.
check_format() {
    local version
    version=$(clang-format --version)
    [[ "$version" == *" 14."* ]] || echo "format: expected clang-format 14, found: $version" >&2
    local files
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        files=$(git ls-files '*.cpp' '*.h')
    else
        files=$(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
    fi
    # shellcheck disable=SC2086 # one file name per word; the tree has no spaces in C++ file names
    clang-format --dry-run --Werror $files
}

# ---- the full suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitized_dir=${VIDORA_TEST_BUILD_DIR:-build/test}
sanitized_build() {
    configure "$sanitized_dir" -DCMAKE_BUILD_TYPE=Debug -DVIDORA_SANITIZE=ON
    cmake --build "$sanitized_dir" --parallel "$jobs"
}
asan_ctest() {
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
        LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        ctest --test-dir "$1" --output-on-failure --parallel "$jobs" --timeout 300
}
sanitized_tests() {
    asan_ctest "$sanitized_dir"
}

# ---- the threads of the picture path and of whole sessions under ThreadSanitizer. Only the executables
# whose tests carry the e2e label, and the picture path's own tests, are built (at -O1: TSan at -O0 is
# several times slower; line tables only, which is all its reports need). An e2e test executable added
# later belongs in this list.
tsan_dir=build/tsan
tsan_e2e_targets=(unit_tests protocol_unit_tests video_unit_tests control_tests e2e_tests e2e_telemetry_tests e2e_process_tests
    app_process_tests layout_tests)
# Not audio_sink_tests: their sound goes through PulseAudio's own threads inside an uninstrumented libpulse.
# Not admin_e2e_tests, e2e_pos_tests, e2e_recording_tests: the Setup window, the large full-view tile of
# the POS tests and the framed snapshots have Qt's GUI library split image work across its own thread pool,
# whose hand-overs ThreadSanitizer cannot see in an uninstrumented Qt (reports name a "Thread (pooled)"
# started inside libQt6Gui). They run in every other stage.
tsan_build() {
    configure "$tsan_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVIDORA_TSAN=ON \
        -DVIDORA_BUILD_BENCH=OFF
    cmake --build "$tsan_dir" --parallel "$jobs" --target video_tests "${tsan_e2e_targets[@]}"
}
tsan_tests() {
    # The suppressions cover Qt internals only; tests/tsan.supp says why each one is there.
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp}
    # The picture path's tests by themselves, with the environment every test gets from ctest.
    QT_QPA_PLATFORM=offscreen VIDORA_BROADCAST_ADDRESS=127.255.255.255 "$tsan_dir/bin/video_tests" --gtest_brief=1
    ctest --test-dir "$tsan_dir" -L e2e --output-on-failure --parallel "$jobs" --timeout 300
}

# ---- the headless configuration: what builds without Qt Widgets, and its tests. Sanitized like the full
# build, so that its objects come from the cache the full build filled.
headless_dir=build/headless
headless_build() {
    configure "$headless_dir" -DCMAKE_BUILD_TYPE=Debug -DVIDORA_SANITIZE=ON -DVIDORA_BUILD_GUI=OFF \
        -DVIDORA_BUILD_BENCH=OFF
    cmake --build "$headless_dir" --parallel "$jobs"
    # Nothing in the headless set may link Qt Widgets.
    if grep -q 'Qt6Widgets\|libQt6Widgets' "$headless_dir/build.ninja"; then
        echo "headless: something links Qt Widgets" >&2
        return 1
    fi
}
headless_tests() {
    asan_ctest "$headless_dir"
}

# ---- every parser of outside input under libFuzzer for a few seconds each, from the seed corpus in
# fuzz/corpus/ (build/fuzz; only the parsers' sources are compiled). The long campaigns are scripts/fuzz.sh's.
fuzz_briefly() {
    scripts/fuzz.sh "${VIDORA_FUZZ_SECONDS:-8}"
}

# ---- the Debian packages, built from a release build (the demo's) and checked as installed.
package_dir=build/release
package_build() {
    configure "$package_dir" -DCMAKE_BUILD_TYPE=Release -DVIDORA_BUILD_TESTS=OFF -DVIDORA_BUILD_BENCH=OFF
    cmake --build "$package_dir" --parallel "$jobs"
    rm -f "$package_dir"/*.deb
    (cd "$package_dir" && cpack -G DEB >/dev/null)
}
package_check() {
    scripts/check-packages.sh "$package_dir"
}

if wanted format; then stage format check_format; fi
if wanted sanitized; then
    stage sanitized-build sanitized_build
    stage sanitized-tests sanitized_tests
fi
if wanted tsan; then
    stage tsan-build tsan_build
    stage tsan-tests tsan_tests
fi
if wanted headless; then
    stage headless-build headless_build
    stage headless-tests headless_tests
fi
if wanted fuzz; then stage fuzz fuzz_briefly; fi
if wanted package; then
    stage package-build package_build
    stage package-check package_check
fi
