#!/usr/bin/env bash
# The summary's processes: a worker killed during its profile loses that
# profile alone; SIGINT stops the run without waiting for a blocked worker,
# with a partial, well-formed summary, also while the paths are listed;
# a list read as it comes; directory loops end; a NUL-separated list; a list that cannot be read;
# what the walk skips; progress on a terminal; a profile file named like the
# command; in a folder of pages (CHECK_SITE checks it), the page and list
# of a lost worker's profile, and SIGINT's partial index.
#   summary-processes.sh ACCEL_PROPS VALIDATOR SCHEMA EXAMPLES CHECK_SITE
set -euo pipefail
program=$1 validator=$2 schema=$3 examples=$4 checker=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The test holds each FIFO open for reading and writing, so that a reader's
# open returns and the reader then waits in read(); every program it starts
# runs with that descriptor closed, so the one process under the program
# that has the FIFO open is the one that opened it itself.

# shellcheck source=wait-for.sh
source "$(dirname "$0")/wait-for.sh"

# A worker killed during its profile: the others' results stand.
mkdir loss
cp "$examples"/null-factory.json "$examples"/null-policies.json loss/
mkfifo loss/blocked.json
exec 3<>loss/blocked.json
"$program" summary --jobs 2 --format jsonl loss/blocked.json loss >loss.out 2>loss.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/loss/blocked.json"); then
    kill -KILL "$worker"
    ended "$pid" || fail "summary after a lost worker: it did not end"
    [[ $status == 0 ]] || fail "summary after a lost worker: status $status"
    grep -q '^{"file":"loss/blocked.json","end":"worker-died","stage":null,"message":"killed by signal 9' loss.out ||
        fail "the lost worker's profile is not reported: $(cat loss.out)"
    [[ $(grep -c '"end":"completed"' loss.out) == 2 ]] || fail "the other profiles' results are lost"
    "$validator" "$schema" loss.out --lines || fail "JSON Lines after a lost worker"
else
    fail "no worker opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# The same in a folder of pages: the lost profile has its page and its list.
exec 3<>loss/blocked.json
"$program" summary --jobs 2 --format html --output loss-site loss/blocked.json loss 2>loss-site.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/loss/blocked.json"); then
    kill -KILL "$worker"
    ended "$pid" || fail "site after a lost worker: it did not end"
    [[ $status == 0 ]] || fail "site after a lost worker: status $status"
    grep -q '<h2>Lost with a worker: <a href="lists/5-1.html">1</a></h2>' loss-site/index.html ||
        fail "site after a lost worker: the count links to no list"
    grep -q 'Lost with its worker' loss-site/machines/1/1.html || fail "site: no page of the lost profile"
    "$checker" loss-site || fail "site after a lost worker"
else
    fail "site: no worker opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# SIGINT while a worker waits for ever: the program does not wait for it,
# ends the worker, and gives a partial summary of what finished before the
# signal, a notice and status 130.
mkdir stop
cp "$examples"/null-factory.json stop/a.json
mkfifo stop/b.json
exec 3<>stop/b.json
"$program" summary --jobs 1 --format json stop/a.json stop/b.json >stop.out 2>stop.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/stop/b.json"); then
    kill -INT "$pid"
    ended "$pid" || fail "SIGINT: the program did not end while its worker waited"
    [[ $status == 130 ]] || fail "SIGINT: status $status, expected 130"
    ! kill -0 "$worker" 2>/dev/null || fail "SIGINT: the waiting worker outlived the program"
    grep -qx 'accel-props: interrupted: the summary covers 1 of 2 profiles' stop.err ||
        fail "SIGINT: notice $(cat stop.err)"
    "$validator" "$schema" stop.out || fail "SIGINT: the summary is not well-formed"
else
    fail "the worker never opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# SIGINT in a folder of pages: the index and lists of what finished.
