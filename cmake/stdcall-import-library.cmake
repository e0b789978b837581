# Rebuilds a DLL's import library so that stdcall callers link by the decorated names their
# compiler emits ("_imp__dvkBegin@4") while the DLL exports the plain ones ("dvkBegin").
# ld's own import library for a --kill-at DLL carries only the plain names.
#   cmake -DDEF=<def written by --output-def> -DDLL=<dll name> -DIMPLIB=<out> -DDLLTOOL=<tool> -P this
file(STRINGS "${DEF}" lines)
set(out "")
foreach(line IN LISTS lines)
  # "    dvkBegin = dvkBegin@4 @12" -> "    dvkBegin@4 @12"
  string(REGEX REPLACE "^([ \t]*)[A-Za-z_0-9]+ = ([A-Za-z_0-9]+@[0-9]+)" "\\1\\2" line "${line}")
  string(APPEND out "${line}\n")
endforeach()
file(WRITE "${DEF}.decorated" "${out}")
execute_process(COMMAND "${DLLTOOL}" -d "${DEF}.decorated" -l "${IMPLIB}" -k -D "${DLL}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dlltool failed for ${DLL}")
endif()
