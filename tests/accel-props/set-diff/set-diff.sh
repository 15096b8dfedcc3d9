#!/usr/bin/env bash
# The diff of two sets against single runs: 1,000 generated profiles and a
# copy of them with a few hundred changed (sets.mjs edit: other profiles
# under the same names, policies refusing, lists emptied, the host
# throwing, bad input on either side), some removed and some added. Every
# count of the diff's JSON equals the one worked out from the summaries'
# JSON Lines of each side joined by relative path (sets.mjs check); the
# same diff whatever --jobs, and from lists (one a line, or NUL-separated)
# as from the walk; one list for both sides; a list out of order refused
# when reached, and two lists from one pipe; status 0 for equal sets and 1 otherwise. Then the processes:
# a worker killed during its pair loses that pair alone, on both sides;
# SIGINT gives a partial, well-formed diff, a notice and status 130, also
# while a list is still open.
#   set-diff.sh ACCEL_PROPS GENERATE_PROFILES VALIDATOR SCHEMA
set -euo pipefail
program=$1 generator=$2 validator=$3 schema=$4
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null || { echo "SKIPPED: no node (Debian: nodejs)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# run STATUS OUT ARGS...: accel-props ARGS with standard output to OUT, which
# must end with STATUS and write nothing on standard error.
run() {
    local want=$1 out=$2 status=0
    shift 2
    "$program" "$@" >"$out" 2>err || status=$?
    [[ $status == "$want" ]] || fail "accel-props $*: status $status, expected $want"
    [[ ! -s err ]] || fail "accel-props $*: $(head -c 300 err)"
}

"$generator" A 1000 41 >/dev/null
"$generator" other 1000 42 >/dev/null
"$generator" new 60 43 >/dev/null
# Paths below the root pair too.
mkdir A/sub
mv A/generated-1?.json A/sub/
cp -r A B
node "$here/sets.mjs" edit A B other
mv new B/new

run 1 diff.json diff --format json --jobs 1 A B
"$validator" "$schema" diff.json || fail "the diff's JSON is not valid"
run 1 diff-3.json diff --format json --jobs 3 A B
cmp -s diff.json diff-3.json || fail "the diff differs between --jobs 1 and --jobs 3"
for side in A B; do
    run 0 "$side.jsonl" summary --format jsonl "$side"
    run 0 "$side.json" summary --format json "$side"
done
node "$here/sets.mjs" check A B A.jsonl B.jsonl A.json B.json diff.json || fail "the diff against the single runs"

# The table and the page: the same counts.
run 1 diff.txt diff A B
# shellcheck disable=SC2016 # a JavaScript template, not the shell's
counts=$(node -e 'const d = JSON.parse(require("fs").readFileSync("diff.json"));
  console.log(`${d.machines} machines: ${d.paired} paired, ${d.changed} changed, ${d.unchanged} unchanged, ${d.onlyA.count} only in A, ${d.onlyB.count} only in B`)')
[[ $(sed -n 3p diff.txt) == "$counts" ]] || fail "the table's counts: $(sed -n 3p diff.txt), JSON's $counts"
run 1 diff.html diff --format html A B
grep -q '^<!DOCTYPE html>' diff.html || fail "the page"

# Lists instead of the walk: the same diff but for the lists' names.
without_lists() {
    node -e 'const d = JSON.parse(require("fs").readFileSync(process.argv[1]));
      d.a.list = d.b.list = null; console.log(JSON.stringify(d))' "$1"
}
(cd A && find . -name '*.json' | LC_ALL=C sort) >list-a
(cd B && find . -name '*.json' | LC_ALL=C sort) >list-b
run 1 lists.json diff --format json --files-from list-a --files-from list-b A B
[[ "$(without_lists lists.json)" == "$(without_lists diff.json)" ]] || fail "the diff of the lists is not the walk's"
(cd A && find . -name '*.json' -print0 | LC_ALL=C sort -z) >nul-a
run 1 nul.json diff --format json --null --files-from nul-a --files-from - A B < <(cd B && find . -name '*.json' -print0 | LC_ALL=C sort -z)
[[ "$(without_lists nul.json)" == "$(without_lists diff.json)" ]] || fail "the diff of NUL-separated lists is not the walk's"
# One list for both: every name is paired; a name that B lacks is bad input there.
run 1 one.json diff --format json --files-from list-a A B
node -e 'const d = JSON.parse(require("fs").readFileSync("one.json")), w = JSON.parse(require("fs").readFileSync("diff.json"));
  const lacking = w.onlyA.count, bad = d.shares.b.ends["bad-input"] - w.shares.b.ends["bad-input"];
  process.exit(d.paired === d.machines && d.onlyA.count + d.onlyB.count === 0 && bad === lacking ? 0 : 1)' ||
    fail "one list for both sides: $(head -c 300 one.json)"
# An unsorted list is refused, naming the list.
(cd A && find . -name '*.json' | LC_ALL=C sort -r) >reversed
status=0
"$program" diff --files-from reversed A B >refused.out 2>refused.err || status=$?
if [[ $status != 2 || -s refused.out ]] ||
    ! grep -q '^accel-props: diff: the list "reversed" is not in byte order: ' refused.err; then
    fail "an unsorted list: status $status, $(cat refused.err)"
fi

# A list that falls out of order after many pairs ran: refused when reached,
# with nothing on standard output.
{ cat list-a; echo ./0-last.json; } >late
status=0
"$program" diff --files-from late A B >late.out 2>late.err || status=$?
if [[ $status != 2 || -s late.out ]] ||
    ! grep -qx 'accel-props: diff: the list "late" is not in byte order: "0-last.json" comes after "[^"]*" .*' late.err; then
    fail "a list out of order at its end: status $status, $(cat late.err)"
fi

# Two lists from one pipe would split its lines: refused.
status=0
printf '%s\n' a.json b.json | "$program" diff --files-from - --files-from /dev/stdin A B >pipe.out 2>pipe.err ||
    status=$?
if [[ $status != 2 || -s pipe.out ]] ||
    ! grep -qx 'accel-props: diff: the list <standard input> and the list "/dev/stdin" are one pipe, which holds one list' pipe.err; then
    fail "two lists from one pipe: status $status, $(cat pipe.err)"
fi

run 0 same.txt diff A A
grep -q '^1000 machines: 1000 paired, 0 changed, 1000 unchanged, 0 only in A, 0 only in B$' same.txt ||
    fail "a set against itself: $(sed -n 3p same.txt)"

# The processes.
# shellcheck source=../wait-for.sh
source "$(dirname "$0")/../wait-for.sh"
# A FIFO is no profile to the walk: a list names the profiles, b.json a
# FIFO in B that a worker waits on.
mkdir -p p/A p/B
for name in a b c d; do
    cp "$here/../../../examples/null-factory.json" "p/A/$name.json"
    [[ $name == b ]] || cp "$here/../../../examples/null-factory.json" "p/B/$name.json"
done
mkfifo p/B/b.json
printf '%s\n' a.json b.json c.json d.json >p/list

# A worker killed during a pair: that pair is lost on both sides, a change.
exec 3<>p/B/b.json
"$program" diff --format json --jobs 2 --files-from p/list p/A p/B >loss.json 2>loss.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/p/B/b.json"); then
    kill -KILL "$worker"
    ended "$pid" || fail "a lost worker: the diff did not end"
    [[ $status == 1 ]] || fail "a lost worker: status $status, expected 1"
    "$validator" "$schema" loss.json || fail "a lost worker: the JSON is not valid"
    node -e 'const d = JSON.parse(require("fs").readFileSync("loss.json"));
      const e = d.ends[0] ?? {};
      process.exit(d.changed === 1 && d.ends.length === 1 && e.a === "worker-died" && e.b === "worker-died" &&
        e.examples[0] === "b.json" && d.shares.a.ends.completed === 3 && d.shares.b.ends.completed === 3 ? 0 : 1)' ||
        fail "a lost worker: $(head -c 400 loss.json)"
else
    fail "a lost worker: no worker opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# SIGINT while a worker waits for ever: the diff of the pairs before it.
exec 3<>p/B/b.json
"$program" diff --format json --jobs 1 --files-from p/list p/A p/B >stop.json 2>stop.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/p/B/b.json"); then
    kill -INT "$pid"
    ended "$pid" || fail "SIGINT: the diff did not end"
    [[ $status == 130 ]] || fail "SIGINT: status $status, expected 130"
    grep -qx 'accel-props: interrupted: the diff covers 1 of 4 machines' stop.err ||
        fail "SIGINT: notice $(cat stop.err)"
    "$validator" "$schema" stop.json || fail "SIGINT: the JSON is not valid"
    grep -q '"read": 1,' stop.json || fail "SIGINT: $(head -c 300 stop.json)"
else
    fail "SIGINT: no worker opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# SIGINT with a list still open: the listing stops too, and the diff
# covers the pairs read of those found so far.
mkfifo p/list.fifo
exec 3<>p/B/b.json 4<>p/list.fifo
printf '%s\n' a.json b.json >&4
"$program" diff --format json --jobs 1 --files-from p/list.fifo p/A p/B >open.json 2>open.err 3<&- 4<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/p/B/b.json"); then
    kill -INT "$pid"
    ended "$pid" || fail "SIGINT with the list open: the diff did not end"
    [[ $status == 130 ]] || fail "SIGINT with the list open: status $status, expected 130"
    grep -qx 'accel-props: interrupted while listing the profiles: the diff covers 1 of the 2 machines found' open.err ||
        fail "SIGINT with the list open: notice $(cat open.err)"
    "$validator" "$schema" open.json || fail "SIGINT with the list open: the JSON is not valid"
    if ! grep -q '"machines": 2,' open.json || ! grep -q '"read": 1,' open.json; then
        fail "SIGINT with the list open: $(head -c 300 open.json)"
    fi
else
    fail "SIGINT with the list open: no worker opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&- 4>&-

if ((failures > 0)); then
    echo "$failures failures" >&2
    exit 1
fi
echo "set-diff: all checks passed"
