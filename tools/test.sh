#!/usr/bin/env bash
# Builds and runs the whole test suite: a plain optimised build, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   bash tools/test.sh              both variants
#   bash tools/test.sh plain        the plain build only
#   bash tools/test.sh sanitize     the sanitizer build only
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
kv_install_deps
kv_install_test_locale

variants=("${@:-plain sanitize}")
read -r -a variants <<< "${variants[*]}"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

for v in "${variants[@]}"; do
    case "$v" in
        # Optimised without debug information: the build, not the tests, is most of the time.
        plain)    dir=build/plain;    flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG") ;;
        # Line tables only: a sanitizer report still names file and line, at a fraction of the compile cost.
        # The libraries at -O1 (the tests stay at -O0): under the sanitizers that compiles no slower
        # than -O0 and runs the checked record code twice as fast.
        sanitize) dir=build/sanitize; flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DKV_SANITIZE=ON -DKV_BENCHMARKS=OFF) ;;
        *) echo "unknown variant: $v" >&2; exit 2 ;;
    esac
    echo "=== $v build"
    # Wall and CPU time of each phase: CPU time over the core count estimates a quieter machine.
    TIMEFORMAT="=== $v build: %R s wall, %U s user, %S s sys"
    # Ninja keeps both cores busy across targets; a folder made by another generator keeps its own.
    gen=()
    if command -v ninja > /dev/null && [ ! -f "$dir/CMakeCache.txt" ]; then gen=(-G Ninja); fi
    time {
        cmake -S . -B "$dir" "${gen[@]}" -DKV_WERROR=ON "${flags[@]}" > /dev/null
        cmake --build "$dir" -j "$jobs"
    }
    echo "=== $v tests"
    TIMEFORMAT="=== $v tests: %R s wall, %U s user, %S s sys"
    time ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
done
