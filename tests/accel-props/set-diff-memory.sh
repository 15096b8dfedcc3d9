#!/usr/bin/env bash
# The set diff's memory does not grow with the number of pairs: over
# 200,000 paths of 220 bytes streamed from pipes in byte order (a profile
# now and then, the others missing on both sides, so that it runs fast),
# one list naming the profiles under both directories or one list a side,
# the largest process peaks within 8 MB of its peak over 2,000. Holding
# the paths and the pairs took some 100 MB more.
#   set-diff-memory.sh ACCEL_PROPS GNU_TIME EXAMPLES
set -euo pipefail
program=$1 gnu_time=$2 examples=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The profiles that exist: every 1,000th path, on both sides.
mkdir -p "$work/A" "$work/B"
for ((i = 0; i < 200000; i += 1000)); do
    name=$(printf '%07d.json' "$i")
    ln -s "$examples/null-factory.json" "$work/A/$name"
    ln -s "$examples/null-factory.json" "$work/B/$name"
done

# list COUNT: the paths of COUNT pairs in byte order.
list() {
    awk -v n="$1" 'BEGIN {
        pad = "p"; while (length(pad) < 200) pad = pad pad; pad = substr(pad, 1, 200);
        for (i = 0; i < n; i++)
            if (i % 1000 == 0) printf "./%07d.json\n", i;
            else printf "./%07d-%s.json\n", i, pad;
    }'
}

# peak_kb COUNT LISTS: the largest process's peak (KB) of a diff of COUNT
# pairs named by LISTS lists (1: both sides', 2: one a side: B's from a
# FIFO), each a pipe.
peak_kb() {
    local lists=(--files-from -) writer=""
    if (($2 == 2)); then
        rm -f "$work/b-list"
        mkfifo "$work/b-list"
        list "$1" >"$work/b-list" &
        writer=$!
        lists+=(--files-from "$work/b-list")
    fi
    list "$1" | "$gnu_time" -f '%M' -o "$work/peak" "$program" diff "${lists[@]}" "$work/A" "$work/B" \
        >"$work/out" || true
    # A writer left waiting for a reader that ended early.
    if [[ -n $writer ]]; then
        kill "$writer" 2>/dev/null || true
        wait "$writer" 2>/dev/null || true
    fi
    grep -qx "$1 machines: $1 paired, 0 changed, $1 unchanged, 0 only in A, 0 only in B" "$work/out" ||
        { echo "FAIL: diff of $1 pairs: $(sed -n 3p "$work/out")" >&2; exit 1; }
    grep -q "^shares of A: $1 profiles: $((($1 + 999) / 1000)) ran to the end, 0 the host stopped, $(($1 - ($1 + 999) / 1000)) bad input" "$work/out" ||
        { echo "FAIL: diff of $1 pairs: $(grep '^shares of A' "$work/out")" >&2; exit 1; }
    tail -1 "$work/peak"
}

for lists in 1 2; do
    small=$(peak_kb 2000 "$lists")
    large=$(peak_kb 200000 "$lists")
    echo "largest process, $lists list(s): ${small} KB for 2,000 pairs, ${large} KB for 200,000"
    if ((large > small + 8 * 1024)); then
        echo "FAIL: with $lists list(s) the peak grew by $(((large - small) / 1024)) MB with the number of pairs" >&2
        exit 1
    fi
done
