# Install rules and the package configuration, as find_package(Drevik CONFIG) reads them:
#   bin/      Drevik.dll, vcl35.dll and the C++ runtime DLLs the two packages share
#   lib/      libDrevik.dll.a, libvcl35.dll.a, cmake/Drevik/ (configuration, version, targets,
#             drevik_copy_runtime_dlls() and the toolchain file of the cross compiler),
#             pkgconfig/drevik.pc
#   include/  Drevik.h, vcl.h and vcl/*.h
#   share/doc/Drevik/  LICENSE
include(CMakePackageConfigHelpers)
set(DREVIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Drevik)

install(TARGETS Drevik vcl35 EXPORT DrevikTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(DREVIK_RUNTIME_DLLS)
  install(FILES ${DREVIK_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/Drevik.h ${PROJECT_SOURCE_DIR}/vcl/include/vcl.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vcl/include/vcl DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT DrevikTargets NAMESPACE Drevik:: DESTINATION ${DREVIK_CMAKE_DIR})
# The file names of the runtime DLLs, for the configuration's Drevik_RUNTIME_DLLS.
set(DREVIK_RUNTIME_DLL_NAMES "")
foreach(dll ${DREVIK_RUNTIME_DLLS})
  get_filename_component(name ${dll} NAME)
  list(APPEND DREVIK_RUNTIME_DLL_NAMES ${name})
endforeach()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/DrevikConfig.cmake.in
  ${PROJECT_BINARY_DIR}/DrevikConfig.cmake INSTALL_DESTINATION ${DREVIK_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
# The same major version is compatible; a 32-bit package suits only a 32-bit consumer.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/DrevikConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/DrevikConfig.cmake ${PROJECT_BINARY_DIR}/DrevikConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/DrevikRuntimeDlls.cmake
        DESTINATION ${DREVIK_CMAKE_DIR})
# The toolchain file of the mingw-w64 cross compiler, beside the configuration: a Linux consumer
# passes it alone (-DCMAKE_TOOLCHAIN_FILE=<prefix>/lib/cmake/Drevik/mingw-i686.cmake), and it
# puts the installation on the package search path.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake DESTINATION ${DREVIK_CMAKE_DIR})

# drevik.pc, for builds without CMake: the include directory and both import libraries. Its
# paths follow the file's own place (${pcfiledir}), so the installed tree can be moved.
file(RELATIVE_PATH DREVIK_PC_TO_PREFIX ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" DREVIK_PC_TO_PREFIX "${DREVIK_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/drevik.pc.in ${PROJECT_BINARY_DIR}/drevik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/drevik.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
