#!/usr/bin/env bash
# The duplicate finder against jdupes, fdupes and rmlint on one generated corpus: warm cache,
# dropped caches (when this machine allows it), peak memory, system calls, and a check that all
# report the same groups.
#
#   bench/duplicates/run.sh [BUILD]        (default: build)
#   FILES=40000 SEED=1 RUNS=5 COLD_RUNS=3 ROUNDS=0 PEERS="jdupes fdupes rmlint" CORPUS=/path \
#       BEFORE=/path/to/older/brindle bench/duplicates/run.sh build
#
# ROUNDS=N: also N rounds of one warm run of each command in turn (medians of wall and processor
# time), for a machine whose load changes during the run.
#
# BEFORE: an older brindle binary; its output must equal this one's (byte for byte, text and
# JSON), and it is timed beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
brindle=$(realpath "$build/brindle")
files=${FILES:-40000}
seed=${SEED:-1}
runs=${RUNS:-5}
cold_runs=${COLD_RUNS:-3}
read -r -a wanted <<<"${PEERS:-jdupes fdupes rmlint}"
corpus=${CORPUS:-${TMPDIR:-/tmp}/brindle-dup-corpus-$files-$seed}
before=${BEFORE:-}

# Peers come from Debian; they are only needed here.
missing=()
for tool in "${wanted[@]}" hyperfine strace; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    apt-get install -y "${missing[@]}" >/dev/null
fi
command -v hyperfine >/dev/null || { echo "hyperfine is needed (apt-get install hyperfine)"; exit 1; }
peers=()
for tool in "${wanted[@]}"; do
    command -v "$tool" >/dev/null && peers+=("$tool") || echo "skipping $tool (not installed)"
done

if [ ! -f "$corpus.done" ]; then
    echo "making the corpus in $corpus ($files files, seed $seed)"
    rm -rf "$corpus"
    python3 "$here/make_corpus.py" "$corpus" --files "$files" --seed "$seed"
    touch "$corpus.done"
fi
echo "corpus: $(find "$corpus" -type f | wc -l) files, $(du -sh "$corpus" | cut -f1); $(nproc) cores;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" # rmlint writes its reports into the working folder

# Hidden files are searched by both (brindle's default, said explicitly).
declare -a cmds=(-n brindle "$brindle duplicates --hidden $corpus")
[ -n "$before" ] && cmds+=(-n "brindle (before)" "$before duplicates --hidden $corpus")
for tool in "${peers[@]}"; do
    case $tool in
    jdupes) cmds+=(-n jdupes "jdupes -r -q $corpus") ;;
    fdupes) cmds+=(-n fdupes "fdupes -r -n -q $corpus") ;;
    rmlint) cmds+=(-n rmlint "rmlint -T df -o fdupes:/dev/null $corpus"
                   -n "rmlint (+ folders)" "rmlint -T df,dd -o fdupes:/dev/null $corpus") ;;
    esac
done

# Median and ratio to jdupes of each command, from hyperfine's JSON.
medians() {
    python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ref = next((r["median"] for r in results if r["command"] == "jdupes"), None)
for r in results:
    ratio = " %.2fx jdupes" % (r["median"] / ref) if ref else ""
    print("| %-20s | median %7.3f s | mean %7.3f ± %.3f s |%s" % (r["command"], r["median"], r["mean"], r["stddev"], ratio))
PY
}

echo
echo "== same groups"
python3 "$here/compare_groups.py" "$brindle" "$corpus" "${peers[@]}" || echo "GROUPS DIFFER"
if [ -n "$before" ]; then
    for form in "" "--json"; do
        if cmp -s <("$before" duplicates --hidden $form "$corpus") <("$brindle" duplicates --hidden $form "$corpus"); then
            echo "output ${form:-(text)} identical to $before"
        else
            echo "OUTPUT ${form:-(text)} DIFFERS FROM $before"
        fi
    done
fi

