# shellcheck shell=bash
# Shared by the project's scripts: where the tree is, and installing the
# Debian packages that the build needs when (and only when) they are missing.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export ROOT

# Packages of the Linux build and its tests.
# shellcheck disable=SC2034 # used by the scripts that source this file
BASE_PACKAGES=(
    cmake ninja-build g++ binutils
    libboost-dev libgoogle-glog-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev libcli11-dev libvalijson-dev libsimdjson-dev
    abigail-tools gdb git
    pkgconf dpkg-dev file lintian mandoc man-db time
    nodejs
)

# ensure_npm: npm for the DuckDB test (tests/accel-props/duckdb); a nodejs
# that ships its own npm conflicts with Debian's package of it.
ensure_npm() {
    command -v npm >/dev/null || ensure_packages npm
}

log() { printf '==> %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# apt's own output goes here, shown in part only when it fails.
APT_LOG="$ROOT/build/logs/apt.log"

# ensure_packages PKG...: installs those of PKG that are not installed, one
# at a time, each named on standard error as it is installed.
ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    ((${#missing[@]} == 0)) && return 0
    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { log "need root to install: ${missing[*]}"; return 1; }
        sudo=(sudo)
    fi
    mkdir -p "$(dirname "$APT_LOG")"
    log "updating the package lists (apt's output: $APT_LOG)"
    "${sudo[@]}" apt-get update >>"$APT_LOG" 2>&1 ||
        { tail -n 20 "$APT_LOG" >&2; log "apt-get update failed"; return 1; }
    for pkg in "${missing[@]}"; do
        log "installing $pkg"
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
            --no-install-recommends "$pkg" >>"$APT_LOG" 2>&1 ||
            { tail -n 20 "$APT_LOG" >&2; log "apt-get install $pkg failed"; return 1; }
    done
}

# build_preset NAME: configures and builds one CMake preset.
build_preset() {
    local preset="$1"
    log "configuring and building preset '$preset'"
    cmake --preset "$preset" -S "$ROOT" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
}

# The seconds a test may run unless it sets its own bound: the test
# presets' "timeout", given to every ctest run of the scripts.
TEST_TIMEOUT="$(sed -nE 's/.*"timeout": ([0-9]+).*/\1/p' "$ROOT/CMakePresets.json" | head -n 1)"
export TEST_TIMEOUT

# run_ctest PRESET [CTEST_ARGS...]: runs one preset's test suite (or the
# tests that CTEST_ARGS select). When ZORVEL_TEST_TALLY names a file,
# appends "<failed> <total>" of the run to it.
run_ctest() {
    local preset="$1" out rc=0
    out="$(mktemp)"
    ctest --preset "$preset" --parallel "$(nproc)" --timeout "$TEST_TIMEOUT" "${@:2}" 2>&1 |
        tee "$out" || rc=$?
    if [[ -n "${ZORVEL_TEST_TALLY:-}" ]]; then
        sed -nE 's/.* ([0-9]+) tests failed out of ([0-9]+)$/\1 \2/p' "$out" | tail -n 1 \
            >>"$ZORVEL_TEST_TALLY"
    fi
    rm -f "$out"
    return "$rc"
}
