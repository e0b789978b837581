// Inside VCL35: the one reader of integer texts that StrToInt and form files share, decimal with
// an optional sign, or hexadecimal after "$" or "0x".
#ifndef VCL35_INTEGER_TEXT_H
#define VCL35_INTEGER_TEXT_H

#include "vcl/system.h"

struct IntegerText {
  unsigned long long Magnitude;  // at most 0xFFFFFFFF
  bool Negative;
  bool Hex;
};

// False for an empty text, a stray character or a magnitude beyond 32 bits.
bool ParseIntegerText(const AnsiString& Text, IntegerText& Out);

#endif  // VCL35_INTEGER_TEXT_H
