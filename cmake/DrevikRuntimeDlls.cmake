# drevik_copy_runtime_dlls(<target>...): after each build of a target, copies the DLLs that
# Drevik_RUNTIME_DLLS names (Drevik.dll, vcl35.dll and the C++ runtime they share) into the folder
# of the target's file, so that the program starts from its own build folder. The same function
# comes with the installed package (find_package(Drevik CONFIG)) and with the source tree
# (add_subdirectory).
function(drevik_copy_runtime_dlls)
  if(NOT Drevik_RUNTIME_DLLS)
    message(FATAL_ERROR "drevik_copy_runtime_dlls: Drevik_RUNTIME_DLLS is empty; call "
                        "find_package(Drevik CONFIG) or add_subdirectory() of Drevik first")
  endif()
  foreach(target IN LISTS ARGV)
    if(NOT TARGET ${target})
      message(FATAL_ERROR "drevik_copy_runtime_dlls: '${target}' is no target")
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      message(FATAL_ERROR "drevik_copy_runtime_dlls: '${target}' is a ${type}; only a program "
                          "or a DLL has a folder to copy the DLLs into")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${Drevik_RUNTIME_DLLS} $<TARGET_FILE_DIR:${target}>
      VERBATIM)
  endforeach()
endfunction()