# Warm means every file cached: brindle hands back to the system what its own reads brought in,
# so its runs alone would not warm a corpus that other work pushed out of the cache.
warm_corpus() { find "$corpus" -type f -print0 | xargs -0 -P4 cat >/dev/null; }

echo
echo "== warm cache"
warm_corpus
hyperfine -N --warmup 1 --runs "$runs" --ignore-failure --export-json warm.json "${cmds[@]}" >/dev/null
medians warm.json

# Processor time (user + system) of the same warm runs, mean of the runs (what hyperfine gives).
cpu_times() {
    python3 - "$1" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ref = next((r["user"] + r["system"] for r in results if r["command"] == "jdupes"), None)
for r in results:
    t = r["user"] + r["system"]
    ratio = " %.2fx jdupes" % (t / ref) if ref else ""
    print("| %-20s | processor (user + system) %7.3f s |%s" % (r["command"], t, ratio))
PY
}
cpu_times warm.json

# On a shared machine the load changes from one second to the next: the same commands once each per
# round, round after round, so every command sees the same spread of load.
rounds=${ROUNDS:-0}
if [ "$rounds" -gt 0 ]; then
    echo
    echo "== warm cache, interleaved: $rounds rounds of one run each"
    warm_corpus
    : >rounds.txt
    for ((r = 0; r < rounds; r++)); do
        i=0
        while [ $i -lt ${#cmds[@]} ]; do
            /usr/bin/time -o one.txt -f "%e %U %S" ${cmds[i + 2]} >/dev/null 2>&1 || true
            echo "${cmds[i + 1]}|$(tail -1 one.txt)" >>rounds.txt
            i=$((i + 3))
        done
    done
    python3 - rounds.txt <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, t = line.rstrip("\n").split("|")
    wall, user, system = map(float, t.split())
    runs.setdefault(name, []).append((wall, user + system))
med = {n: (statistics.median(w for w, _ in v), statistics.median(c for _, c in v)) for n, v in runs.items()}
ref = med.get("jdupes")
for n, (w, c) in med.items():
    ratio = " | %.2fx / %.2fx jdupes" % (w / ref[0], c / ref[1]) if ref else ""
    print("| %-20s | wall median %6.3f s | processor median %6.3f s%s" % (n, w, c, ratio))
PY
fi

if [ -w /proc/sys/vm/drop_caches ]; then
    echo
    echo "== caches dropped before every run"
    hyperfine --runs "$cold_runs" --ignore-failure --prepare 'sync; echo 3 > /proc/sys/vm/drop_caches' \
        --export-json cold.json "${cmds[@]}" >/dev/null
    medians cold.json
else
    echo "(caches cannot be dropped here: no cold figures)"
fi

echo
echo "== peak memory (median of three warm runs)"
warm_corpus
i=0
while [ $i -lt ${#cmds[@]} ]; do
    name=${cmds[i + 1]}
    cmd=${cmds[i + 2]}
    for _ in 1 2 3; do
        /usr/bin/time -o mem.txt -f "%M" $cmd >/dev/null 2>&1 || true
        tail -1 mem.txt
    done | sort -n | sed -n 2p | awk -v n="$name" '{printf "| %-20s | %8.1f MB |\n", n, $1 / 1024}'
    i=$((i + 3))
done

if command -v strace >/dev/null; then
    echo
    echo "== system calls of one warm brindle run (strace -c -f; cachestat, which strace 6.1 does not name, counted apart)"
    warm_corpus
    strace -f -c -o strace.txt "$brindle" duplicates --hidden "$corpus" >/dev/null
    head -n 14 strace.txt
    tail -n 1 strace.txt
    strace -f -o all.txt "$brindle" duplicates --hidden "$corpus" >/dev/null
    echo "cachestat: $(grep -c 'syscall_0x1c3(\|cachestat(' all.txt)"
    echo "files: $(find "$corpus" -type f | wc -l), folders: $(find "$corpus" -type d | wc -l)"
fi
