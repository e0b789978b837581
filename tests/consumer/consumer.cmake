# The consumer test: the README's example built by an application project three ways, each program
# run under Wine from its own build folder, where its check draws the triangle and reads it back:
#   installed       the built tree installed into a fresh prefix; the separate project in project/
#                   configured with the installed toolchain file alone, which finds the package
#   add_subdirectory  the same project adding the repository itself, with the repository's
#                   toolchain file
#   pkg-config      the check program compiled by hand with the flags of the installed drevik.pc
#   cmake -DBUILD=<Drevik's build> -DWORK=<scratch dir> -DSOURCE=<project dir> -DTOP=<repository>
#         -DTOOLCHAIN=<toolchain file> -DEMULATOR=<wine runner> -DCXX=<C++ compiler>
#         -P consumer.cmake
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

# The DLLs a program needs beside it: the packages, and the C++ runtime of a cross build.
set(shipped Drevik.dll vcl35.dll)
if(TOOLCHAIN)
  list(APPEND shipped libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
endif()
function(expect_beside dir)
  foreach(dll ${shipped})
    if(NOT EXISTS ${dir}/${dll})
      message(FATAL_ERROR "${dll} is not beside the program in ${dir}")
    endif()
  endforeach()
endfunction()

# Built with every common warning on, and any warning fails: the installed headers give none.
set(flags -Wall -Wextra -Werror)
string(REPLACE ";" " " flag_text "${flags}")

file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(file share/doc/Drevik/LICENSE lib/pkgconfig/drevik.pc lib/cmake/Drevik/mingw-i686.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

message(STATUS "installed package")
if(TOOLCHAIN)
  set(find -DCMAKE_TOOLCHAIN_FILE=${prefix}/lib/cmake/Drevik/mingw-i686.cmake)
else()
  set(find -DCMAKE_PREFIX_PATH=${prefix})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/installed ${find} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${flag_text}")
run(${CMAKE_COMMAND} --build ${WORK}/installed)
expect_beside(${WORK}/installed)
run_program(${WORK}/installed/hello_check.exe)

message(STATUS "add_subdirectory")
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/subdirectory -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DDREVIK_SOURCE_DIR=${TOP})
run(${CMAKE_COMMAND} --build ${WORK}/subdirectory --parallel 8)
expect_beside(${WORK}/subdirectory)
run_program(${WORK}/subdirectory/hello_check.exe)

message(STATUS "pkg-config")
find_program(PKG_CONFIG NAMES pkg-config pkgconf)
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config not found (scripts/setup.sh installs pkgconf)")
endif()
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs drevik OUTPUT_VARIABLE pc
                RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config --cflags --libs drevik failed (${rc})")
endif()
separate_arguments(pc UNIX_COMMAND "${pc}")
set(out ${WORK}/pkg-config)
file(MAKE_DIRECTORY ${out})
run(${CXX} -std=c++17 ${flags} -I${SOURCE}/../../../examples/hello ${SOURCE}/../check.cpp ${pc}
    -o ${out}/hello_check.exe)
foreach(dll ${shipped})
  file(COPY ${prefix}/bin/${dll} DESTINATION ${out})
endforeach()
run_program(${out}/hello_check.exe)
