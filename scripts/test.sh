#!/usr/bin/env bash
# Installs what is needed, builds Tarifex and runs every test, in three runs:
#   tests       the normal build (BUILD_DIR, default build/) and all of its tests
#   sanitizers  the unit and widget tests built again under AddressSanitizer and
#               UndefinedBehaviorSanitizer (SANITIZE_DIR, default build-asan/) and run, soak
#               tests left to the normal run
#   fuzz        every fuzz target built with clang (FUZZ_DIR, default build-fuzz/) and run from
#               its seed corpus for a bounded time, under both sanitizers
# Name runs as arguments to do only those (default: all three). The servers the tests use
# (Firebird, and PostgreSQL behind an ODBC data source) are started once and always stopped.
# A failing stage does not stop the next run; the exit status is non-zero if any stage failed.
# The output ends with the time of each stage and then the summary of each test run.
# shellcheck disable=SC2317  # cleanup and run_tests run through trap and stage
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
sanitize_dir=${SANITIZE_DIR:-$root/build-asan}
fuzz_dir=${FUZZ_DIR:-$root/build-fuzz}
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(tests sanitizers fuzz)
wanted() { [[ " ${runs[*]} " == *" $1 "* ]]; }

work=$(mktemp -d /tmp/tarifex-test.XXXXXX)
# A folder of its own: the servers' users must pass through it, never through $work.
servers=$(mktemp -d /tmp/tarifex-servers.XXXXXX)
cleanup() {
  bash "$root/scripts/test-servers.sh" stop "$servers" >/dev/null 2>&1 || true
  rm -rf "$servers" "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failed=0
times=()
summaries=()

# stage NAME COMMAND...: runs the command, notes its time and whether it failed.
stage() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "==== $name"
  "$@" || status=$?
  local took=$((SECONDS - start)) verdict=ok
  [ "$status" = 0 ] || { verdict="FAILED ($status)"; failed=1; }
  times+=("$(printf '%-46s %3d:%02d  %s' "$name" $((took / 60)) $((took % 60)) "$verdict")")
  return "$status"
}

# run_tests TITLE DIR CTEST-ARGUMENTS...: ctest in DIR; its summary is kept for the end.
run_tests() {
  local title=$1 dir=$2 log
  shift 2
  log=$work/ctest-${#summaries[@]}.log
  summaries+=("$title|$log")
  (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@") 2>&1 | tee "$log"
}

stage "install packages" bash "$root/scripts/install-deps.sh" test || exit 1

if wanted tests; then
  stage "build" env BUILD_DIR="$build" bash "$root/scripts/build.sh" || build_failed=1
fi
if wanted tests || wanted sanitizers; then
  # shellcheck disable=SC1091
  stage "start test servers" bash "$root/scripts/test-servers.sh" start "$servers" &&
    . "$servers/env.sh"
fi

if wanted tests && [ -z "${build_failed:-}" ]; then
  stage "tests" run_tests "unit and widget tests ($build)" "$build"
fi

if wanted sanitizers; then
  # Light optimisation and line tables only: the build takes far less time, and reports still
  # name file and line.
  sanitized_flags="-O1 -g1"
  stage "build under ASan+UBSan" env BUILD_DIR="$sanitize_dir" BUILD_TARGETS=tarifex-tests \
    bash "$root/scripts/build.sh" -DTARIFEX_SANITIZE=ON -DTARIFEX_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$sanitized_flags" \
    "-DCMAKE_C_FLAGS_DEBUG=$sanitized_flags" &&
    stage "tests under ASan+UBSan" run_tests \
      "unit and widget tests under ASan+UBSan ($sanitize_dir)" "$sanitize_dir" -LE 'fuzz|soak'
fi

if wanted fuzz; then
  stage "build fuzz targets (clang)" env BUILD_DIR="$fuzz_dir" BUILD_TARGETS=tarifex-fuzz \
    bash "$root/scripts/build.sh" -DTARIFEX_FUZZ=ON -DTARIFEX_BENCH=OFF -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ &&
    stage "fuzz targets under ASan+UBSan" run_tests "fuzz targets ($fuzz_dir)" "$fuzz_dir" -L fuzz
fi

echo
echo "==== stage times"
printf '%s\n' "${times[@]}"
for entry in "${summaries[@]}"; do
  echo
  echo "==== ${entry%%|*}"
  log=${entry#*|}
  if grep -q 'tests passed, ' "$log"; then
    sed -n '/tests passed, /,$p' "$log"
  else
    tail -n 5 "$log"
  fi
done
exit "$failed"
