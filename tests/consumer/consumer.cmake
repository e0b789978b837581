# The consumer test: installs the built tree into a fresh prefix, configures the separate project
# in project/ against it with find_package(Drevik CONFIG REQUIRED), builds it and runs its check
# program under Wine.
#   cmake -DBUILD=<Drevik's build> -DWORK=<scratch dir> -DSOURCE=<project dir>
#         -DTOOLCHAIN=<toolchain file> -DEMULATOR=<wine runner> -P consumer.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "failed (${rc}): ${line}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})
run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix)
# Built with every common warning on, and any warning fails: the installed headers give none.
run(${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${WORK}/prefix
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra -Werror")
run(${CMAKE_COMMAND} --build ${WORK}/build)
run(${EMULATOR} ${WORK}/build/hello_check.exe)
