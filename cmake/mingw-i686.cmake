# Cross-compiles for 32-bit Windows with mingw-w64 (posix thread model), from Linux:
#   cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=<this file>
set(DREVIK_MINGW_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-cross.cmake)
