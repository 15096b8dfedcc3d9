#!/usr/bin/env bash
# Installs DuckDB from the lock file into WORK (npm ci), generates profiles,
# adds pre-filled values that the filler leaves, writes their summary as
# JSON Lines and as JSON, and checks that the documented DuckDB query gives
# the summary's counts (check.mjs).
#   run-check.sh ACCEL_PROPS GENERATE_PROFILES GUIDE WORK
set -euo pipefail
program=$1 generator=$2 guide=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
for tool in node npm; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: no $tool (Debian: nodejs, npm)"; exit 0; }
done
mkdir -p "$work"
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [[ ! -d $work/node_modules ]]; then
    cp "$here/package.json" "$here/package-lock.json" "$here/.npmrc" "$work/"
    (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi
cp "$here/check.mjs" "$work/"
"$generator" "$work/profiles" 2000 25 >/dev/null
# Beside them, values pre-filled and left: an empty one, and one that reads
# like an absent key.
printf '%s' '{"params":{"AMF_ENABLED":""},"failure":{"call":1,"message":"m"}}' >"$work/profiles/prefilled-empty.json"
printf '%s' '{"params":{"AMF_ENABLED":"(none)","NVENC_AVAILABLE":"YES"},"failure":{"call":1,"message":"m"}}' >"$work/profiles/prefilled-words.json"
"$program" summary --format jsonl "$work/profiles" >"$work/machines.jsonl"
"$program" summary --format json "$work/profiles" >"$work/summary.json"
node "$work/check.mjs" "$guide" "$work/machines.jsonl" "$work/summary.json"
