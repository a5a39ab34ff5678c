#!/usr/bin/env bash
# Runs the UI-manifest fuzzer for a while, seeded with manifests in both
# record forms, an upper-case digest and an address with user info.
#   run_manifest_fuzz.sh <fuzzer binary> [seconds]
set -euo pipefail
bin=$(realpath "$1")
seconds=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
d=0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
D=0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF
cd "$work/corpus"
printf '{"schema":1,"nativeVersion":"1.0.21","frontendHash":"%s","generatedAt":"2025-03-01T10:00:00Z","objectsBaseUrl":"https://movark.app/downloads/","files":{"index.html":{"sha256":"%s","size":12},"_next/static/a.js":{"sha256":"%s","size":33554432}}}' "$d" "$d" "$D" >object
printf '[1,"1.0.21","%s",null,"http://localhost:8787/o",{"index.html":["%s",1],"Ürünler.html":["%s",2]}]' "$D" "$d" "$d" >array
printf ' {"schema":1,"nativeVersion":"1.0.21","frontendHash":"%s","objectsBaseUrl":"http://localhost:@evil.example/","files":{"index.html":{"sha256":"%s","size":1,"x":[]}},"extra":{}} ' "$d" "$d" >userinfo
printf '{"schema":1,"files":{"a/../b":{"sha256":"%s","size":1},"a/../b":{}}}' "$d" >duplicate
# Leaks and undefined behaviour end the run with a non-zero status.
cd "$work"
# A child, not exec: the exit trap must still remove the work folder.
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 corpus
