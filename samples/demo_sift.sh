#!/bin/sh
# Runs colsift and repsift on the sample export list and report, in a
# scratch copy, and shows what they made (tabs shown as " | ", carriage
# returns as "^M"). Usage: sh samples/demo_sift.sh <bin-dir> <scratch-dir>
set -e
bin=$(cd "${1:?bin directory}" && pwd)
mkdir -p "${2:?scratch directory}"
scratch=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for f in export_list.txt fields.txt report.html strings.txt; do
  cp "$here/$f" "$scratch/$f"
done
cd "$scratch"

show() {
  echo
  echo "== $1:"
  sed 's/\r/^M/g' "$1" | awk '{ gsub(/\t/, " | "); print }'
}

echo "== colsift export_list.txt fields.txt"
"$bin/colsift" export_list.txt fields.txt </dev/null
show fields.txt
show export_list_tmp.txt

echo
echo "== colsift export_list.txt \"Author:\" \"Pages:\""
"$bin/colsift" export_list.txt "Author:" "Pages:" </dev/null
show export_list_tmp.txt

echo
echo "== repsift report.html strings.txt"
"$bin/repsift" report.html strings.txt </dev/null
show report_tmp.html

echo
echo "== repsift report.html --ALL"
"$bin/repsift" report.html --ALL </dev/null
show report_tmp.html
