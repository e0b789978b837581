#!/usr/bin/env bash
# Installs what is missing, builds the smoke program and runs it under Wine: a framework
# form with a real OpenGL context that prints the renderer and a pixel read back.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target drevik_smoke
export WINEPREFIX=$build/wineprefix
"$top/scripts/wine-run.sh" "$build/bin/drevik_smoke.exe"
