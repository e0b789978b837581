# The consumer test: the README's example built by an application project three ways, each program
# run under Wine from its own build folder, where its check draws the triangle and reads it back:
#   installed       the built tree installed into a fresh prefix; the separate project in project/
#                   configured with the installed toolchain file alone, which finds the package
#   add_subdirectory  the same project adding the repository itself, with the repository's
#                   toolchain file
#   pkg-config      the check program compiled by hand with the flags of the installed drevik.pc
# With BESIDE (a build of the other architecture), both builds are installed into the one prefix
# and the installed and pkg-config ways run for each. A project configured with the native
# compiler, or with the toolchain file of an architecture the prefix does not hold, is refused
# with the message naming the toolchain files to pass.
#   cmake -DBUILD=<Drevik's build> [-DBESIDE=<the other architecture's build>] -DWORK=<scratch dir>
#         -DSOURCE=<project dir> -DTOP=<repository> -DTOOLCHAIN=<toolchain file>
#         -DEMULATOR=<wine runner> -DCXX=<C++ compiler> -P consumer.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()
# A built program under Wine, stopped when it has not ended within two minutes. Its output goes
# straight to the test's own, not through a pipe that a process it leaves running could hold.
function(run_program program)
  set(limit 120)
  execute_process(COMMAND ${EMULATOR} ${program} RESULT_VARIABLE rc TIMEOUT ${limit})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}; the limit is ${limit} s): ${program}")
  endif()
endfunction()

