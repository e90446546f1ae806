#!/usr/bin/env bash
# `make install` and `make uninstall`. Install lays the suite down under
# DESTDIR+PREFIX and records in the build directory the files it laid down
# (installed-files.txt) and the directories it had to make
# (installed-dirs.txt); uninstall removes those files, then those of the
# directories that are empty afterwards, deepest first. A directory that
# was there before the install is never removed.
#   usage: install-tree.sh install <build-dir> <destdir> <prefix> [<record-dir>]
#          install-tree.sh uninstall <build-dir> [<record-dir>]
# The record is kept in <record-dir>, by default the build directory.
set -euo pipefail

action=${1:?install or uninstall}
build=${2:?build directory}
case $action in
  install) record=${5:-$build} ;;
  *) record=${3:-$build} ;;
esac
files=$record/installed-files.txt
dirs=$record/installed-dirs.txt

case $action in
install)
  destdir=${3-}
  prefix=${4:?prefix}
  # Which directories the install will make: lay it down in a scratch root
  # first and look which of its directories are missing at the real one.
  stage=$(mktemp -d "${TMPDIR:-/tmp}/suite-install.XXXXXX")
  trap 'rm -rf "$stage"' EXIT
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >/dev/null
  made=$(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||' | while IFS= read -r d; do
    [ -d "$destdir$d" ] || printf '%s\n' "$destdir$d"
  done)
  DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
  sed "s|^|$destdir|" "$build/install_manifest.txt" > "$files"
  # A second install keeps the record of the directories the first made.
  { [ -f "$dirs" ] && cat "$dirs"; [ -n "$made" ] && printf '%s\n' "$made"; } | sort -u > "$dirs.new" || true
  mv "$dirs.new" "$dirs"
  echo "installed files listed in $files"
  ;;
uninstall)
  [ -f "$files" ] || { echo "nothing to uninstall: no $files" >&2; exit 1; }
  tr '\n' '\0' < "$files" | xargs -0 rm -fv
  if [ -f "$dirs" ]; then
    # Deepest first, so that a parent is looked at after its children.
    awk -F/ '{ print NF "\t" $0 }' "$dirs" | sort -rn | cut -f2- | while IFS= read -r d; do
      [ -d "$d" ] && rmdir "$d" 2>/dev/null && echo "removed directory '$d'"
    done || true
  fi
  rm -f "$files" "$dirs"
  ;;
*)
  echo "usage: install-tree.sh install|uninstall ..." >&2
  exit 2
  ;;
esac
