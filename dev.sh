#!/usr/bin/env bash
# The entry points of the project:
#   ./dev.sh run    build and start movark_desktop (under Xvfb when there is no display)
#   ./dev.sh test   build the test build and run every test
#   ./dev.sh bench  build the benchmarks and run each (ratios against a floor)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

install_deps() {
  bash scripts/install-deps.sh
  if [ -f renderer/package-lock.json ]; then
    (cd renderer && { [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
  fi
  if [ -f tests/package-lock.json ]; then
    (cd tests && { [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
  fi
}

cmd_run() {
  install_deps
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target movark_desktop -j "$jobs"
  if [ -n "${DISPLAY:-}" ]; then
    exec build/release/desktop/movark_desktop "$@"
  fi
  bash scripts/run-headless.sh build/release/desktop/movark_desktop "$@"
}

cmd_test() {
  install_deps
  local build=build/test
  mkdir -p "$build"
  bash scripts/make-test-fixtures.sh "$root/$build/fixtures"
  # -O1 without debug info halves the compile time of the test build on a
  # small machine; benchmarks use the release build.
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
    -DMOVARK_TEST_BUILD=ON \
    -DMOVARK_UPDATER_PUBKEY_FILE="$root/$build/fixtures/updater.pub" \
    -DMOVARK_TEST_CA_FILE="$root/$build/fixtures/ca.pem" >/dev/null
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

cmd_bench() {
  install_deps
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # Only the benchmarks and the programs they start; no tests, no fuzz targets.
  cmake --build build/release --target benchmarks -j "$jobs"
  for b in build/release/bench/*_bench; do [ -x "$b" ] && "$b"; done
}

case "${1:-}" in
  bench) shift; cmd_bench "$@" ;;
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  *) echo "usage: ./dev.sh run | test | bench" >&2; exit 2 ;;
esac
