/* dvkVersionString: the package's version as text, spelled from the version macros of Drevik.h. */
#include "Drevik.h"

/* A macro's value as text ("1", not "DREVIK_VERSION_MAJOR") takes two steps. */
#define DVK_TEXT(n) #n
#define DVK_VALUE_TEXT(n) DVK_TEXT(n)

static const char VersionText[] = DVK_VALUE_TEXT(DREVIK_VERSION_MAJOR) "."
                                  DVK_VALUE_TEXT(DREVIK_VERSION_MINOR) "."
                                  DVK_VALUE_TEXT(DREVIK_VERSION_PATCH);

DVK_API const char* WINAPI dvkVersionString(void) { return VersionText; }
