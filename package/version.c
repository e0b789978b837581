/* dvkVersionString: the package's version as text, spelled from the version macros of Drevik.h. */
#include "Drevik.h"

/* The macros' values as text ("1.0.0", not their names): the arguments are expanded before
 * DVK_TEXT turns each into a string. */
#define DVK_TEXT(n) #n
#define DVK_VERSION_TEXT(major, minor, patch) \
  DVK_TEXT(major) "." DVK_TEXT(minor) "." DVK_TEXT(patch)

static const char VersionText[] =
    DVK_VERSION_TEXT(DREVIK_VERSION_MAJOR, DREVIK_VERSION_MINOR, DREVIK_VERSION_PATCH);

DVK_API const char* WINAPI dvkVersionString(void) { return VersionText; }
