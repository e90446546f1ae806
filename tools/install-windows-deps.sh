#!/usr/bin/env bash
# Installs what the Windows cross build and its test run need, by Debian
# package name: the 32-bit MinGW-w64 C++ compiler, Wine with its 32-bit part,
# and the GoogleTest sources that are compiled for the target. Idempotent:
# does nothing when everything is already there.
set -euo pipefail

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

have_pkg() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# wine32 is an i386 package: the architecture must be known to dpkg first.
added_arch=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  added_arch=1
fi

wanted=(g++-mingw-w64-i686 g++-mingw-w64-i686-posix wine wine32:i386 googletest
        cmake make)
need=()
for p in "${wanted[@]}"; do
  have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -eq 0 ]; then
  echo "install-windows-deps: everything is installed"
  exit 0
fi

echo "install-windows-deps: installing ${need[*]}"
if [ "$added_arch" -eq 1 ] || [ ${#need[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -q
fi
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${need[@]}"
