# The settings both mingw-w64 toolchain files share (posix thread model, from Linux). The file
# that includes this one names its target first: set(DREVIK_MINGW_PROCESSOR i686 or x86_64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${DREVIK_MINGW_PROCESSOR})
set(CMAKE_C_COMPILER ${DREVIK_MINGW_PROCESSOR}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${DREVIK_MINGW_PROCESSOR}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${DREVIK_MINGW_PROCESSOR}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DREVIK_MINGW_PROCESSOR}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# In the source tree, test programs run under Wine through the tree's wrapper, which gives a new
# Wine prefix the kind of the program it runs (win32 or win64).
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
endif()
# Installed beside Drevik's package configuration (lib/cmake/Drevik), the file also puts its
# installation on the search path, so that find_package(Drevik CONFIG) needs no other setting.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/DrevikConfig.cmake)
  get_filename_component(_drevik_prefix ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
  list(APPEND CMAKE_PREFIX_PATH ${_drevik_prefix})
  unset(_drevik_prefix)
endif()