# What a build is for, from its cache: <var>_TOOLCHAIN (the toolchain file's name, empty for a
# native build), <var>_CXX, <var>_TARGET (the compiler's target) and <var>_SHIPPED (the DLLs a
# program needs beside it: the packages, and the C++ runtime of a cross build).
function(read_build var build)
  file(READ ${build}/CMakeCache.txt cache)
  set(toolchain "")
  if(cache MATCHES "\nCMAKE_TOOLCHAIN_FILE:[A-Z]+=([^\n]+)")
    get_filename_component(toolchain "${CMAKE_MATCH_1}" NAME)
  endif()
  set(dlls "")
  if(cache MATCHES "\nDrevik_RUNTIME_DLLS:[A-Z]+=([^\n]*)")
    set(dlls "${CMAKE_MATCH_1}")
  endif()
  # The compiler, as the build's configuration recorded it.
  file(GLOB compiler_files ${build}/CMakeFiles/*/CMakeCXXCompiler.cmake)
  list(GET compiler_files 0 compiler_file)
  include(${compiler_file})
  set(cxx ${CMAKE_CXX_COMPILER})
  set(shipped Drevik.dll vcl35.dll)
  foreach(dll ${dlls})
    if(NOT dll MATCHES "^\\$<")
      get_filename_component(name ${dll} NAME)
      list(APPEND shipped ${name})
    endif()
  endforeach()
  execute_process(COMMAND ${cxx} -dumpmachine OUTPUT_VARIABLE target OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${var}_TOOLCHAIN "${toolchain}" PARENT_SCOPE)
  set(${var}_CXX "${cxx}" PARENT_SCOPE)
  set(${var}_TARGET "${target}" PARENT_SCOPE)
  set(${var}_SHIPPED "${shipped}" PARENT_SCOPE)
endfunction()

function(expect_beside dir shipped)
  foreach(dll ${shipped})
    if(NOT EXISTS ${dir}/${dll})
      message(FATAL_ERROR "${dll} is not beside the program in ${dir}")
    endif()
  endforeach()
endfunction()

# Built with every common warning on, and any warning fails: the installed headers give none.
set(flags -Wall -Wextra -Werror)
string(REPLACE ";" " " flag_text "${flags}")

set(builds own)
read_build(own ${BUILD})
if(BESIDE)
  read_build(beside ${BESIDE})
  list(APPEND builds beside)
endif()

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
foreach(b ${builds})
  if(b STREQUAL "own")
    run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
  else()
    run(${CMAKE_COMMAND} --install ${BESIDE} --prefix ${prefix})
  endif()
  foreach(file share/doc/Drevik/LICENSE include/Drevik.h lib/cmake/Drevik/DrevikConfig.cmake
               ${${b}_TARGET}/lib/pkgconfig/drevik.pc ${${b}_TARGET}/lib/cmake/Drevik/DrevikConfig.cmake
               lib/cmake/Drevik/mingw-i686.cmake lib/cmake/Drevik/mingw-x86_64.cmake)
    if(NOT EXISTS ${prefix}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
endforeach()

foreach(b ${builds})
  set(tag ${${b}_TARGET})
  message(STATUS "installed package, ${tag}")
  if(${b}_TOOLCHAIN)
    set(find -DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Drevik/${${b}_TOOLCHAIN})
  else()
    set(find -DCMAKE_PREFIX_PATH=${prefix})
  endif()
  run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/installed-${tag} ${find} -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_CXX_FLAGS=${flag_text}")
  run(${CMAKE_COMMAND} --build ${WORK}/installed-${tag})
  expect_beside(${WORK}/installed-${tag} "${${b}_SHIPPED}")
  run_program(${WORK}/installed-${tag}/hello_check.exe)

  message(STATUS "pkg-config, ${tag}")
  find_program(PKG_CONFIG NAMES pkg-config pkgconf)
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config not found (scripts/setup.sh installs pkgconf)")
  endif()
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${tag}/lib/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs drevik OUTPUT_VARIABLE pc
                  RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs drevik failed (${rc})")
  endif()
  separate_arguments(pc UNIX_COMMAND "${pc}")
  set(out ${WORK}/pkg-config-${tag})
  file(MAKE_DIRECTORY ${out})
  run(${${b}_CXX} -std=c++17 ${flags} -I${SOURCE}/../../../examples/hello ${SOURCE}/../check.cpp
      ${pc} -o ${out}/hello_check.exe)
  foreach(dll ${${b}_SHIPPED})
    file(COPY ${prefix}/${tag}/bin/${dll} DESTINATION ${out})
  endforeach()
  run_program(${out}/hello_check.exe)
endforeach()

message(STATUS "add_subdirectory, ${own_TARGET}")
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/subdirectory -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DDREVIK_SOURCE_DIR=${TOP})
run(${CMAKE_COMMAND} --build ${WORK}/subdirectory --parallel 8)
expect_beside(${WORK}/subdirectory "${own_SHIPPED}")
run_program(${WORK}/subdirectory/hello_check.exe)

# A consumer whose compiler matches no installed architecture: one message, naming the toolchain
# file of each installed architecture, in place of CMake's text about the version files.
if(own_TOOLCHAIN)
  set(refusals "native compiler|-DCMAKE_PREFIX_PATH=${prefix}")
  if(NOT BESIDE)
    # The other architecture's toolchain file, whose compiler the prefix holds no build for.
    if(own_TOOLCHAIN STREQUAL "mingw-i686.cmake")
      set(other mingw-x86_64.cmake)
    else()
      set(other mingw-i686.cmake)
    endif()
    list(APPEND refusals "${other}|-DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Drevik/${other}")
  endif()
  set(expected "")
  foreach(b ${builds})
    list(APPEND expected "-DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Drevik/${${b}_TOOLCHAIN}")
  endforeach()
  set(i 0)
  foreach(refusal ${refusals})
    string(REPLACE "|" ";" refusal "${refusal}")
    list(GET refusal 0 what)
    list(GET refusal 1 setting)
    message(STATUS "refused: ${what}")
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/refused-${i} ${setting}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    math(EXPR i "${i} + 1")
    set(text "${out}${err}")
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${text}")
    if(rc EQUAL 0)
      message(FATAL_ERROR "a project with the ${what} was configured against Drevik:\n${text}")
    endif()
    foreach(want ${expected} "Configure a new build folder with the toolchain file")
      string(FIND "${flat}" "${want}" at)
      if(at EQUAL -1)
        message(FATAL_ERROR "the refusal for the ${what} does not name '${want}':\n${text}")
      endif()
    endforeach()
    if(flat MATCHES "version: [0-9.]+ \\((32|64)bit\\)")
      message(FATAL_ERROR "the refusal for the ${what} gives CMake's version-file text:\n${text}")
    endif()
  endforeach()
endif()
