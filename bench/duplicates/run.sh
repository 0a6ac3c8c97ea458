#!/usr/bin/env bash
# The duplicate finder against jdupes, fdupes and rmlint on one generated corpus: warm cache,
# dropped caches (when this machine allows it), peak memory, and a check that all report the
# same groups.
#
#   bench/duplicates/run.sh [BUILD]        (default: build)
#   FILES=40000 SEED=1 RUNS=5 COLD_RUNS=3 CORPUS=/path bench/duplicates/run.sh build
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
brindle=$(realpath "$build/brindle")
files=${FILES:-40000}
seed=${SEED:-1}
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}
corpus=${CORPUS:-${TMPDIR:-/tmp}/brindle-dup-corpus-$files-$seed}

# Peers come from Debian; they are only needed here.
missing=()
for tool in jdupes fdupes rmlint hyperfine; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    apt-get install -y "${missing[@]}" >/dev/null
fi
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 1; }
peers=()
for tool in jdupes fdupes rmlint; do
    command -v "$tool" >/dev/null && peers+=("$tool") || echo "skipping $tool (not installed)"
done

if [ ! -f "$corpus.done" ]; then
    echo "making the corpus in $corpus ($files files, seed $seed)"
    rm -rf "$corpus"
    python3 "$here/make_corpus.py" "$corpus" --files "$files" --seed "$seed"
    touch "$corpus.done"
fi
echo "corpus: $(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" # rmlint writes its reports into the working folder

declare -a cmds=(-n brindle "$brindle duplicates $corpus")
for tool in "${peers[@]}"; do
    case $tool in
    jdupes) cmds+=(-n jdupes "jdupes -r -q $corpus") ;;
    fdupes) cmds+=(-n fdupes "fdupes -r -n -q $corpus") ;;
    rmlint) cmds+=(-n rmlint "rmlint -T df -o fdupes:/dev/null $corpus"
                   -n "rmlint (+ folders)" "rmlint -T df,dd -o fdupes:/dev/null $corpus") ;;
    esac
done

echo
echo "== same groups"
python3 "$here/compare_groups.py" "$brindle" "$corpus" "${peers[@]}" || echo "GROUPS DIFFER"

echo
echo "== warm cache"
hyperfine -N --warmup 1 --runs "$runs" --ignore-failure --export-markdown warm.md "${cmds[@]}" >/dev/null
cat warm.md

if [ -w /proc/sys/vm/drop_caches ]; then
    echo
    echo "== caches dropped before every run"
    hyperfine --runs "$cold_runs" --ignore-failure --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches' \
        --export-markdown cold.md "${cmds[@]}" >/dev/null
    cat cold.md
else
    echo "(caches cannot be dropped here: no cold figures)"
fi

echo
echo "== peak memory (one warm run)"
i=0
while [ $i -lt ${#cmds[@]} ]; do
    name=${cmds[i + 1]}
    cmd=${cmds[i + 2]}
    /usr/bin/time -o mem.txt -f "%M" $cmd >/dev/null 2>&1 || true
    printf "| %-20s | %8.1f MB |\n" "$name" "$(awk '{print $1 / 1024}' mem.txt | tail -1)"
    i=$((i + 3))
done
