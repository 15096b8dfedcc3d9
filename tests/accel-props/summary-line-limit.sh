#!/usr/bin/env bash
# A machine whose JSON line would pass its limit of 256 MiB ends as an
# internal error, and the summary's largest process stays within 768 MB
# (GNU time's peak), 2 GB of address space at most: three entries of 12 MB
# filed under the name that the four accelerators share are repeated in the
# facts of all eight keys (288 MB of line), which the worker and the
# summary would otherwise each hold three times.
#   summary-line-limit.sh ACCEL_PROPS GNU_TIME
set -euo pipefail
program=$1 gnu_time=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk 'BEGIN {
  e = "e"; while (length(e) < 12000000) e = e e; e = substr(e, 1, 12000000);
  printf "{\"implNames\": {\"IM_HW\": \"m\", \"NVENC\": \"m\", \"NVDEC\": \"m\", \"AMF\": \"m\"},";
  printf " \"codecFactory\": {\"decoderImplNames\": [\"m\"], \"decoders\": {\"m\": [\"a%s\", \"b%s\", \"c%s\"]}}}\n", e, e, e;
}' >"$work/shared-entries.json"
printf '{}' >"$work/ordinary.json"

status=0
(ulimit -v 2000000 && "$gnu_time" -f '%M' -o "$work/peak" "$program" summary --format jsonl \
    --jobs 1 "$work/ordinary.json" "$work/shared-entries.json" >"$work/out" 2>"$work/err") ||
    status=$?
peak=$(tail -1 "$work/peak")
echo "status $status, largest process ${peak} KB, $(wc -c <"$work/out") bytes of JSON Lines"
[[ $status == 0 ]] || { echo "FAIL: status $status: $(head -c 300 "$work/err")" >&2; exit 1; }
expected="{\"file\":\"$work/shared-entries.json\",\"end\":\"internal-error\",\"stage\":null,"
expected+="\"message\":\"its JSON line is longer than 256 MiB, the limit of a line\","
expected+="\"map\":null,\"codes\":null,\"facts\":null}"
[[ $(sed -n 2p "$work/out") == "$expected" ]] ||
    { echo "FAIL: the second line is not the internal error: $(sed -n 2p "$work/out" | head -c 300)" >&2; exit 1; }
grep -q "^{\"file\":\"$work/ordinary.json\",\"end\":\"completed\"" "$work/out" ||
    { echo "FAIL: the ordinary profile's line is missing" >&2; exit 1; }
if ((peak > 768 * 1024)); then
    echo "FAIL: the largest process peaked at $((peak / 1024)) MB, beyond 768 MB" >&2
    exit 1
fi