exec 3<>stop/b.json
"$program" summary --jobs 1 --format html --output stop-site stop/a.json stop/b.json 2>stop-site.err 3<&- &
pid=$!
if worker=$(reader_of "$pid" "$work/stop/b.json"); then
    kill -INT "$pid"
    ended "$pid" || fail "site, SIGINT: the program did not end"
    [[ $status == 130 ]] || fail "site, SIGINT: status $status, expected 130"
    grep -q '<p role="alert">Interrupted: 1 of 2 profiles read.</p>' stop-site/index.html ||
        fail "site, SIGINT: the index does not say so"
    "$checker" stop-site || fail "site, SIGINT"
else
    fail "site, SIGINT: the worker never opened the FIFO"
    kill -KILL "$pid"
fi
exec 3>&-

# Directory loops: each *.json read once, the run ends.
mkdir -p loop/inner
cp "$examples"/null-factory.json loop/inner/
ln -s .. loop/inner/up
ln -s . loop/self
timeout 120 "$program" summary loop >loop.out || fail "summary of a directory loop: status $?"
grep -q '^1 profile: 1 ran to the end' loop.out || fail "directory loop: $(head -1 loop.out)"

# NUL-separated paths from standard input.
printf '%s\0%s\0' "$examples/null-factory.json" "$examples" >list
"$program" summary --null --files-from - <list >nul.out || fail "--null: status $?"
grep -q '^10 profiles: 8 ran to the end' nul.out || fail "--null: $(head -1 nul.out)"

# SIGINT while the list of paths is still being read: no profile is run,
# the summary of none is written and the status is 130. How many paths were
# read by then depends on whether the signal cut the read short.
mkfifo list.fifo
exec 3<>list.fifo
"$program" summary --format json --files-from list.fifo >early.out 2>early.err 3<&- &
pid=$!
if reader_of "$pid" "$work/list.fifo" >/dev/null; then
    kill -INT "$pid"
    printf '%s\n' "$examples/null-factory.json" "$examples/null-policies.json" >&3
    exec 3>&-
    ended "$pid" || fail "SIGINT while listing: the program did not end"
    [[ $status == 130 ]] || fail "SIGINT while listing: status $status, expected 130"
    grep -Eqx 'accel-props: interrupted while listing the profiles \([0-2] found\): the summary covers none' early.err ||
        fail "SIGINT while listing: notice $(cat early.err)"
    "$validator" "$schema" early.out || fail "SIGINT while listing: the summary is not well-formed"
else
    fail "SIGINT while listing: the program never opened the list"
    kill -KILL "$pid"
fi
exec 3>&-

# A list is read as it comes: its first profile runs while the list is
# still open. SIGINT then stops the listing too, and the summary covers
# the profiles read of those found so far. Both profiles are FIFOs, each
# read by the one worker in turn.
mkdir came
mkfifo came/list came/a.json came/b.json
exec 3<>came/list 4<>came/a.json 5<>came/b.json
"$program" summary --jobs 1 --format json --files-from came/list >came.out 2>came.err 3<&- 4<&- 5<&- &
pid=$!
printf '%s\n' "$work/came/a.json" "$work/came/b.json" >&3
if reader_of "$pid" "$work/came/a.json" >/dev/null; then
    cat "$examples/null-factory.json" >&4
    exec 4>&-
    if reader_of "$pid" "$work/came/b.json" >/dev/null; then
        kill -INT "$pid"
        ended "$pid" || fail "SIGINT with the list open: the program did not end"
        [[ $status == 130 ]] || fail "SIGINT with the list open: status $status, expected 130"
        grep -qx 'accel-props: interrupted while listing the profiles: the summary covers 1 of the 2 found' came.err ||
            fail "SIGINT with the list open: notice $(cat came.err)"
        "$validator" "$schema" came.out || fail "SIGINT with the list open: the summary is not well-formed"
    else
        fail "the worker never opened the list's second profile"
        kill -KILL "$pid"
    fi
else
    fail "the list's first profile did not run while the list was open"
    kill -KILL "$pid"
fi
exec 3>&- 4>&- 5>&-

# A list that cannot be read: a closed standard input is one line and status 2.
status=0
"$program" summary --files-from - <&- >closed.out 2>closed.err || status=$?
[[ $status == 2 && $(cat closed.err) == "accel-props: <standard input>: cannot be read: Bad file descriptor" ]] ||
    fail "a closed standard input as the list: status $status, $(cat closed.err)"

