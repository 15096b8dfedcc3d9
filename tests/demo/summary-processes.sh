#!/usr/bin/env bash
# The summary's processes: a worker killed during its profile loses that
# profile alone; SIGINT stops the run within a second with a partial,
# well-formed summary; directory loops end; a NUL-separated list; a profile
# file named like the command.
#   summary-processes.sh ACCEL_PROPS VALIDATOR SCHEMA EXAMPLES
set -euo pipefail
program=$1 validator=$2 schema=$3 examples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Waits up to 5 s for a child of $1 that has the FIFO $2 open; prints its
# id. The test holds the FIFO open for writing, so that its reader's open
# returns and the reader waits in read().
child_reading() {
    local parent=$1 fifo=$2 child fd
    for _ in $(seq 50); do
        for child in $(pgrep -P "$parent"); do
            for fd in "/proc/$child/fd/"*; do
                if [[ $(readlink "$fd" 2>/dev/null) == "$fifo" ]]; then
                    echo "$child"
                    return 0
                fi
            done
        done
        sleep 0.1
    done
    return 1
}

# A worker killed during its profile: the others' results stand.
mkdir loss
cp "$examples"/null-factory.json "$examples"/null-policies.json loss/
mkfifo loss/blocked.json
exec 3<>loss/blocked.json
"$program" summary --jobs 2 --format jsonl loss/blocked.json loss >loss.out 2>loss.err &
pid=$!
if worker=$(child_reading "$pid" "$work/loss/blocked.json"); then
    kill -KILL "$worker"
    status=0
    wait "$pid" || status=$?
    [[ $status == 0 ]] || fail "summary after a lost worker: status $status"
    grep -q '^{"file":"loss/blocked.json","end":"worker-died","stage":null,"message":"killed by signal 9' loss.out ||
        fail "the lost worker's profile is not reported: $(cat loss.out)"
    [[ $(grep -c '"end":"completed"' loss.out) == 2 ]] || fail "the other profiles' results are lost"
    "$validator" "$schema" loss.out --lines || fail "JSON Lines after a lost worker"
else
    fail "no worker opened the FIFO"
    kill -KILL "$pid"
fi

# SIGINT: a partial summary, a notice, status 130, within a second.
mkdir stop
cp "$examples"/null-factory.json stop/a.json
mkfifo stop/b.json
exec 4<>stop/b.json
"$program" summary --jobs 1 --format json stop/a.json stop/b.json >stop.out 2>stop.err &
pid=$!
if child_reading "$pid" "$work/stop/b.json" >/dev/null; then
    start=$(date +%s%N)
    kill -INT "$pid"
    status=0
    wait "$pid" || status=$?
    elapsed=$((($(date +%s%N) - start) / 1000000))
    [[ $status == 130 ]] || fail "SIGINT: status $status, expected 130"
    ((elapsed < 1000)) || fail "SIGINT: stopped after $elapsed ms"
    grep -qx 'accel-props: interrupted: the summary covers 1 of 2 profiles' stop.err ||
        fail "SIGINT: notice $(cat stop.err)"
    "$validator" "$schema" stop.out || fail "SIGINT: the summary is not well-formed"
else
    fail "the worker never opened the FIFO"
    kill -KILL "$pid"
fi

exec 3>&- 4>&-

# Directory loops: each *.json read once, the run ends.
mkdir -p loop/inner
cp "$examples"/null-factory.json loop/inner/
ln -s .. loop/inner/up
ln -s . loop/self
timeout 10 "$program" summary loop >loop.out || fail "summary of a directory loop: status $?"
grep -q '^1 profile: 1 ran to the end' loop.out || fail "directory loop: $(head -1 loop.out)"

# NUL-separated paths from standard input.
printf '%s\0%s\0' "$examples/null-factory.json" "$examples" >list
"$program" summary --null --files-from - <list >nul.out || fail "--null: status $?"
grep -q '^10 profiles: 8 ran to the end' nul.out || fail "--null: $(head -1 nul.out)"

# On a terminal, a run of more than a second keeps a line of progress on
# standard error, cleared at the end (script(1) gives the terminal).
if command -v script >/dev/null; then
    mkdir many
    for n in $(seq 150); do
        for f in null-factory listed-not-enabled host-failure null-policies; do
            cp "$examples/$f.json" "many/$n-$f.json"
        done
    done
    start=$(date +%s%N)
    script -qec "\"$program\" summary --jobs 1 many >many.out" many.tty >/dev/null
    elapsed=$((($(date +%s%N) - start) / 1000000))
    # An optimised build may be done within the second: no progress is due.
    if ((elapsed > 1300)); then
        grep -Eq $'\raccel-props: [0-9]+/600 profiles, [0-9]+/s\x1b\\[K' many.tty ||
            fail "no progress on a terminal: $(tr '\r' '|' <many.tty | head -c 300)"
    fi
    grep -q '^600 profiles: 450 ran to the end, 150 the host stopped' many.out ||
        fail "summary on a terminal: $(head -1 many.out)"
fi

# A profile named "summary" is reached as ./summary.
cp "$examples"/null-factory.json summary
"$program" ./summary | grep -Eq '^AMF_AVAILABLE +NO' || fail "./summary is not run as a profile"

exit $((failures > 0))
