#!/usr/bin/env bash
# The summary's memory does not grow with the number of profiles: over
# 200,000 listed paths of 230 bytes (a profile now and then, the others
# missing, so that it runs fast) the largest process peaks within 8 MB of
# its peak over 2,000. Holding the paths would take some 50 MB more.
#   summary-memory.sh ACCEL_PROPS GNU_TIME EXAMPLES
set -euo pipefail
program=$1 gnu_time=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak_kb COUNT: the largest process's peak (KB) of a summary of COUNT
# paths, streamed from a pipe.
peak_kb() {
    awk -v n="$1" -v ex="$examples" 'BEGIN {
        pad = "p"; while (length(pad) < 200) pad = pad pad; pad = substr(pad, 1, 200);
        for (i = 0; i < n; i++)
            if (i % 1000 == 0) print ex "/null-factory.json";
            else printf "missing/%s/%d.json\n", pad, i;
    }' | "$gnu_time" -f '%M' -o "$work/peak" "$program" summary --files-from - >"$work/out"
    grep -q "^$1 profiles: $((($1 + 999) / 1000)) ran to the end, 0 the host stopped, $(($1 - ($1 + 999) / 1000)) bad input" "$work/out" ||
        { echo "FAIL: summary of $1 paths: $(head -1 "$work/out")" >&2; exit 1; }
    tail -1 "$work/peak"
}

small=$(peak_kb 2000)
large=$(peak_kb 200000)
echo "largest process: ${small} KB for 2,000 paths, ${large} KB for 200,000"
if ((large > small + 8 * 1024)); then
    echo "FAIL: the peak grew by $(((large - small) / 1024)) MB with the number of paths" >&2
    exit 1
fi
