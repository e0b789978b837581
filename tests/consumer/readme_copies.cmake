# The README shows examples/hello's two files in full: each copy there must be the file itself, or
# a reader copies code that the tests never built.
#   cmake -DSOURCE=<repository top> -P readme_copies.cmake
file(READ "${SOURCE}/README.md" readme)
foreach(name mainform.h main.cpp)
  file(READ "${SOURCE}/examples/hello/${name}" text)
  string(FIND "${readme}" "`examples/hello/${name}`:\n\n```cpp\n${text}```\n" at)
  if(at EQUAL -1)
    message(SEND_ERROR "README.md does not show examples/hello/${name} as it is")
  endif()
endforeach()
