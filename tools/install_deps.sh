#!/usr/bin/env bash
# Installs the Debian packages the builds and tests need; quick when all are present.
#   install_deps.sh --bench   also what make bench needs beyond them (NSIS).
#   install_deps.sh --list    prints the packages it would see to, one a line; installs nothing.
# Where the kernel runs 32-bit programs (tools/runs_32bit.sh --kernel), also Wine's 32-bit
# side (wine32 of the i386 architecture), which the shipped setup.exe's tests run on.
set -euo pipefail
here=$(dirname "$0")
packages=(
  cmake ninja-build make g++ pkg-config
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix libz-mingw-w64-dev
  zlib1g-dev libmd-dev googletest libgtest-dev
  wine wine64 xvfb xauth xdotool imagemagick fonts-wqy-zenhei locales
  fonts-arphic-gbsn00lp fonts-arphic-gkai00mp fonts-arphic-uming fonts-arphic-ukai
  clang libclang-rt-14-dev
)
if [ "${1:-}" = --bench ]; then
  # The installer the benchmark builds to compare the setup with.
  packages+=(nsis)
fi
multiarch=0
if "$here/runs_32bit.sh" --kernel >/dev/null; then
  packages+=(wine32:i386)
  dpkg --print-foreign-architectures | grep -qx i386 || multiarch=1
fi
if [ "${1:-}" = --list ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
[ "$multiarch" = 1 ] && $sudo dpkg --add-architecture i386
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
