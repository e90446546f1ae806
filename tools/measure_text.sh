#!/usr/bin/env bash
# Measures STRIPTAG --text in one run, side by side with html2text (Debian
# package html2text) on the same pages: the speed on a tree of real pages,
# and the speed and peak memory on one large file made of them.
#   usage: measure_text.sh <STRIPTAG program> <folder of pages> [large MB]
# The pages (*.htm, *.html, also gzip-compressed ones) are copied to a
# scratch folder, which is removed at the end; nothing else is written.
set -euo pipefail

striptag=$(realpath "${1:?STRIPTAG program}")
pages=${2:?folder of HTML pages}
large_mb=${3:-400}
command -v html2text >/dev/null || { echo "html2text is not installed (Debian: html2text)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is not installed (Debian: time)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/tree"
n=0
while IFS= read -r -d '' f; do
  n=$((n + 1))
  case "$f" in
    *.gz) gzip -dc "$f" > "$scratch/tree/$n.html" ;;
    *) cp "$f" "$scratch/tree/$n.html" ;;
  esac
done < <(find "$pages" -type f \( -name '*.htm' -o -name '*.html' -o -name '*.htm.gz' -o -name '*.html.gz' \) -print0)
bytes=$(cat "$scratch"/tree/*.html | wc -c)

now() { date +%s.%N; }
mbps() { awk -v b="$1" -v s="$2" 'BEGIN { printf "%.1f", b / 1e6 / s }'; }

# STRIPTAG: the best of three runs over the tree (the copies removed each time).
best=
for _ in 1 2 3; do
  rm -f "$scratch"/tree/*.ttx
  t0=$(now)
  "$striptag" --text -p "$scratch/tree" >/dev/null 2>&1
  t1=$(now)
  s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
  best=$(awk -v a="${best:-$s}" -v b="$s" 'BEGIN { print (b < a ? b : a) }')
done
rm -f "$scratch"/tree/*.ttx

# html2text: one run over the same files.
t0=$(now)
for f in "$scratch"/tree/*.html; do html2text -utf8 "$f" >/dev/null 2>&1 || true; done
t1=$(now)
h2t=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')

echo "tree: $n pages, $bytes bytes"
echo "  STRIPTAG --text  $(mbps "$bytes" "$best") MB/s ($best s)"
echo "  html2text        $(mbps "$bytes" "$h2t") MB/s ($h2t s)"
awk -v a="$h2t" -v b="$best" 'BEGIN { printf "  ratio            %.0f times faster\n", a / b }'

# One large file of the same pages, repeated.
mkdir "$scratch/large"
big=$scratch/large/large.html
target=$((large_mb * 1000000))
while [ "$(stat -c %s "$big" 2>/dev/null || echo 0)" -lt "$target" ]; do
  cat "$scratch"/tree/*.html >> "$big"
done
rm -rf "$scratch/tree"
size=$(stat -c %s "$big")
t0=$(now)
/usr/bin/time -f '%M' -o "$scratch/rss" "$striptag" --text -p "$scratch/large" >/dev/null 2>&1
t1=$(now)
s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
echo "large file: $size bytes"
echo "  STRIPTAG --text  $(mbps "$size" "$s") MB/s, peak memory $(cat "$scratch/rss") KiB"
