#!/usr/bin/env bash
# The entry points of the project:
#   ./dev.sh run    build the test build's movark_desktop and start it beside
#                   the local service (under Xvfb when there is no display)
#   ./dev.sh run --production
#                   build and start the production build (the maker's service)
#   ./dev.sh test   build the test build and run every test
#   ./dev.sh bench  build the benchmarks and run each (ratios against a floor)
#   ./dev.sh page NAME...
#                   build the test build's web export and run the named page
#                   tests (tests/page/NAME.test.mjs), side by side
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

install_deps() {
  bash scripts/install-deps.sh "$@"
  install_node_modules
}

install_node_modules() {
  if [ -f renderer/package-lock.json ]; then
    (cd renderer && { [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
  fi
  if [ -f tests/package-lock.json ]; then
    (cd tests && { [ -d node_modules ] && [ node_modules/.package-lock.json -nt package-lock.json ] || npm ci --no-audit --no-fund; })
  fi
}

# The test build, which `./dev.sh run` starts too: every service host on this
# machine, the test CA trusted, on a fixed high port that any user may bind
# (MOVARK_SERVICE_PORT moves it, so that two clones can test side by side).
SERVICE_PORT=${MOVARK_SERVICE_PORT:-9443}
BUILD=build/test

start_program() {
  local program=$1
  shift
  if [ -n "${DISPLAY:-}" ]; then
    "$program" "$@"
  else
    bash scripts/run-headless.sh "$program" "$@"
  fi
}

cmd_run_production() {
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build/release --target movark_desktop -j "$jobs"
  if [ -n "${DISPLAY:-}" ]; then
    exec build/release/desktop/movark_desktop "$@"
  fi
  exec bash scripts/run-headless.sh build/release/desktop/movark_desktop "$@"
}

# Compiler and flags of the test build: clang compiles the tests' templates in
# half gcc's processor time, and -O1 without debug info halves it again on a
# small machine; benchmarks use the release build (the system compiler).
# The test build compiles its sources in batches (a unity build): each file's
# headers were parsed once per file, close to half its processor time. The
# production build still compiles every file on its own, so a file that leans
# on another's includes fails there.
TEST_FLAGS=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG"
  -DMOVARK_TEST_BUILD=ON -DCMAKE_UNITY_BUILD=ON)

# With ccache (paths relative to the checkout) a fresh build folder or another
# worktree of the same sources takes its objects from the cache.
use_ccache() {
  command -v ccache >/dev/null 2>&1 || return 0
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR="$root" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
}

configure_test_build() {
  use_ccache
  # A folder configured with another compiler: CMake would drop its cache and
  # configure again without this build's settings, so start it afresh.
  if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$BUILD/CMakeCache.txt"; then
    rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
  fi
  bash scripts/make-test-fixtures.sh "$root/$BUILD/fixtures"
  cmake -S . -B "$BUILD" -G Ninja "${TEST_FLAGS[@]}" -DMOVARK_SERVICE_PORT="$SERVICE_PORT" \
    -DMOVARK_UPDATER_PUBKEY_FILE="$root/$BUILD/fixtures/updater.pub" \
    -DMOVARK_TEST_CA_FILE="$root/$BUILD/fixtures/ca.pem" >/dev/null
}

cmd_run_local() {
  configure_test_build
  cmake --build "$BUILD" --target movark_desktop -j "$jobs"

  # The local service: fresh seeded data at every start. Globals, as the exit
  # trap runs after this function has returned.
  service_log=$(mktemp)
  node tests/fake-service/server.mjs --cert "$BUILD/fixtures/server.pem" --key "$BUILD/fixtures/server.key" \
    --port "$SERVICE_PORT" --demo >"$service_log" 2>&1 &
  service_pid=$!
  # Under set -e a failing kill (the service already gone) would end the trap
  # before the log is removed.
  trap 'kill "$service_pid" 2>/dev/null || true; wait "$service_pid" 2>/dev/null || true; rm -f "$service_log"' EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  for _ in $(seq 100); do
    grep -q '^demo account' "$service_log" && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^demo account' "$service_log"; then
    cat "$service_log" >&2
    echo "the local service did not start on port $SERVICE_PORT" >&2
    exit 1
  fi
  cat "$service_log"

  # Its own data, emptied at every start: never the real program's folder.
  local data="$root/$BUILD/xdg"
  rm -rf "$data"
  mkdir -p "$data/data" "$data/cache"
  export XDG_DATA_HOME="$data/data" XDG_CACHE_HOME="$data/cache"
  echo "local build: service https://localhost:$SERVICE_PORT, data in $data; Ctrl+C ends both"
  start_program "$BUILD/desktop/movark_desktop" "$@"
}

cmd_run() {
  install_deps
  if [ "${1:-}" = "--production" ]; then
    shift
    cmd_run_production "$@"
  fi
  cmd_run_local "$@"
}

# Test-build targets that need no node_modules: they build while npm ci
# waits on the network.
NATIVE_ONLY_TARGETS=(platform_tests gtk_smoke_app signed_text_fuzz ui_manifest_fuzz)

cmd_test() {
  bash scripts/install-deps.sh
  install_node_modules &
  local npm_pid=$!
  trap 'kill "$npm_pid" 2>/dev/null || true' EXIT
  configure_test_build
  cmake --build "$BUILD" -j "$jobs" --target "${NATIVE_ONLY_TARGETS[@]}"
  wait "$npm_pid"
  trap - EXIT
  cmake --build "$BUILD" -j "$jobs"
  # A page test keeps about half a core busy (its cases wait on the page and
  # for the service to fall quiet): with one test more than there are cores,
  # two cores stood a quarter idle.
  (cd "$BUILD" && ctest --output-on-failure -j "$((2 * jobs + 1))" --timeout 600)
}

cmd_page() {
  [ $# -gt 0 ] || { echo "usage: ./dev.sh page NAME... (tests/page/NAME.test.mjs)" >&2; exit 2; }
  install_deps
  configure_test_build
  cmake --build "$BUILD" --target movark_embedded_assets -j "$jobs"
  local names
  names=$(IFS='|'; echo "$*")
  (cd "$BUILD" && ctest --output-on-failure -j "$jobs" -R "^web_page_($names)\$")
}

cmd_bench() {
  install_deps --bench
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  # Only the benchmarks and the programs they start; no tests, no fuzz targets.
  cmake --build build/release --target benchmarks -j "$jobs"
  for b in build/release/bench/*_bench; do [ -x "$b" ] && "$b"; done
  # The orders page with thousands of orders runs on the test build against the
  # local service (seeded for it), so it needs that build's program; the
  # browser beside it shows that build's export.
  configure_test_build
  cmake --build "$BUILD" --target movark_desktop -j "$jobs"
  python3 bench/orders_bench.py "$BUILD/desktop/movark_desktop" "$BUILD/fixtures" tests/fake-service/server.mjs
  # Memory over a working day: the same program against the bare engine program
  # and the browser.
  cmake --build "$BUILD" --target bare_webkit -j "$jobs"
  python3 bench/memory_day_bench.py "$BUILD/desktop/movark_desktop" "$BUILD/bench/bare_webkit/bare_webkit" \
    "$BUILD/fixtures" tests/fake-service/server.mjs
  python3 bench/idle_stress.py "$BUILD/desktop/movark_desktop" "$BUILD/fixtures" tests/fake-service/server.mjs
}

case "${1:-}" in
  bench) shift; cmd_bench "$@" ;;
  run) shift; cmd_run "$@" ;;
  test) shift; cmd_test "$@" ;;
  page) shift; cmd_page "$@" ;;
  *) echo "usage: ./dev.sh run | test | bench | page NAME..." >&2; exit 2 ;;
esac
