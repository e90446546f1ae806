#!/bin/sh
# Checks that striptag/text/generated/text_tables.generated.cc is what
# tools/make_text_tables.py makes of this machine's Python: the checked-in
# tables were generated, not edited. Exits 77 (skipped) when there is no
# python3 to remake them.
cd "$(dirname "$0")/.." || exit 1
if ! command -v python3 >/dev/null 2>&1; then
  echo "skipped: python3 is not installed, the tables cannot be remade"
  exit 77
fi
python3 tools/make_text_tables.py | cmp - striptag/text/generated/text_tables.generated.cc
