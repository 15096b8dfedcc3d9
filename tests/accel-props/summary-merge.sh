#!/usr/bin/env bash
# summary --merge: a set of 2,000 generated profiles, the examples, bad
# profiles and entries that the walk skips (more of each than a summary
# lists, spread over several shards), summarised in seven shards given in
# no particular order and merged, is byte for byte one run over the whole
# set in JSON, table and page; so is a merge of merges, and a merge with an
# interrupted shard counts what one run says it read. Refused, with status
# 2 and one line naming the file: a shard given twice, two that overlap,
# files that are no summary (a table of defects), a name that the JSON
# could not keep, --format jsonl.
#   summary-merge.sh ACCEL_PROPS GENERATE_PROFILES VALIDATOR SCHEMA EXAMPLES
set -euo pipefail
program=$1 generator=$2 validator=$3 schema=$4 examples=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The set, whose sorted paths run set/bad/ < set/examples/ < set/g/ < set/odd/.
mkdir -p set/bad set/examples set/odd
"$generator" set/g 2000 31 >/dev/null
cp "$examples"/*.json set/examples/
# Twelve bad profiles, six before the generated ones and six among them.
for n in 1 2 3 4 5 6; do
    printf '{"implNames": {"NVENC": %d}}' "$n" >"set/bad/type-$n.json"
    printf '{"codecFactory": ' >"set/g/generated-$((n * 300))-cut.json"
done
# Twelve skipped entries, six before the generated profiles and six after.
for n in 1 2 3; do
    mkfifo "set/bad/fifo-$n.json" "set/odd/fifo-$n.json"
    ln -s nowhere "set/bad/dangling-$n.json"
    ln -s nowhere "set/odd/dangling-$n.json"
done
cp "$examples"/null-factory.json set/odd/last.json

# The seven shards: the directories around the generated profiles, whose
# sorted list (byte order, as the walk sorts) is cut into four slices;
# named so that their names sort against the order of their ranges.
find set/g -name '*.json' | LC_ALL=C sort >g.list
total=$(wc -l <g.list)
for k in 0 1 2 3; do
    sed -n "$((k * total / 4 + 1)),$(((k + 1) * total / 4))p" g.list >"slice-$k.list"
done
summarise() { timeout 250 "$program" summary --jobs 3 "$@"; }
summarise --format json set/bad >9-bad.json
summarise --format json set/examples >8-examples.json
for k in 0 1 2 3; do
    summarise --format json --files-from "slice-$k.list" >"$((7 - k))-g$k.json"
done
summarise --format json set/odd >3-odd.json
# A shard of no paths merges as nothing.
summarise --format json --files-from /dev/null >5-empty.json
shards=(3-odd.json 5-g2.json 8-examples.json 5-empty.json 7-g0.json
        9-bad.json 4-g3.json 6-g1.json)
for shard in "${shards[@]}"; do
    "$validator" "$schema" "$shard" || fail "$shard does not validate"
done

for format in json table html; do
    summarise --format "$format" set >"whole.$format"
    timeout 60 "$program" summary --merge --format "$format" "${shards[@]}" >"merged.$format" ||
        fail "merge, --format $format: status $?"
    cmp -s "whole.$format" "merged.$format" ||
        fail "merge, --format $format: not one run's: $(diff "whole.$format" "merged.$format" | head -20)"
done
"$validator" "$schema" merged.json || fail "the merged summary does not validate"
# The run covers what the shards are there to test.
grep -q '^bad input: 12, the first 10$' whole.table || fail "the set: $(grep '^bad input' whole.table)"
grep -q '^skipped by the directory walk: 12, the first 10$' whole.table ||
    fail "the set: $(grep '^skipped' whole.table)"
grep -q '^2022 profiles: ' whole.table || fail "the set: $(head -1 whole.table)"

# Merges of merges: the merged summary carries the range of all its paths.
timeout 60 "$program" summary --merge --format json 6-g1.json 9-bad.json 7-g0.json \
    8-examples.json >first.json
timeout 60 "$program" summary --merge --format json 4-g3.json 3-odd.json 5-g2.json \
    >second.json
timeout 60 "$program" summary --merge --format json second.json first.json >again.json
cmp -s whole.json again.json || fail "a merge of merges: $(diff whole.json again.json | head -20)"

# refused WHAT REGEX ARGS...: status 2 and one line on standard error.
refused() {
    local what=$1 regex=$2 status=0
    shift 2
    timeout 60 "$program" summary --merge "$@" >refused.out 2>refused.err || status=$?
    if [[ $status != 2 || -s refused.out || $(wc -l <refused.err) != 1 ]] ||
        ! grep -Eq "^accel-props: $regex\$" refused.err; then
        fail "$what: status $status, $(cat refused.err)"
    fi
}
range_of() { echo "\(paths \"$1\" to \"$2\"\)"; }
bad_range=$(range_of set/bad/dangling-1.json set/bad/type-6.json)
refused "a shard given twice" \
    "summary --merge: 9-bad.json $bad_range and 9-bad.json $bad_range cover the same paths: a shard given twice" \
    7-g0.json 9-bad.json 9-bad.json
cp 9-bad.json copy.json
refused "a copy of a shard" \
    "summary --merge: 9-bad.json $bad_range and copy.json $bad_range cover the same paths: a shard given twice" \
    9-bad.json copy.json
# Two slices of the list that share their edge.
sed -n "$((total / 4)),$((total / 2))p" g.list >overlap.list
summarise --format json --files-from overlap.list >overlap.json
refused "two shards that overlap" \
    "summary --merge: 7-g0.json \(paths [^)]+\) and overlap.json \(paths [^)]+\) overlap: the shards must cover disjoint ranges of the sorted paths" \
    overlap.json 7-g0.json
refused "--format jsonl" "summary --merge: --format jsonl cannot be merged from summaries.*" \
    --format jsonl 9-bad.json
refused "no summaries" "summary --merge: no summaries given"
refused "a file that cannot be read" "nope.json: cannot be read: No such file or directory" \
    9-bad.json nope.json
refused "a directory" "set: cannot be read: Is a directory" set
refused "a profile" \
    "set/odd/last.json: needs \"profiles\": not a summary \(accel-props summary --format json\)" \
    9-bad.json set/odd/last.json
summarise --format jsonl set/bad >lines.jsonl
refused "JSON Lines" "lines.jsonl:2:1: malformed JSON: .*" lines.jsonl

# Summaries edited out of shape or out of agreement: SED_EXPRESSION, then
# the message after the file's name.
defects=(
    's/"profiles": [0-9]*/"profiles": "9"/'
    'profiles: expected a whole number from 0, found a string'
    's/"read": [0-9]*/"read": -1/'
    'read: expected a whole number from 0, found -1'
    's/"completed": \([0-9]*\),/"completed": \1, "exploded": 0,/'
    'ends: unknown end "exploded" \(known: completed, host-threw, internal-error, bad-input, worker-died\)'
    '0,/"not-listed": {/s//"not-listed-at-all": {/'
    'keys\.[A-Z_]+\[[0-9]+\]\.codes: unknown reason code "not-listed-at-all" \(docs/host-profiles\.md lists them\)'
    '0,/"value": "NO"/s//"value": 0/'
    'keys\.[A-Z_]+\[[0-9]+\]\.value: expected a string or null, found a number'
    '0,/"examples": \[/s//"examples": [7, /'
    'keys\.[A-Z_]+\[[0-9]+\]\.codes\.[a-z-]+\.examples\[0\]: expected a string, found a number'
    's/"paths": {/"range": {/'
    'needs "paths", the range of the paths it named, .*'
    's/"read": \([0-9]*\)/"read": 1\1/'
    'read: 1[0-9]+ profiles read of [0-9]+ named'
    '0,/"count": \([0-9]*\),/s//"count": 1\1,/'
    'keys\.AMF_AVAILABLE\[0\]: counts 1[0-9]+ machines, but its codes count [0-9]+'
    's|"file": "set/g/generated-1[0-9]*|"file": "set/z|'
    'badInput\[[0-9]+\]\.file: "set/z[^"]*" lies outside "paths", "set/g/[^"]*" to "set/g/[^"]*"'
)
# A slice holding bad profiles, for the last case.
bad_slice=$(grep -l '"file": "set/g/generated-1' [4-7]-g[0-3].json | head -1)
for ((i = 0; i < ${#defects[@]}; i += 2)); do
    sed "${defects[i]}" "$bad_slice" >defect.json
    if cmp -s defect.json "$bad_slice"; then
        fail "the defect ${defects[i]} changes nothing"
        continue
    fi
    refused "defect ${defects[i]}" "defect.json: ${defects[i + 1]}" defect.json
done

# A name of bytes that are not UTF-8: the JSON holds U+FFFD in their place,
# so a merge cannot give the name back.
mkdir latin
cp "$examples"/null-factory.json "latin/caf$(printf '\351').json"
summarise --format json latin >latin.json
refused "a name that is not UTF-8" \
    "latin.json: paths.first: holds U\+FFFD, which the summary writes in place of bytes that are not UTF-8: the merge cannot give those bytes back" \
    latin.json

# An interrupted shard: its second profile is a FIFO that the test holds
# open, so the run waits there until SIGINT. Whatever it had read by then,
# the merge counts it as one run does: read of named.
mkdir stop
cp "$examples"/null-factory.json stop/a.json
mkfifo stop/b.json
exec 3<>stop/b.json
"$program" summary --jobs 1 --format json stop/a.json stop/b.json >stopped.json 3<&- &
pid=$!
# The run has its SIGINT handler once a process of it has the FIFO open.
opened=""
for _ in $(seq 600); do
    for p in $pid $(pgrep -P "$pid"); do
        for fd in "/proc/$p/fd/"*; do
            [[ $(readlink "$fd" 2>/dev/null) == "$work/stop/b.json" ]] && opened=yes
        done
    done
    [[ -n $opened ]] && break
    sleep 0.1
done
if [[ -n $opened ]]; then
    kill -INT "$pid"
    status=0
    wait "$pid" || status=$?
    [[ $status == 130 ]] || fail "the interrupted shard: status $status"
    timeout 60 "$program" summary --merge 8-examples.json stopped.json >stopped.table ||
        fail "merge with an interrupted shard: status $?"
    grep -Eq '^10 profiles of 11: ' stopped.table ||
        fail "merge with an interrupted shard: $(head -1 stopped.table)"
else
    fail "the interrupted shard: no process opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

exit $((failures > 0))
