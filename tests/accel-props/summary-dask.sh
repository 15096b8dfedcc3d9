#!/usr/bin/env bash
# examples/dask/summarise.py on a local Dask cluster of three worker
# processes (loopback only): seven shards of 600 generated profiles, the
# examples and bad profiles, each summarised by a task, merged into the
# same bytes as one run, as a table and as JSON. Debian's
# python3-distributed is installed first when missing; where that cannot
# be (no root, no package), the test is skipped with status 77.
#   summary-dask.sh ACCEL_PROPS GENERATE_PROFILES EXAMPLES
set -euo pipefail
program=$1 generator=$2 examples=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/lib/common.sh
source "$here/../../scripts/lib/common.sh"
# Debian's python3, whatever else PATH puts first: the packages are its.
python=/usr/bin/python3
if ! ensure_packages python3-distributed python3-dask; then
    echo "SKIPPED: python3-distributed could not be installed (apt-get, as root)"
    exit 77
fi
if ! "$python" -c 'import distributed' 2>/dev/null; then
    echo "SKIPPED: $python cannot import distributed: $("$python" -c 'import distributed' 2>&1 | tail -1)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$generator" set/generated 600 47 >/dev/null
cp "$examples"/*.json set/
printf '{"implNames": {"NVENC": 1}}' >set/bad.json
printf '{' >set/generated/generated-50-cut.json

for format in table json; do
    timeout 60 "$program" summary --format "$format" set >"one.$format"
    status=0
    timeout 240 "$python" "$ROOT/examples/dask/summarise.py" --local 3 --shards 7 \
        --accel-props "$program" --format "$format" set >"dask.$format" 2>"dask.$format.err" ||
        status=$?
    [[ $status == 0 ]] || fail "--format $format: status $status: $(tail -5 "dask.$format.err")"
    grep -q "^summarise.py: 611 profiles in 7 shards on 3 workers$" "dask.$format.err" ||
        fail "--format $format: $(cat "dask.$format.err")"
    cmp -s "one.$format" "dask.$format" ||
        fail "--format $format: not one run's: $(diff "one.$format" "dask.$format" | head -20)"
done
grep -q '^611 profiles: .* 2 bad input' one.table || fail "the set: $(head -1 one.table)"

exit $((failures > 0))
