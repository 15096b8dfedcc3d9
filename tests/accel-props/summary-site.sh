#!/usr/bin/env bash
# The summary as a folder of pages: a site of the examples, generated
# profiles (enough for lists of several pages), bad profiles, hostile file
# names and entries the walk skips, checked by check-site (links, names,
# counts against their lists, the index against the single page), the same
# whatever the number of workers; the
# refusals of --output, and a folder that holds anything left as it was.
#   summary-site.sh ACCEL_PROPS GENERATE_PROFILES CHECK_SITE EXAMPLES
set -euo pipefail
program=$1 generator=$2 checker=$3 examples=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir -p in/examples in/generated in/odd
cp "$examples"/*.json in/examples/
"$generator" in/generated 1100 11 >/dev/null
printf '%s' '{"implNames": 7}' >in/odd/bad.json
printf '%s' '{' >in/odd/cut.json
printf '%s' '{"implNames": {"NVENC": "x"}}' >'in/odd/<img src=x onerror="alert(1)">.json'
printf '%s' '{"implNames": {"NVENC": "y"}}' >'in/odd/..json'
ln -s nowhere in/odd/dangling.json
mkfifo in/odd/fifo.json

"$program" summary --format html --output site in >site.out 2>site.err || fail "site: status $?"
[[ ! -s site.out ]] || fail "site: it wrote on standard output"
"$program" summary --format html --jobs 1 --output site-1 in 2>/dev/null || fail "site, 1 worker: status $?"
diff -r site site-1 >/dev/null || fail "the site differs with the number of workers"
"$program" summary --format html in >plain.html || fail "single page: status $?"
"$checker" site --plain plain.html || fail "the site of the examples and generated profiles"
grep -q '<h2>Skipped by the directory walk: <a href="lists/6-1.html">2</a></h2>' site/index.html ||
    fail "the skipped entries' count links to no list"
[[ -f site/lists/1-2.html ]] || fail "no second page of the machines that completed"
[[ $(find site/machines -type f | wc -l) == $((9 + 1100 + 4)) ]] || fail "not one page per profile"
grep -q '<img' site/*/*.html site/index.html && fail "a file name is markup in a page"

# A folder that holds anything is left as it was, and so is one that is a file.
mkdir full
echo keep >full/note.txt
if "$program" summary --format html --output full in/examples 2>full.err; then
    fail "a folder that is not empty: accepted"
else
    [[ $? == 2 ]] || fail "a folder that is not empty: status other than 2"
fi
grep -q "^accel-props: summary: --output full: the folder is not empty" full.err ||
    fail "a folder that is not empty: $(cat full.err)"
[[ $(ls -A full) == note.txt && $(cat full/note.txt) == keep ]] || fail "the full folder was changed"
# A folder that cannot be made: status 3.
status=0
"$program" summary --format html --output full/note.txt/site in/examples 2>under.err || status=$?
[[ $status == 3 ]] || fail "a folder under a file: status $status"
grep -q "^accel-props: cannot write " under.err || fail "a folder under a file: $(cat under.err)"
# An empty folder is taken.
mkdir empty
"$program" summary --format html --output empty in/examples || fail "an empty folder: status $?"
"$checker" empty || fail "the site in an empty folder"

if ((failures > 0)); then
    echo "$failures failures" >&2
    exit 1
fi
echo "summary-site: all passed"
