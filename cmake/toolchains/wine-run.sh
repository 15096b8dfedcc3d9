#!/bin/sh
# Run a Windows (MinGW-built) program under 64-bit Wine, headless and non-interactive.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run it; exits with the program's exit code
#   wine-run.sh --init                  only create the Wine prefix (if not done yet)
#
# CMake uses it as CMAKE_CROSSCOMPILING_EMULATOR through the launcher <build>/wine-run that
# cmake/toolchains/mingw-w64-x86_64.cmake generates, which sets the variables below.
#
# Environment:
#   ZORVEL_WINE_PREFIX    WINEPREFIX to use (created on first use, under a lock so that
#                         parallel ctest runs don't race); default ~/.cache/zorvel-wine-prefix
#   ZORVEL_WINE_DLL_DIRS  ':'-separated Unix directories put on WINEPATH (DLL search path),
#                         e.g. the MinGW runtime and the dependency prefix's bin/
#   ZORVEL_WINE_SCAN_DIR  if set, every directory below it holding a *.dll goes on WINEPATH
#                         too (the build tree: the plug-in's and the host's DLLs)
#   ZORVEL_WINE           the Wine loader (default /usr/lib/wine/wine64, else wine64, wine)
#   ZORVEL_WINE_PERSIST   seconds the wineserver stays up after the last program exits
#                         (default 10), so that a run of many tests starts Wine only once
#   WINEDEBUG             default -all
set -eu

die() { echo "wine-run.sh: $*" >&2; exit 127; }

if [ -n "${ZORVEL_WINE:-}" ]; then
  wine=$ZORVEL_WINE
elif [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
elif command -v wine64 >/dev/null 2>&1; then
  wine=$(command -v wine64)
elif command -v wine >/dev/null 2>&1; then
  wine=$(command -v wine)
else
  die "no wine64 found (apt-get install wine64 wine, or run scripts/windows-deps)"
fi
# The real server binary: Debian's wineserver wrapper script adds -p0.
wineserver=$(dirname "$wine")/wineserver64
[ -x "$wineserver" ] || wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver

WINEPREFIX=${ZORVEL_WINE_PREFIX:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/zorvel-wine-prefix}
WINEARCH=win64
: "${WINEDEBUG:=-all}"
# No Mono/Gecko installer dialogs, no desktop menu entries written for the prefix.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
# Never talk to an X/Wayland display: console programs only, no windows, no dialogs.
unset DISPLAY WAYLAND_DISPLAY
# No terminal input: give Wine /dev/null if our stdin is closed.
if ! (true <&0) 2>/dev/null; then exec </dev/null; fi

# Create the prefix once. wineboot -i takes a few seconds (longer on a loaded machine); the
# stamp is written only after wineserver has flushed the registry to disk.
stamp=$WINEPREFIX/.zorvel-wine-ready
if [ ! -f "$stamp" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$stamp" ]; then
      "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- || die "wineboot -i failed in $WINEPREFIX"
      # No crash dialog, just the backtrace on stderr.
      "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f 9>&- \
        </dev/null >/dev/null 2>&1 || true
      "$wineserver" -w 9>&-
      : >"$stamp"
    fi
  ) 9>"$WINEPREFIX.lock"
fi

if [ "${1:-}" = "--init" ]; then
  exit 0
fi
[ $# -ge 1 ] || die "usage: wine-run.sh [--init] PROGRAM.exe [ARGS...]"

# Start the wineserver and Wine's own background processes (services.exe, winedevice.exe,
# ...) detached from our stdout/stderr. Otherwise the first program of a session starts
# them with its own pipes, and ctest (or ninja) waits for those pipes to close until the
# wineserver shuts down: about a second per test, or the whole persistence time.
# `wineserver -p` exits with 0 only when it has started a new server.
(
  flock 9
  if "$wineserver" -p"${ZORVEL_WINE_PERSIST:-10}" </dev/null >/dev/null 2>&1 9>&-; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"

# WINEPATH: ';'-separated Windows paths; Wine maps drive Z: to the Unix root.
winpath=
add_dir() {
  [ -d "$1" ] || return 0
  d=$(cd "$1" && pwd -P)
  # shellcheck disable=SC1003 # tr gets \\, i.e. one backslash
  winpath="$winpath${winpath:+;}Z:$(printf '%s' "$d" | tr / '\\')"
}
old_ifs=$IFS
IFS=:
for d in ${ZORVEL_WINE_DLL_DIRS:-}; do
  IFS=$old_ifs
  [ -n "$d" ] && add_dir "$d"
done
IFS=$old_ifs
if [ -n "${ZORVEL_WINE_SCAN_DIR:-}" ] && [ -d "$ZORVEL_WINE_SCAN_DIR" ]; then
  scan_list=$(find "$ZORVEL_WINE_SCAN_DIR" -path "$WINEPREFIX" -prune -o \
    -path '*/CMakeFiles' -prune -o -name drive_c -prune -o -type f -iname '*.dll' -printf '%h\n' 2>/dev/null | LC_ALL=C sort -u)
  IFS='
'
  for d in $scan_list; do
    IFS=$old_ifs
    add_dir "$d"
  done
  IFS=$old_ifs
fi
WINEPATH="$winpath${WINEPATH:+;$WINEPATH}"
export WINEPATH

exec "$wine" "$@"
