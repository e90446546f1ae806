#!/usr/bin/env bash
# Runs the tests of a build directory with CTest, then names every skipped
# GoogleTest case with its reason (each binary leaves its results in
# <build>/test-results/). With SUITE_NO_SKIPS=1 in the environment (CI sets
# it, having installed everything the tests use) a skipped case fails the
# run, unless tests/allowed-skips.txt allows it for this kind of build.
#   usage: run-tests.sh <build-dir> <normal|sanitize|tsan|bare|windows>
set -uo pipefail

build=${1:?build directory}
kind=${2:?kind of build: normal, sanitize, tsan, bare or windows}
here=$(cd "$(dirname "$0")/.." && pwd)
allowed=$here/tests/allowed-skips.txt
results=$build/test-results

rm -rf "$results"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir "$build" --output-on-failure --no-tests=error | tee "$log"
rc=${PIPESTATUS[0]}

# One line per skipped case: "Suite.Case<TAB>reason" (the reason without
# the file:line that GoogleTest puts in front of it).
skipped=$(cat "$results"/*.xml 2>/dev/null | awk '
  function attr(line, name,   m) {
    if (match(line, name "=\"[^\"]*\"")) return substr(line, RSTART + length(name) + 2, RLENGTH - length(name) - 3)
    return ""
  }
  function unescape(s) {
    gsub(/&#x0A;/, " ", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "'"'"'", s)
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  /<testcase / && /result="skipped"/ { name = attr($0, "classname") "." attr($0, "name"); next }
  /<skipped message=/ && name != "" {
    msg = attr($0, "message"); sub(/^[^&]*&#x0A;/, "", msg)
    printf "%s\t%s\n", name, unescape(msg); name = ""
  }')
# A whole CTest test that skipped (a script's exit 77): "ctest.NAME", with
# the reason the script gave on a line "skipped: ..." (from CTest's log).
for name in $(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*Skipped.*/\1/p' "$log"); do
  reason=$(awk -v t="$name" '$0 ~ "^[0-9]+/[0-9]+ Test: " t "$" { on = 1; next }
                             on && /^skipped: / { sub(/^skipped: /, ""); print; exit }
                             on && /^[0-9]+\/[0-9]+ Test: / { exit }' \
             "$build/Testing/Temporary/LastTest.log" 2>/dev/null)
  skipped=$(printf '%s\nctest.%s\t%s' "$skipped" "$name" "${reason:-skipped}" | sed '/^$/d')
done

# True when the allow-list lets case $1 skip in this kind of build.
allowed_here() {
  local build_kind pattern
  [ -f "$allowed" ] || return 1
  while read -r build_kind pattern _; do
    case $build_kind in ''|'#'*) continue ;; esac
    # The kind column: "*", or kinds of build joined by commas.
    [ "$build_kind" = "*" ] || [[ ",$build_kind," == *",$kind,"* ]] || continue
    # shellcheck disable=SC2053  # the pattern is a glob on purpose
    [[ $1 == $pattern ]] && return 0
  done < "$allowed"
  return 1
}

if [ -z "$skipped" ]; then
  echo "Skipped test cases ($kind build): none"
else
  echo "Skipped test cases ($kind build): $(printf '%s\n' "$skipped" | wc -l)"
  unexpected=0
  while IFS=$'\t' read -r name reason; do
    mark=""
    if [ "${SUITE_NO_SKIPS:-0}" = 1 ] && ! allowed_here "$name"; then
      mark="  <- not allowed to skip here (tests/allowed-skips.txt)"
      unexpected=$((unexpected + 1))
    fi
    echo "  $name: $reason$mark"
  done <<< "$skipped"
  if [ "$unexpected" -gt 0 ]; then
    echo "$unexpected case(s) skipped that this machine should run (SUITE_NO_SKIPS=1)" >&2
    [ "$rc" -ne 0 ] || rc=1
  fi
fi
exit "$rc"
