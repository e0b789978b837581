#!/usr/bin/env bash
# Installs what is missing, builds the demo and runs it under Wine on a virtual display: a form
# with a TDrevik drawing a lit, turning scene through opengl32.dll. It draws a number of frames,
# prints the renderer and the frame rate, clicks the cube to pick it, and writes the last frame
# as a picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target drevik_demo
export WINEPREFIX=$build/wineprefix
picture=$build/demo.png
rm -f "$picture"
"$top/scripts/wine-run.sh" "$build/bin/drevik_demo.exe" --frames 264 --snapshot "$picture" --click 320,240
echo "The last frame is in $picture"
