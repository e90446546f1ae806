#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing, for
# the uses named (build, test, fuzz, bench): when run as root or with sudo
# that asks no password. Where it cannot, or where SUITE_NO_INSTALL=1, it
# names the packages to install and leaves the rest to the tests, which
# skip what needs them and say why. Without --strict it never fails: a
# missing optional package must not stop a build.
#   usage: install-packages.sh [--strict] USE...
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
list=$here/tools/packages.txt
strict=0
if [ "${1:-}" = --strict ]; then strict=1; shift; fi
[ $# -gt 0 ] || { echo "usage: install-packages.sh [--strict] build|test|fuzz|bench..." >&2; exit 2; }

# True when what shows package $1 to be there is there: a command on PATH
# or a file (a shell pattern is allowed in a path).
present() {
  local proof
  for proof in "$@"; do
    case $proof in
      /*) compgen -G "$proof" >/dev/null || return 1 ;;
      *) command -v "$proof" >/dev/null 2>&1 || return 1 ;;
    esac
  done
  return 0
}

missing=()
while read -r package use proofs _; do
  case $package in ''|'#'*) continue ;; esac
  wanted=0
  for u in "$@"; do [ "${use%\?}" = "$u" ] && wanted=1; done
  [ "$wanted" -eq 1 ] || continue
  IFS=, read -r -a proof_list <<< "$proofs"
  present "${proof_list[@]}" || missing+=("$package")
done < "$list"

[ ${#missing[@]} -gt 0 ] || exit 0

advice() {
  echo "install-packages: missing Debian packages: ${missing[*]}"
  echo "install-packages: install them with: sudo apt-get install ${missing[*]}"
  echo "install-packages: until then the tests that need them skip and say so"
}

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo_cmd=(sudo -n)
  else
    advice
    [ "$strict" -eq 0 ] || exit 1
    exit 0
  fi
fi
if [ "${SUITE_NO_INSTALL:-0}" = 1 ] || ! command -v apt-get >/dev/null 2>&1; then
  advice
  [ "$strict" -eq 0 ] || exit 1
  exit 0
fi

echo "install-packages: installing ${missing[*]}"
if "${sudo_cmd[@]}" apt-get update -q >/dev/null &&
   "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
     apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; then
  exit 0
fi
echo "install-packages: apt-get failed" >&2
advice
[ "$strict" -eq 0 ] || exit 1
exit 0
