#!/usr/bin/env bash
# The source browser beside universal-ctags on a C tree of at least 300,000 lines that no one
# here wrote: the sources of a Debian source package (default vim's src/). Every .c file is
# browsed into one working database, which is then published (copied) and listed whole; ctags
# indexes the same tree. Five alternating runs of each, medians of the wall times; printed: both
# times, their ratio, the definitions each found, and the browser's publishing and listing.
# Run on demand, never in CI: it fetches the source from Debian's archive (a deb-src entry is
# added when apt has none) and installs universal-ctags when missing.
#   bench/browser/run.sh BUILD_DIR
# PACKAGE=name and SUBDIR=path pick another tree; RUNS (default 5) the runs of each; JOBS the
# browser's threads scanning ahead (default: the processors, at most 8).
set -euo pipefail

BUILD_DIR="${1:-}"
PACKAGE="${PACKAGE:-vim}"
SUBDIR="${SUBDIR:-src}"
RUNS="${RUNS:-5}"
JOBS="${JOBS:-$(n=$(nproc); echo $((n < 8 ? n : 8)))}"
[ -n "$BUILD_DIR" ] && [ -d "$BUILD_DIR" ] || { sed -n '9,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
if ! dpkg-query -W -f='${Status}' universal-ctags 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends universal-ctags
fi
if ! grep -rqs '^Types: *deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "run.sh: adding Debian's source archive to apt"
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' \
        /usr/share/keyrings/debian-archive-keyring.gpg | $sudo tee /etc/apt/sources.list.d/zentrio-deb-src.sources >/dev/null
    $sudo apt-get update -q
fi

cmake --build "$BUILD_DIR" --target browsecheck >/dev/null
BROWSECHECK="$BUILD_DIR/tests/tools/browsecheck/browsecheck"
work="$(mktemp -d /tmp/browser-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source -q --download-only "$PACKAGE" >/dev/null 2>&1) ||
    { echo "run.sh: apt-get source $PACKAGE failed" >&2; exit 2; }
tar -xf "$work"/*.orig.tar.* -C "$work"
tree="$(ls -d "$work"/*/"$SUBDIR" | head -1)"
lines="$(find "$tree" -name '*.[ch]' -print0 | xargs -0 cat | wc -l)"
if [ "$lines" -lt 300000 ]; then
    echo "run.sh: $tree holds $lines lines of .c and .h, fewer than 300000" >&2
    exit 2
fi
mapfile -t sources < <(find "$tree" -name '*.c' | LC_ALL=C sort)
includes=()
while IFS= read -r dir; do includes+=(-I "$dir"); done < <(find "$tree" -type d | LC_ALL=C sort)

now() { date +%s%N; }
browser_times=() ctags_times=()
for ((run = 0; run < RUNS; run++)); do
    start="$(now)"
    "$BROWSECHECK" --timings --jobs "$JOBS" "${includes[@]}" "${sources[@]}" >"$work/browser.txt" 2>"$work/timings.txt" || true
    browser_times+=("$(($(now) - start))")
    start="$(now)"
    ctags -R --fields=+n -f "$work/tags" "$tree"
    ctags_times+=("$(($(now) - start))")
done
echo "tree: $tree ($lines lines of .c and .h, ${#sources[@]} .c files); browser jobs: $JOBS"
python3 - "$(wc -l <"$work/browser.txt")" "$(grep -vc '^!' "$work/tags")" "${browser_times[*]}" "${ctags_times[*]}" <<'PY'
import statistics, sys
found_browser, found_ctags = sys.argv[1], sys.argv[2]
browser = statistics.median(int(t) for t in sys.argv[3].split()) / 1e9
ctags = statistics.median(int(t) for t in sys.argv[4].split()) / 1e9
print("browser: %.2fs (median), %s definitions" % (browser, found_browser))
print("ctags:   %.2fs (median), %s definitions" % (ctags, found_ctags))
print("ratio browser/ctags: %.2fx (goal: 1.0x or less)" % (browser / ctags))
PY
sed 's/^/browser, last run: /' "$work/timings.txt"
