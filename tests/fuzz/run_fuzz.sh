#!/usr/bin/env bash
# Runs the fuzz targets of a SUITE_FUZZ build, one after the other, each
# for the given number of seconds, on a scratch copy of its seed corpus and
# regression inputs (the checked-in folders are never written). Findings go
# to <build>/artifacts/<target>/, each target's log to <build>/fuzz-logs/.
# Exits non-zero when any target reports a finding.
#   usage: run_fuzz.sh <build-dir> <seconds> [target ...]
set -uo pipefail

build=$(cd "${1:?build directory}" && pwd)
seconds=${2:?seconds per target}
shift 2
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for dir in "$here"/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

failed=()
for t in "${targets[@]}"; do
  program=$build/bin/${t}_fuzz
  if [ ! -x "$program" ]; then
    echo "$t: no fuzz program $program" >&2
    failed+=("$t")
    continue
  fi
  work=$build/fuzz-corpus/$t
  artifacts=$build/artifacts/$t
  log=$build/fuzz-logs/$t.log
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  cp "$here/corpus/$t/"* "$work/"
  if [ -d "$here/regressions/$t" ]; then
    find "$here/regressions/$t" -maxdepth 1 -type f ! -name '.*' -exec cp {} "$work/" \;
  fi

  # Scratch directories the target makes go here; the folder goes after
  # the run, also when a finding stopped the target before it could tidy up.
  scratch=$build/fuzz-tmp/$t
  rm -rf "$scratch"
  mkdir -p "$scratch"

  echo "== $t: $seconds s"
  # Absolute paths throughout: a target may change its working directory.
  # A single input running 10 s is a hang.
  TMPDIR=$scratch "$program" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1
  rc=$?
  rm -rf "$scratch"
  grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added|stat::peak_rss_mb)|^Done ' "$log"
  if [ $rc -ne 0 ]; then
    echo "$t: FINDING (exit $rc); log $log, inputs in $artifacts/" >&2
    tail -n 60 "$log" >&2
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: no findings"
