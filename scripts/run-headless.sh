#!/usr/bin/env bash
# Runs a GUI program where there is no display: on a private Xvfb screen,
# with a screenshot of that screen once its first page has had time to load.
#
#   run-headless.sh [--screenshot-only] <program> [program args...]
#
# The screenshot goes to <build folder>/screenshot.png (the folder above the
# program's own). The program then keeps running until Ctrl+C, unless
# --screenshot-only is given or MOVARK_HEADLESS_EXIT=1 is set: then both stop
# right after the screenshot. The screen is taken once the page is drawn (more
# than a window's plain background), or after MOVARK_HEADLESS_DELAY seconds
# (default 30): on a busy machine a fixed wait caught an empty window.
set -euo pipefail

exit_after_shot=${MOVARK_HEADLESS_EXIT:-0}
program_args=()
program=""
for arg in "$@"; do
  if [ "$arg" = "--screenshot-only" ]; then
    exit_after_shot=1
  elif [ -z "$program" ]; then
    program=$arg
  else
    program_args+=("$arg")
  fi
done
if [ -z "$program" ]; then
  echo "usage: $0 [--screenshot-only] <program> [args...]" >&2
  exit 2
fi
for tool in Xvfb import; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

delay=${MOVARK_HEADLESS_DELAY:-30}
shot="$(cd "$(dirname "$program")/.." && pwd)/screenshot.png"

xvfb_pid=""
app_pid=""
cleanup() {
  trap - EXIT INT TERM
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
trap 'cleanup; exit 130' INT
trap 'cleanup; exit 143' TERM

# Xvfb picks a free display itself and writes its number to fd 3.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n1 "$display_file")
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
display=":$display"
export DISPLAY=$display GDK_BACKEND=x11
echo "Xvfb on display $DISPLAY"

"$program" "${program_args[@]}" &
app_pid=$!

# A drawn page has many colours; an unmapped screen or a window before its
# first paint has one or two below the title bar, which has its icon and
# title from the start.
drawn() { [ "$(convert "$shot" -crop +0+40 +repage -format '%k' info: 2>/dev/null || echo 0)" -gt 16 ]; }
deadline=$((SECONDS + delay))
while :; do
  sleep 1
  kill -0 "$app_pid" 2>/dev/null || break
  import -window root "$shot" 2>/dev/null && drawn && break
  [ "$SECONDS" -ge "$deadline" ] && break
done
if ! kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid" && status=0 || status=$?
  app_pid=""
  echo "$(basename "$program") ended before the screenshot (exit code $status)" >&2
  exit "$status"
fi
import -window root "$shot"
drawn || echo "the page was not drawn within ${delay} s; the screenshot shows what there was" >&2
echo "screenshot saved to $shot"

if [ "$exit_after_shot" = 1 ]; then
  exit 0
fi
echo "$(basename "$program") is running on $DISPLAY; Ctrl+C stops it"
wait "$app_pid" && status=0 || status=$?
app_pid=""
exit "$status"
