#!/bin/sh
# Runs the main job of the suite on the bundled sample tree, in a scratch
# copy, and shows what it made. Usage: sh samples/demo.sh <bin-dir>
set -e
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/suite-demo.XXXXXX")
cp -R "$here/web" "$scratch/web"

echo "== STRIPTAG -r -p $scratch/web  (every file, recursively)"
"$bin/STRIPTAG" -r -p "$scratch/web"
echo
echo "== files made:"
(cd "$scratch" && find web -name '*.ttx' | sort)
for f in web/index.htm.ttx web/about/history.htm.ttx; do
  echo
  echo "== $f:"
  cat "$scratch/$f"
  echo
done

# The readable-text mode on a second copy of the same tree: the page's own
# character set decoded (the UTF-16 page too), character references
# resolved, block elements ending lines, written as UTF-8.
cp -R "$here/web" "$scratch/web-text"
echo
echo "== STRIPTAG --text -r -f '*.htm' -p $scratch/web-text  (readable text)"
"$bin/STRIPTAG" --text -r -f '*.htm' -p "$scratch/web-text"
for f in web-text/index.htm.ttx web-text/about/history.htm.ttx; do
  echo
  echo "== $f (first lines):"
  head -n 5 "$scratch/$f"
done

if [ -f "$here/demo_sift.sh" ]; then
  echo
  sh "$here/demo_sift.sh" "$bin" "$scratch"
fi
echo
echo "(scratch copy left in $scratch)"
