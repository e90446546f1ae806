#!/usr/bin/env bash
# Makes DIR a stand-in for PATH in which the commands of the optional
# packages (those marked "test?" or "build?" in tools/packages.txt) are
# missing: a link
# to every other command of every PATH folder, the first of a name winning
# as PATH's own lookup does. A bare test build runs its tests with PATH=DIR,
# so that each test that needs such a package meets a machine without it.
#   usage: hide-packages.sh DIR
set -euo pipefail

dir=${1:?folder to make}
here=$(cd "$(dirname "$0")/.." && pwd)

hidden=" "
while read -r package use proofs _; do
  case $package in ''|'#'*) continue ;; esac
  case $use in *\?) ;; *) continue ;; esac
  IFS=, read -r -a proof_list <<< "$proofs"
  for proof in "${proof_list[@]}"; do
    case $proof in /*) ;; *) hidden+="$proof " ;; esac
  done
done < "$here/tools/packages.txt"

rm -rf "$dir"
mkdir -p "$dir"
IFS=: read -r -a path_dirs <<< "$PATH"
for d in "${path_dirs[@]}"; do
  [ -d "$d" ] || continue
  for f in "$d"/*; do
    name=${f##*/}
    [ -x "$f" ] && [ ! -d "$f" ] || continue
    case $hidden in *" $name "*) continue ;; esac
    [ -e "$dir/$name" ] || [ -L "$dir/$name" ] || ln -s "$f" "$dir/$name"
  done
done
