#!/usr/bin/env bash
# Builds the program and starts it in the folder this script was called from.
#   bash tools/run.sh                 standard edition
#   KV_DEVELOPER=1 bash tools/run.sh  developer edition
#   KV_JOBS=2 bash tools/run.sh       build with two jobs (default: all processors)
#   KV_BUILD_DIR=build/x bash tools/run.sh   another build folder (default: build/app; a relative
#                                            folder lies in the checkout)
# The window needs a display; on a machine without one: xvfb-run -a bash tools/run.sh
set -euo pipefail
# The program's dialogs open in its current folder and the files it writes (autosave, bootstrap
# files, listings) land there: that is the user's folder, never the checkout.
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show the window on. Without a desktop: xvfb-run -a bash tools/run.sh" >&2
    exit 1
fi
. "$root/tools/deps.sh"
kv_install_deps
dev=OFF
[ "${KV_DEVELOPER:-0}" = "1" ] && dev=ON
dir=${KV_BUILD_DIR:-build/app}
case "$dir" in
    /*) ;;
    *) dir="$root/$dir" ;;
esac
# -O2 as the tests build it: the program a user runs is the one the suite checked (and GCC 12 at
# -O3 warns falsely inside the standard library's string code).
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DKV_DEVELOPER=$dev \
    -DKV_BENCHMARKS=OFF > /dev/null
cmake --build "$dir" -j "${KV_JOBS:-$(nproc)}" --target kastelvorn
exec "$dir/app/kastelvorn" "$@"
