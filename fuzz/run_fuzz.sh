#!/usr/bin/env bash
# Runs the signed-text fuzzer for a while, seeded with a key and both kinds of
# signature made now by minisign (nothing is kept afterwards).
#   run_fuzz.sh <fuzzer binary> [seconds]
set -euo pipefail
bin=$(realpath "$1")
seconds=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir corpus
minisign -G -W -p k.pub -s k.sec >/dev/null
printf '{"schema":1,"generatedAt":"2025-03-01T10:00:00Z"}\n' >doc
minisign -S -s k.sec -m doc -x prehashed.sig -t 'sürüm 1.0.22 — çalışır' >/dev/null
minisign -S -l -s k.sec -m doc -x legacy.sig >/dev/null
key=$(base64 -w0 k.pub)
for kind in prehashed legacy; do
  { printf '%s\0%s\0' "$key" "$(base64 -w0 "$kind.sig")"; cat doc; } >"corpus/$kind"
done
printf '%s' "$key" >corpus/key
cp prehashed.sig corpus/signature-file
rm -f k.sec
# Leaks and undefined behaviour end the run with a non-zero status.
# A child, not exec: the exit trap must still remove the work folder.
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
