#!/usr/bin/env bash
# Builds the program and starts it.
#   bash tools/run.sh               standard edition
#   KV_DEVELOPER=1 bash tools/run.sh  developer edition
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
kv_install_deps
dev=OFF
[ "${KV_DEVELOPER:-0}" = "1" ] && dev=ON
cmake -S . -B build/app -DCMAKE_BUILD_TYPE=Release -DKV_DEVELOPER=$dev -DKV_BENCHMARKS=OFF > /dev/null
cmake --build build/app -j "$(nproc)" --target kastelvorn
exec build/app/app/kastelvorn "$@"
