# Install rules and the package configuration, as find_package(Drevik CONFIG) reads them. Each
# architecture's files go to a folder named by its compiler's target (i686-w64-mingw32,
# x86_64-w64-mingw32), so a 32-bit and a 64-bit build install into one prefix side by side:
#   <target>/bin/      Drevik.dll, vcl35.dll and the C++ runtime DLLs the two packages share
#   <target>/lib/      libDrevik.dll.a, libvcl35.dll.a, cmake/Drevik/ (that architecture's
#                      configuration, version, targets and drevik_copy_runtime_dlls()),
#                      pkgconfig/drevik.pc
#   include/           Drevik.h, vcl.h and vcl/*.h (the same for both)
#   lib/cmake/Drevik/  the configuration that find_package(Drevik) reads: it takes the
#                      architecture the consumer's compiler builds for; beside it the toolchain
#                      files of both cross compilers
#   share/doc/Drevik/  LICENSE
include(CMakePackageConfigHelpers)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE DREVIK_TARGET
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT DREVIK_TARGET MATCHES "^(i686|x86_64)-w64-mingw32$")
  message(FATAL_ERROR "Drevik installs for i686-w64-mingw32 or x86_64-w64-mingw32; "
                      "${CMAKE_CXX_COMPILER} builds for '${DREVIK_TARGET}'")
endif()
set(DREVIK_INSTALL_BINDIR ${DREVIK_TARGET}/${CMAKE_INSTALL_BINDIR})
set(DREVIK_INSTALL_LIBDIR ${DREVIK_TARGET}/${CMAKE_INSTALL_LIBDIR})
set(DREVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Drevik)
set(DREVIK_ARCH_CMAKE_DIR ${DREVIK_INSTALL_LIBDIR}/cmake/Drevik)

install(TARGETS Drevik vcl35 EXPORT DrevikTargets
        RUNTIME DESTINATION ${DREVIK_INSTALL_BINDIR}
        LIBRARY DESTINATION ${DREVIK_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${DREVIK_INSTALL_LIBDIR})
if(DREVIK_RUNTIME_DLLS)
  install(FILES ${DREVIK_RUNTIME_DLLS} DESTINATION ${DREVIK_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/Drevik.h ${PROJECT_SOURCE_DIR}/vcl/include/vcl.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/include/vcl DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# The architecture's own configuration.
install(EXPORT DrevikTargets NAMESPACE Drevik:: DESTINATION ${DREVIK_ARCH_CMAKE_DIR})
# The file names of the runtime DLLs, for the configuration's Drevik_RUNTIME_DLLS.
set(DREVIK_RUNTIME_DLL_NAMES "")
foreach(dll ${DREVIK_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  list(APPEND DREVIK_RUNTIME_DLL_NAMES ${name})
endforeach()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/DrevikConfig.cmake.in
  ${PROJECT_BINARY_DIR}/arch/DrevikConfig.cmake INSTALL_DESTINATION ${DREVIK_ARCH_CMAKE_DIR}
  PATH_VARS DREVIK_INSTALL_BINDIR)
# The same major version is compatible; a 32-bit package suits only a 32-bit consumer.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/arch/DrevikConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/arch/DrevikConfig.cmake
              ${PROJECT_BINARY_DIR}/arch/DrevikConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/DrevikRuntimeDlls.cmake
        DESTINATION ${DREVIK_ARCH_CMAKE_DIR})

# The configuration find_package(Drevik) finds, the same from both builds: its version file checks
# the version only, and the configuration picks the architecture or says which toolchain file to
# pass (cmake/DrevikSelect.cmake.in).
configure_file(${PROJECT_SOURCE_DIR}/cmake/DrevikSelect.cmake.in
               ${PROJECT_BINARY_DIR}/select/DrevikConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/select/DrevikConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/select/DrevikConfig.cmake
              ${PROJECT_BINARY_DIR}/select/DrevikConfigVersion.cmake
        DESTINATION ${DREVIK_CMAKE_DIR})
# The toolchain files of the mingw-w64 cross compilers, beside that configuration: a Linux
# consumer passes one alone (-DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Drevik/mingw-x86_64.cmake),
# and it puts the installation on the package search path.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-cross.cmake ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
              ${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
        DESTINATION ${DREVIK_CMAKE_DIR})

# drevik.pc, for builds without CMake: the include directory and both import libraries of the
# architecture (PKG_CONFIG_PATH=<prefix>/<target>/lib/pkgconfig). Its paths follow the file's own
# place (${pcfiledir}), so the installed tree can be moved.
file(RELATIVE_PATH DREVIK_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${DREVIK_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" DREVIK_PC_TO_PREFIX "${DREVIK_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/drevik.pc.in ${PROJECT_BINARY_DIR}/drevik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/drevik.pc DESTINATION ${DREVIK_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
