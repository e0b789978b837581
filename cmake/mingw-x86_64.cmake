# Cross-compiles for 64-bit Windows with mingw-w64 (posix thread model), from Linux:
#   cmake -S . -B build64 -DCMAKE_TOOLCHAIN_FILE=<this file>
set(DREVIK_MINGW_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