# What the walk does not read is counted and named, in every format: a FIFO
# named *.json, a dangling link, a link to a directory; a directory named
# *.json is walked and a link to a profile read.
mkdir -p skip/inner.json
cp "$examples"/null-factory.json skip/a.json
cp "$examples"/null-factory.json skip/inner.json/b.json
mkfifo skip/x.json
ln -s nowhere skip/dangling.json
ln -s inner.json skip/linked
ln -s a.json skip/alias.json
timeout 120 "$program" summary skip >skip.out || fail "summary with skipped entries: status $?"
expected_skipped='skipped by the directory walk: 3
  skip/dangling.json: a dangling symbolic link
  skip/linked: a symbolic link to a directory, not followed
  skip/x.json: a FIFO'
[[ $(head -1 skip.out) == "3 profiles: 3 ran to the end"* && $(tail -4 skip.out) == "$expected_skipped" ]] ||
    fail "skipped entries in the table: $(cat skip.out)"
timeout 120 "$program" summary --format json skip >skip.json || fail "skipped, JSON: status $?"
"$validator" "$schema" skip.json || fail "skipped, JSON: not valid"
if ! grep -q '"count": 3,' skip.json || ! grep -q '"message": "a FIFO"' skip.json; then
    fail "skipped, JSON: $(cat skip.json)"
fi
timeout 120 "$program" summary --format jsonl skip >skip.jsonl || fail "skipped, JSON Lines: status $?"
"$validator" "$schema" skip.jsonl --lines || fail "skipped, JSON Lines: not valid"
# Each skipped entry's line comes in its place among the profiles' lines.
expected_lines='skip/a.json completed
skip/alias.json completed
skip/dangling.json skipped
skip/inner.json/b.json completed
skip/linked skipped
skip/x.json skipped'
lines=$(sed -E 's/^\{"file":"([^"]*)","end":"([a-z-]*)".*/\1 \2/' skip.jsonl)
[[ $lines == "$expected_lines" ]] || fail "skipped, JSON Lines: $lines"
timeout 120 "$program" summary --format html skip >skip.html || fail "skipped, page: status $?"
if ! grep -q '<h2>Skipped by the directory walk: 3</h2>' skip.html ||
    ! grep -q '<li><code>skip/x.json</code>: a FIFO</li>' skip.html; then
    fail "skipped, page: no list of the skipped entries"
fi

# On a terminal, a run of more than a second keeps a line of progress on
# standard error, cleared at the end (script(1) gives the terminal). The run
# waits on a FIFO, its last profile, until it has surely lasted a second.
if command -v script >/dev/null; then
    mkdir many
    for n in $(seq 150); do
        for f in null-factory listed-not-enabled host-failure null-policies; do
            cp "$examples/$f.json" "many/$n-$f.json"
        done
    done
    mkfifo held.json
    exec 3<>held.json
    script -qfec "\"$program\" summary --jobs 1 many held.json >many.out" many.tty >/dev/null 3<&- &
    pid=$!
    if reader_of "$pid" "$work/held.json" >/dev/null; then
        sleep 1.2
        cat "$examples/null-factory.json" >&3
        exec 3>&-
        ended "$pid" || fail "summary on a terminal: it did not end"
        grep -Eq $'\raccel-props: [0-9]+/601 profiles, [0-9]+/s\x1b\\[K' many.tty ||
            fail "no progress on a terminal: $(tr '\r' '|' <many.tty | head -c 300)"
        grep -q $'\r\x1b\\[K' many.tty || fail "the progress line is not cleared"
        grep -q '^601 profiles: 451 ran to the end, 150 the host stopped' many.out ||
            fail "summary on a terminal: $(head -1 many.out)"
    else
        fail "summary on a terminal: the worker never opened the FIFO"
        kill -KILL "$pid"
    fi
    exec 3>&-
fi

# A profile named "summary" is reached as ./summary.
cp "$examples"/null-factory.json summary
"$program" ./summary | grep -Eq '^AMF_AVAILABLE +NO' || fail "./summary is not run as a profile"

exit $((failures > 0))
