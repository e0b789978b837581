# The mingw-w64 compiler's own tools and runtime, for the architecture it builds:
#   DREVIK_DLLTOOL       the dlltool of the compiler's target (CMake finds it by the compiler's
#                        prefix, e.g. x86_64-w64-mingw32-dlltool; a plain "dlltool" on Windows)
#   DREVIK_RUNTIME_DLLS  the C++ runtime DLLs that every program and DLL of the project imports,
#                        copied beside the programs (and installed with the packages)
# The DLL names come from the import libraries the compiler links with (dlltool --identify), so
# each architecture gets its own (libgcc_s_dw2-1.dll on i686, libgcc_s_seh-1.dll on x86_64).
if(CMAKE_DLLTOOL)
  set(DREVIK_DLLTOOL ${CMAKE_DLLTOOL})
else()
  find_program(DREVIK_DLLTOOL NAMES dlltool REQUIRED)
endif()

set(DREVIK_RUNTIME_DLLS "")
if(CMAKE_CROSSCOMPILING)
  foreach(implib libstdc++.dll.a libgcc_s.a libwinpthread.dll.a)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${implib}
                    OUTPUT_VARIABLE implib_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${DREVIK_DLLTOOL} --identify ${implib_path}
                    OUTPUT_VARIABLE dll RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR dll STREQUAL "")
      message(FATAL_ERROR "${DREVIK_DLLTOOL} names no DLL for ${CMAKE_CXX_COMPILER}'s ${implib} (${implib_path})")
    endif()
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      # Not on the compiler's library path: beside its import library, or in the target's bin/.
      get_filename_component(implib_dir ${implib_path} DIRECTORY)
      find_file(path_${dll} ${dll} PATHS ${implib_dir} ${implib_dir}/../bin ${CMAKE_FIND_ROOT_PATH}/bin
                ${CMAKE_FIND_ROOT_PATH}/lib NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
      set(path ${path_${dll}})
    endif()
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${dll}, the runtime DLL of ${CMAKE_CXX_COMPILER}'s ${implib}, was not found")
    endif()
    get_filename_component(path ${path} ABSOLUTE)
    list(APPEND DREVIK_RUNTIME_DLLS ${path})
  endforeach()
endif()
