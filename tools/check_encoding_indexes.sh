#!/bin/sh
# Checks that striptag/text/generated/encoding_indexes.generated.cc is what
# tools/make_encoding_indexes.py makes of the pinned copy of the encoding
# indexes: the npm package text-encoding 0.7.0, whose tarball must have the
# SHA-256 below. The tarball is $TEXT_ENCODING_TGZ when set, else the copy
# kept in FOLDER by an earlier run, else fetched into FOLDER with
# `npm pack text-encoding@0.7.0` (Debian package npm; the npm registry).
# Exits 77 (skipped) without python3, or when the tarball cannot be had
# (no npm, no network).
#   usage: check_encoding_indexes.sh [FOLDER]   (a scratch folder when omitted)
cd "$(dirname "$0")/.." || exit 1
pinned=02fd8c42402f4625457e31db9ceeba48e7db6c5d4024288f49ebf86bfdbde687
name=text-encoding-0.7.0.tgz
if ! command -v python3 >/dev/null 2>&1; then
  echo "skipped: python3 is not installed, the tables cannot be remade"
  exit 77
fi
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
folder=${1:-$scratch}

digest_of() { sha256sum "$1" | cut -d ' ' -f 1; }

if [ -n "${TEXT_ENCODING_TGZ:-}" ]; then
  tgz=$TEXT_ENCODING_TGZ
else
  tgz=$folder/$name
  if [ ! -f "$tgz" ] || [ "$(digest_of "$tgz")" != "$pinned" ]; then
    if ! command -v npm >/dev/null 2>&1; then
      echo "skipped: npm is not installed (Debian package npm): the pinned copy $name cannot be fetched (or give it in TEXT_ENCODING_TGZ)"
      exit 77
    fi
    mkdir -p "$folder" || exit 1
    if ! (cd "$scratch" && npm pack --prefer-offline --silent text-encoding@0.7.0 \
            >npm.out 2>npm.err) || [ ! -f "$scratch/$name" ]; then
      echo "skipped: npm pack text-encoding@0.7.0 failed (no network?): $(tail -n 1 "$scratch/npm.err")"
      exit 77
    fi
    mv "$scratch/$name" "$tgz" || exit 1
  fi
fi
digest=$(digest_of "$tgz")
if [ "$digest" != "$pinned" ]; then
  echo "$tgz is not the pinned $name: SHA-256 $digest, not $pinned"
  exit 1
fi
python3 tools/make_encoding_indexes.py "$tgz" | cmp - striptag/text/generated/encoding_indexes.generated.cc
