#!/usr/bin/env bash
# The deliverable rebuilt from the same sources in a second, clean tree must come out byte
# for byte as the first: setup.exe (32-bit) and its 64-bit companion setupw64.exe, which
# the payload carries. Only what the two programs need is built again.
#   tools/check_reproducible.sh BUILD   (BUILD holds the first build: host, win64, win32)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
again=$build/again
rm -rf "$again"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release)

cmake -S "$root" -B "$again/host" "${common[@]}" >/dev/null
cmake --build "$again/host" --target yzz make_sample_product >/dev/null
cmake -S "$root" -B "$again/win64" "${common[@]}" -DYZ_HOST_BIN="$again/host/bin" \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" >/dev/null
cmake --build "$again/win64" --target setupw64 payload >/dev/null
cmake -S "$root" -B "$again/win32" "${common[@]}" -DYZ_HOST_BIN="$again/host/bin" \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
      -DYZ_PAYLOAD_FILE="$again/win64/resources/ruzavar.yzz" >/dev/null
cmake --build "$again/win32" --target setup >/dev/null

status=0
for file in win64/bin/setupw64.exe win64/resources/ruzavar.yzz win32/bin/setup.exe; do
  first=$(sha256sum < "$build/$file" | cut -d' ' -f1)
  second=$(sha256sum < "$again/$file" | cut -d' ' -f1)
  if [ "$first" = "$second" ]; then
    echo "same bytes  $first  $file"
  else
    echo "DIFFERENT   $first / $second  $file"
    status=1
  fi
done
rm -rf "$again"
exit $status
