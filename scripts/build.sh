#!/usr/bin/env bash
# Configures and builds Tarifex into BUILD_DIR (default: build/). Extra arguments go to CMake.
# BUILD_TARGETS names the targets to build (default: all of them). With TARIFEX_BUILD_LOCK set,
# the build first takes that lock file, for machines whose builds share their cores one at a time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
if [ -n "${TARIFEX_BUILD_LOCK:-}" ]; then
  exec {lock}>"$TARIFEX_BUILD_LOCK"
  waited=$SECONDS
  flock "$lock"
  echo "build lock $TARIFEX_BUILD_LOCK taken after $((SECONDS - waited)) s"
fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
