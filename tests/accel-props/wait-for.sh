# shellcheck shell=bash
# Sourced by the tool's tests that wait for another process: each finds
# the process by what it alone does (a descriptor it opened), and every
# wait is bounded.

# descendants PID: the processes under PID, children first.
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# reader_of PID FIFO: waits up to 60 s for PID or the process under it that
# has FIFO open and prints its id.
reader_of() {
    local parent=$1 fifo=$2 child fd
    for _ in $(seq 600); do
        for child in "$parent" $(descendants "$parent"); do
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

# ended PID: waits up to 60 s for the background job PID to end; its status
# is left in $status (124 when it did not end, after it is killed).
# shellcheck disable=SC2034 # the caller reads $status
ended() {
    local pid=$1
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null || true
        status=124
        return 1
    fi
    status=0
    wait "$pid" || status=$?
}
