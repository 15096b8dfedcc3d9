#!/usr/bin/env bash
# Runs accel-props on one input of each kind of defect, and on large valid
# and invalid profiles, and prints a table of exit status, wall time and
# peak memory (GNU time's %e and %M).
#
# Usage: tests/demo/bad-inputs.sh [ACCEL_PROPS]   (default: build/release/demo/accel-props)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
program=$(realpath "${1:-$repo/build/release/demo/accel-props}")
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time, Debian package time)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Large inputs: 4 MB of brackets, 4 MB of object nesting, and 50 MB profiles.
head -c 4000000 /dev/zero | tr '\0' '[' >brackets.json
awk 'BEGIN { for (i = 0; i < 800000; i++) printf "{\"a\":"; }' >objects.json
awk 'BEGIN {
  printf "{\"implNames\": {\"IM_HW\": \"mfx\"}, \"codecFactory\": {\"decoderImplNames\": [\"mfx\"], \"decoders\": {\"mfx\": [";
  for (i = 0; i < 1300000; i++) printf "%s\"h264_mfx_%07d\"", (i ? ", " : ""), i;
  printf "]}}, \"params\": {";
  for (i = 0; i < 700000; i++) printf "%s\"KEY_%07d\": \"value %07d\"", (i ? ", " : ""), i, i;
  printf "}}\n";
}' >valid-50mb.json
awk 'BEGIN {
  printf "{\"codecFactory\": {\"decoders\": {\"mfx\": [";
  for (i = 0; i < 8000000; i++) printf "%s%d", (i ? ", " : ""), i;
  printf "]}}}\n";
}' >bad-items-50mb.json
awk 'BEGIN {
  printf "{\"codecFactory\": {";
  for (i = 0; i < 3000000; i++) printf "%s\"f%07d\": 0", (i ? ", " : ""), i;
  printf "}}\n";
}' >unknown-fields-50mb.json

printf '%s' '{"implNames": {"NVENC": "nvenc",}}' >syntax.json
printf '%s' '{"params": {"A": 1e999}}' >huge-number.json
printf '%s' '{"unknown": -1e999}' >huge-number-unknown.json
printf '%s' '{"codecFactory": {"encoders": {"nvenc": ["h264", null]}}}' >wrong-type.json
printf '%s' '{"codecFactory": {"decoder": {}}}' >unknown-field.json
printf '%s' '{"implNames": {"NVENC": "nvenc", "0": "cuda"}}' >named-twice.json
printf '%s' '{"codecFactory": {"decoders": {"mfx": [], "mfx": []}}}' >duplicate-key.json
printf '%s' '{"failure": {"op": "Instance", "message": "m"}}' >ambiguous-op.json
printf '%s' '{"failure": {"op": "GetPolicy", "message": "m"}}' >unknown-op.json
printf '%s' '{"failure": {"op": "GetDecoderPolicy", "call": 2, "message": "m"}}' >op-and-call.json
printf '{}' >unreadable.json
chmod 000 unreadable.json
mkfifo fifo
mkdir directory

# name | how it is run (a shell command; $P is the program)
cases=(
  "syntax error|\$P syntax.json"
  "nesting: 4 MB of [|\$P brackets.json"
  "nesting: 4 MB of {\"a\":|\$P objects.json"
  "number 1e999 in params|\$P huge-number.json"
  "number -1e999, unknown field|\$P huge-number-unknown.json"
  "wrong type|\$P wrong-type.json"
  "unknown field|\$P unknown-field.json"
  "accelerator named twice|\$P named-twice.json"
  "key twice in one object|\$P duplicate-key.json"
  "ambiguous operation|\$P ambiguous-op.json"
  "unknown operation|\$P unknown-op.json"
  "op and call|\$P op-and-call.json"
  "empty path|\$P ''"
  "missing file|\$P no-such.json"
  "directory|\$P directory"
  "unreadable (as $(id -un))|\$P unreadable.json"
  "stdin, malformed|\$P - <syntax.json"
  "FIFO, valid|(cat objects.json >/dev/null; printf '{}' >fifo) & \$P fifo"
  "report to /dev/full|\$P >/dev/full"
  "--print-default with a profile|\$P --print-default syntax.json"
  "unknown option|\$P --verbose"
  "--version|\$P --version"
  "50 MB, 8 M wrong-typed items|\$P bad-items-50mb.json"
  "50 MB, 3 M unknown fields|\$P unknown-fields-50mb.json"
  "50 MB valid profile|\$P valid-50mb.json"
)

# ./run: the program under GNU time, which writes to time.txt.
printf '#!/bin/sh\nexec /usr/bin/time -o time.txt -f "%%e s|%%M KB" "%s" "$@"\n' "$program" >run
chmod +x run

printf '| Input | Exit status | Time | Peak memory | Standard error (first 90 bytes) |\n'
printf '|---|---|---|---|---|\n'
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  command=${entry#*|}
  set +e
  bash -c "${command//\$P/./run}" >out.txt 2>err.txt
  status=$?
  set -e
  IFS='|' read -r seconds peak < <(tail -n1 time.txt) || true
  message=$(head -n1 err.txt | cut -c1-90 | sed 's/|/\\|/g')
  printf "| %s | %s | %s | %s | \`%s\` |\n" "$name" "$status" "$seconds" "$peak" "$message"
done
