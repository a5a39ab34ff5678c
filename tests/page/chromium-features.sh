#!/bin/bash
# Starts Chromium with every --disable-features given joined into one: Chromium
# keeps only the last, so the page tests' own list would otherwise drop the
# one Playwright passes first.
args=()
disabled=()
for arg in "$@"; do
  case $arg in
    --disable-features=*) disabled+=("${arg#--disable-features=}") ;;
    *) args+=("$arg") ;;
  esac
done
if ((${#disabled[@]})); then
  joined=$(IFS=,; echo "${disabled[*]}")
  args+=("--disable-features=$joined")
fi
exec "${MOVARK_CHROMIUM:-/usr/bin/chromium-headless-shell}" "${args[@]}"
