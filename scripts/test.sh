#!/usr/bin/env bash
# Installs what is missing, then builds everything and runs every test under Wine, once for each
# architecture: i686 (32-bit Windows) in $BUILD_DIR (default build/) with a win32 Wine prefix,
# and x86_64 (64-bit Windows) in $BUILD_DIR-x86_64 with a win64 prefix. DREVIK_ARCHS="i686" (or
# "x86_64") runs one of them. The x86_64 run's consumer test also installs the i686 build beside
# its own into one prefix and builds the example against each.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
archs=${DREVIK_ARCHS:-i686 x86_64}
bash "$top/scripts/setup.sh"

status=0
for arch in $archs; do
  case $arch in
    i686) dir=$build winearch=win32 ;;
    x86_64) dir=$build-x86_64 winearch=win64 ;;
    *) echo "test.sh: no architecture '$arch' (i686 or x86_64)" >&2; exit 2 ;;
  esac
  beside=()
  if [ "$arch" = x86_64 ] && [ -f "$build/CMakeCache.txt" ] && [[ " $archs " == *" i686 "* ]]; then
    beside=(-DDREVIK_CONSUMER_BESIDE="$build")
  fi
  start=$(date +%s)
  echo "== $arch: building in $dir"
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release "${beside[@]}" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
  echo "== $arch: testing in $dir/wineprefix ($winearch)"
  if ! (cd "$dir" && WINEPREFIX=$dir/wineprefix WINEARCH=$winearch \
          "$top/scripts/wine-run.sh" --hold ctest --output-on-failure); then
    status=1
  fi
  echo "== $arch: $(( $(date +%s) - start )) s"
done
exit $status
