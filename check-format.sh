#!/usr/bin/env bash
# Checks, before you commit, that the lines you changed follow .clang-format. Only changed lines
# are looked at: the rest of the tree keeps its layout (no mass reformatting).
#   ./check-format.sh [BASE]         prints how the lines changed since BASE should look and
#                                    exits 1 when any should change; 0 when all are fine
#   ./check-format.sh --fix [BASE]   rewrites those lines in the working tree
# BASE is a commit, branch or tag; by default the commit where this branch left main. Changed
# lines are those of `git diff BASE`: committed, staged and unstaged, in files git tracks (a new
# file counts once it is added). Test inputs and the target's C sources are never touched.
# Needs clang-format 14 (Debian: sudo apt-get install clang-format-14).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

fix=0
if [ "${1:-}" = "--fix" ]; then
    fix=1
    shift
fi
base="${1:-$(git merge-base HEAD main)}"

for tool in clang-format-14 git-clang-format-14; do
    if ! command -v "$tool" >/dev/null; then
        echo "check-format.sh: $tool is missing; on Debian: sudo apt-get install clang-format-14" >&2
        exit 2
    fi
done

# Sources that are data: the target's headers and runtime, examples, test and fuzz inputs.
paths=(. ':(exclude)toolkit' ':(exclude)examples' ':(exclude)fuzz/corpus'
       ':(exclude,glob)**/test/corpus/**' ':(exclude,glob)**/fixtures/**')
format=(git-clang-format-14 --binary "$(command -v clang-format-14)" --extensions c,cc,cpp,h,hpp,inc)
if [ "$fix" = 1 ]; then
    exec "${format[@]}" --force "$base" -- "${paths[@]}"
fi
# git-clang-format-14 exits 0 either way: a diff in its output is the finding.
out="$("${format[@]}" --diff "$base" -- "${paths[@]}")"
if [[ "$out" == *"diff --git"* ]]; then
    printf '%s\n' "$out"
    echo "check-format.sh: the changed lines above do not follow .clang-format (./check-format.sh --fix rewrites them)" >&2
    exit 1
fi
