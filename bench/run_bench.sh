#!/usr/bin/env bash
# Times STRIPTAG against the copy floor (and sed) on the generated corpus,
# side by side in one hyperfine run per workload, with every output present
# before each timing (the warm-up run makes them) and a sync before it;
# then checks every copy against the byte-at-a-time remover. Times colsift
# and repsift against the grep floor (`grep -v -i -F metadata:` writing a
# file) in pairs run in turn, a sync before each timing, and shows the
# median ratio and their peak memory. Last, the micro-benchmarks.
#   usage: run_bench.sh <build-dir>
#   BENCH_DIR   where the corpus lives (default <build-dir>/bench-corpus)
#   BENCH_SCALE corpus size (1 = 400 MB tree, 400 MB file, 100,000 files,
#               three 1 GB inputs of the sift programs)
#   BENCH_RUNS  timed runs per command of STRIPTAG's part (default 5)
#   BENCH_PAIRS timed pairs of a sift program and its floor (default 7)
#   BENCH_PARTS what to time: "striptag", "sift" or both (the default)
#   BENCH_DOCS  a folder of real HTML pages (*.html), for example an HTML
#               manual: copied into the corpus folder and timed too (with
#               the striptag part)
#   BENCH_MANIFEST=1  also times STRIPTAG with --manifest (the manifest, in
#               the build directory, grows by the lines of every run)
set -euo pipefail

build=$(cd "${1:?build directory}" && pwd)
bin=$build/bin
corpus=${BENCH_DIR:-$build/bench-corpus}
scale=${BENCH_SCALE:-1}
runs=${BENCH_RUNS:-5}
command -v hyperfine >/dev/null || { echo "bench: hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }

parts=${BENCH_PARTS:-striptag sift}
wants() { case " $parts " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
corpus_parts=
wants striptag && corpus_parts=tree,big,tiny
wants sift && corpus_parts=$corpus_parts,sift
"$bin/bench/make_corpus" "$corpus" "$scale" "${corpus_parts#,}"
striptag="$bin/STRIPTAG -.ini -v -r -f *.htm -p"

# Each workload: STRIPTAG, the copy floor, and (for the HTML) a plain sed;
# with BENCH_MANIFEST=1 also STRIPTAG keeping a manifest.
time_workload() {
  local name=$1 dir=$2
  shift 2
  if [ "${BENCH_MANIFEST:-0}" = 1 ]; then
    set -- "$@" -n STRIPTAG-manifest \
      "$striptag '$dir' --manifest='$build/bench-manifest.sha256' >/dev/null"
  fi
  echo "== $name"
  hyperfine --style basic --warmup 1 --runs "$runs" --prepare sync \
    --export-json "$build/bench-$name.json" \
    -n STRIPTAG "$striptag '$dir' >/dev/null" \
    -n copy-floor "'$bin/bench/copy_floor' '$dir'" \
    "$@"
}

if wants striptag; then
  time_workload tree "$corpus/tree" \
    -n sed "find '$corpus/tree' -name '*.htm' -exec sh -c 'for f; do sed \"s/<[^>]*>//g\" \"\$f\" >\"\$f.sed\"; done' sh {} +"
  time_workload big "$corpus/big" \
    -n sed "sed 's/<[^>]*>//g' '$corpus/big/big.htm' >'$corpus/big/big.htm.sed'"
  time_workload tiny "$corpus/tiny"
  if [ -n "${BENCH_DOCS:-}" ]; then
    rm -rf "$corpus/docs"
    cp -r "$BENCH_DOCS" "$corpus/docs"
    sync  # (the copy's write-out is not the first timing's)
    striptag_docs="$bin/STRIPTAG -.ini -v -r -f *.html -p"
    echo "== docs"
    hyperfine --style basic --warmup 1 --runs "$runs" --prepare sync \
      --export-json "$build/bench-docs.json" \
      -n STRIPTAG "$striptag_docs '$corpus/docs' >/dev/null" \
      -n copy-floor "'$bin/bench/copy_floor' '$corpus/docs'"
  fi

  # The copy floor wrote the .ttx names last: STRIPTAG writes them again
  # before the check.
  $striptag "$corpus/tree" "$corpus/big" "$corpus/tiny" >/dev/null
  checked=("$corpus/tree" "$corpus/big" "$corpus/tiny")
  if [ -n "${BENCH_DOCS:-}" ]; then
    $striptag_docs "$corpus/docs" >/dev/null
    checked+=("$corpus/docs")
  fi
  "$bin/bench/check_outputs" "${checked[@]}"
fi

# A sift program against the grep floor on one input, in pairs: the
# program, then the floor, a sync before each timing, and the ratio of each
# pair; the median ratio is the figure (with the lowest and highest), since
# a shared machine changes speed between runs more than the two differ.
# Standard output and the error stream (the carriage-return notices) go to
# /dev/null. Both replace the output of their previous run: the sync keeps
# the write-back of that output out of the next timing. A first pair, not
# counted, makes the outputs.
#   BENCH_PAIRS  pairs timed per input (default 7)
pairs=${BENCH_PAIRS:-7}
# The median of the numbers given, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
time_sift() {
  local name=$1 program=$2 input=$3 second=$4
  local i t0 t1 t2 t3 own floor
  local log=$build/bench-$name.pairs
  echo "== $name ($program / grep floor, $pairs pairs)"
  : >"$log"
  for ((i = 0; i <= pairs; ++i)); do
    sync
    t0=$EPOCHREALTIME
    "$bin/$program" "$input" "$second" >/dev/null 2>&1
    t1=$EPOCHREALTIME
    sync
    t2=$EPOCHREALTIME
    LC_ALL=C grep -v -i -F metadata: "$input" >"$input.grep"
    t3=$EPOCHREALTIME
    ((i == 0)) && continue
    own=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    floor=$(awk -v a="$t2" -v b="$t3" 'BEGIN { printf "%.3f", b - a }')
    echo "$own $floor" | awk '{ printf "%s %s %.3f\n", $1, $2, $1 / $2 }' | tee -a "$log" |
      awk -v i="$i" -v p="$program" '{ printf "  pair %d: %s %.2f s, grep %.2f s, ratio %.2f\n", i, p, $1, $2, $3 }'
  done
  printf '%s: median ratio %.2fx (lowest %.2fx, highest %.2fx); medians %.2f s and %.2f s\n' "$name" \
    "$(cut -d' ' -f3 "$log" | median)" "$(cut -d' ' -f3 "$log" | sort -g | head -1)" \
    "$(cut -d' ' -f3 "$log" | sort -g | tail -1)" "$(cut -d' ' -f1 "$log" | median)" \
    "$(cut -d' ' -f2 "$log" | median)" | tee "$build/bench-$name.txt"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -o "$build/bench-$name.mem" -f "$name: peak memory %M KiB" \
      "$bin/$program" "$input" "$second" >/dev/null 2>&1 || true
    cat "$build/bench-$name.mem"
  fi
}

if wants sift; then
  sift=$corpus/sift
  time_sift colsift-cr colsift "$sift/list.txt" "$sift/fields.txt"
  time_sift colsift-nocr colsift "$sift/list-nocr.txt" "$sift/fields.txt"
  time_sift repsift repsift "$sift/report.html" "$sift/strings.txt"
  rm -f "$sift"/*.grep "$sift"/*_tmp.*
fi

if [ -x "$bin/bench/removers_bench" ]; then
  "$bin/bench/removers_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  "$bin/bench/decoder_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
  "$bin/bench/text_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
else
  echo "bench: no micro-benchmarks (apt-get install libbenchmark-dev)"
fi
