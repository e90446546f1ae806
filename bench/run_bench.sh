#!/usr/bin/env bash
# Times STRIPTAG against the copy floor (and sed) on the generated corpus,
# and colsift and repsift against the grep floor (`grep -v -i -F
# metadata:` writing a file), in rounds of paired runs (bench/paired_runs):
# every command of a workload once a round, a sync before each timing,
# and each command's time as a ratio to its floor's in the same round; the
# median ratio is the figure (with the lowest and highest), since a shared
# machine changes speed between runs more than the two differ. A first
# round, not counted, makes every output, so each timing replaces outputs
# that exist. Then checks every copy against the byte-at-a-time remover,
# shows the sift programs' peak memory, and last runs the micro-benchmarks.
#   usage: run_bench.sh <build-dir>
#   BENCH_DIR   where the corpus lives (default <build-dir>/bench-corpus)
#   BENCH_SCALE corpus size (1 = 400 MB tree, 400 MB file, 100,000 files,
#               three 1 GB inputs of the sift programs)
#   BENCH_RUNS  rounds timed per workload (default 7)
#   BENCH_PARTS what to time: "striptag", "sift" or both (the default)
#   BENCH_DOCS  a folder of real HTML pages (*.html), for example an HTML
#               manual: copied into the corpus folder and timed too (with
#               the striptag part)
#   BENCH_MANIFEST=1  also times STRIPTAG with --manifest (the manifest, in
#               the build directory, grows by the lines of every run)
#   BENCH_TEXT=1      also times STRIPTAG with --text
set -euo pipefail

build=$(cd "${1:?build directory}" && pwd)
bin=$build/bin
corpus=${BENCH_DIR:-$build/bench-corpus}
scale=${BENCH_SCALE:-1}
runs=${BENCH_RUNS:-${BENCH_PAIRS:-7}}
paired() { "$bin/bench/paired_runs" --runs "$runs" --warmup 1 "$@"; }

parts=${BENCH_PARTS:-striptag sift}
wants() { case " $parts " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
corpus_parts=
wants striptag && corpus_parts=tree,big,tiny
wants sift && corpus_parts=$corpus_parts,sift
"$bin/bench/make_corpus" "$corpus" "$scale" "${corpus_parts#,}"
striptag="$bin/STRIPTAG -.ini -v -r -f *.htm -p"
# The same as a shell command line (the pattern quoted).
striptag_sh="'$bin/STRIPTAG' -.ini -v -r -f '*.htm' -p"

# Each workload: the copy floor, STRIPTAG, and (for the HTML) a plain sed;
# with BENCH_MANIFEST=1 also STRIPTAG keeping a manifest, with BENCH_TEXT=1
# STRIPTAG writing readable text. The table goes to bench-NAME.txt too.
time_workload() {
  local name=$1 dir=$2
  shift 2
  if [ "${BENCH_MANIFEST:-0}" = 1 ]; then
    set -- "$@" STRIPTAG-manifest \
      "$striptag_sh '$dir' --manifest='$build/bench-manifest.sha256' >/dev/null"
  fi
  if [ "${BENCH_TEXT:-0}" = 1 ]; then
    set -- "$@" STRIPTAG-text "$striptag_sh '$dir' --text >/dev/null"
  fi
  echo "== $name"
  paired copy-floor "'$bin/bench/copy_floor' '$dir'" \
    STRIPTAG "$striptag_sh '$dir' >/dev/null" \
    "$@" | tee "$build/bench-$name.txt"
}

if wants striptag; then
  time_workload tree "$corpus/tree" \
    sed "find '$corpus/tree' -name '*.htm' -exec sh -c 'for f; do sed \"s/<[^>]*>//g\" \"\$f\" >\"\$f.sed\"; done' sh {} +"
  time_workload big "$corpus/big" \
    sed "sed 's/<[^>]*>//g' '$corpus/big/big.htm' >'$corpus/big/big.htm.sed'"
  time_workload tiny "$corpus/tiny"
  if [ -n "${BENCH_DOCS:-}" ]; then
    rm -rf "$corpus/docs"
    cp -r "$BENCH_DOCS" "$corpus/docs"
    sync  # (the copy's write-out is not the first timing's)
    striptag_docs="$bin/STRIPTAG -.ini -v -r -f *.html -p"
    echo "== docs"
    paired copy-floor "'$bin/bench/copy_floor' '$corpus/docs'" \
      STRIPTAG "'$bin/STRIPTAG' -.ini -v -r -f '*.html' -p '$corpus/docs' >/dev/null" |
      tee "$build/bench-docs.txt"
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

# A sift program against the grep floor on one input, in paired runs.
# Standard output and the error stream (the carriage-return notices) go to
# /dev/null. Both replace the output of their previous run: the sync
# before each timing keeps the write-back of that output out of the next.
time_sift() {
  local name=$1 program=$2 input=$3 second=$4
  echo "== $name"
  paired grep-floor "LC_ALL=C grep -v -i -F metadata: '$input' >'$input.grep'" \
    "$program" "'$bin/$program' '$input' '$second' >/dev/null 2>&1" |
    tee "$build/bench-$name.txt"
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
