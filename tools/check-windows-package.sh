#!/usr/bin/env bash
# Checks the Windows release zip as an examiner would use it: unpacked into
# a fresh folder, its digests verified, its text files in CR LF, and its
# programs run under Wine: --version, then the samples converted, the
# copies compared byte for byte with those the Linux programs make of the
# same files (colsift's and repsift's outputs apart from their line ends,
# which are each platform's own).
#   usage: check-windows-package.sh <zip> <folder of the Linux programs> <version>
# Exits 77 (skipped) when no Linux programs are given to compare with,
# after checking everything else.
set -uo pipefail

zip=${1:?zip}
native=${2-}
version=${3:?version}
name=$(basename "$zip" .zip)
fail=0
bad() { echo "FAILED: $*"; fail=1; }

[ -f "$zip" ] || { echo "FAILED: no $zip (make package-windows)"; exit 1; }
zip=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
work=$(mktemp -d "${TMPDIR:-/tmp}/suite-winzip.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$(dirname "$zip")" && sha256sum --quiet -c "$name.zip.sha256") || bad "the zip's own digest"
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAILED: cannot unpack $zip"; exit 1; }
dir=$work/$name
[ -d "$dir" ] || { echo "FAILED: the zip has no folder $name"; exit 1; }
(cd "$dir" && sha256sum --quiet --strict -c SHA256SUMS) || bad "SHA256SUMS"

# Every file is listed in SHA256SUMS, and the listing is what it should be.
listed=$(cd "$dir" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)
summed=$(sed 's/^[0-9a-f]*  //' "$dir/SHA256SUMS" | sort)
[ "$listed" = "$summed" ] || bad "SHA256SUMS does not list exactly the files of the zip"
for f in STRIPTAG.exe colsift.exe repsift.exe README.txt CHANGELOG.txt LICENSE.txt \
         samples/web/index.htm samples/export_list.txt samples/report.html; do
  [ -f "$dir/$f" ] || bad "$f is missing"
done

# The documents: the sources' text with CR LF line ends, nothing else.
here=$(cd "$(dirname "$0")/.." && pwd)
for pair in README.md:README.txt CHANGELOG.md:CHANGELOG.txt LICENSE:LICENSE.txt; do
  src=${pair%%:*} txt=${pair##*:}
  cmp -s <(sed 's/$/\r/' "$here/$src") "$dir/$txt" || bad "$txt is not $src with CR LF line ends"
done

# The programs say what they are.
for p in STRIPTAG colsift repsift; do
  got=$(cd "$dir" && wine "$p.exe" --version 2>/dev/null | tr -d '\r')
  [ "$got" = "$p $version" ] || bad "$p.exe --version said '$got'"
done

if [ -z "$native" ] || [ ! -x "$native/STRIPTAG" ]; then
  [ "$fail" -eq 0 ] || exit 1
  echo "skipped: no Linux programs to compare the copies with (SUITE_NATIVE_BIN)"
  exit 77
fi

winpath() { printf 'Z:%s' "$1" | tr '/' '\\'; }

# STRIPTAG over the samples, in each of its byte-exact modes.
for mode in "" "-w 60" "--noxml"; do
  rm -rf "$work/lin" "$work/win"
  cp -R "$dir/samples/web" "$work/lin"
  cp -R "$dir/samples/web" "$work/win"
  # shellcheck disable=SC2086  # the mode is one or two words
  "$native/STRIPTAG" -.ini $mode -r -p "$work/lin" >/dev/null 2>&1 || bad "Linux STRIPTAG $mode"
  # shellcheck disable=SC2086
  (cd "$dir" && wine STRIPTAG.exe -.ini $mode -r -p "$(winpath "$work/win")" >/dev/null 2>&1) ||
    bad "STRIPTAG.exe $mode"
  copies=$(cd "$work/lin" && find . -name '*.ttx' | sort)
  [ -n "$copies" ] || bad "no copies made ($mode)"
  [ "$copies" = "$(cd "$work/win" && find . -name '*.ttx' | sort)" ] ||
    bad "not the same copies ($mode)"
  for c in $copies; do
    cmp -s "$work/lin/$c" "$work/win/$c" || bad "$c differs ($mode)"
  done
done

# colsift and repsift on the sample list and report.
for run in "colsift export_list.txt fields.txt export_list_tmp.txt" \
           "repsift report.html strings.txt report_tmp.html"; do
  set -- $run
  rm -rf "$work/lin" "$work/win"
  mkdir "$work/lin" "$work/win"
  cp "$dir/samples/$2" "$dir/samples/$3" "$work/lin/"
  cp "$dir/samples/$2" "$dir/samples/$3" "$work/win/"
  (cd "$work/lin" && "$native/$1" "$2" "$3" </dev/null >/dev/null 2>&1) || bad "Linux $1"
  (cd "$work/win" && wine "$dir/$1.exe" "$2" "$3" </dev/null >/dev/null 2>&1) || bad "$1.exe"
  cmp -s "$work/lin/$4" <(sed 's/\r$//' "$work/win/$4") || bad "$1's $4 differs"
done

[ "$fail" -eq 0 ] && echo "the Windows release checks out"
exit "$fail"
