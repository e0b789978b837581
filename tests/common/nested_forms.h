// Form files nested as deep as a test asks: a root block on line 1 and a chain of blocks, each
// inside the one before, one per line, for the reader's nesting limit (FormFileNestingLimit).
#ifndef DREVIK_TESTS_NESTED_FORMS_H
#define DREVIK_TESTS_NESTED_FORMS_H

#include <gtest/gtest.h>

#include <string>

#include "vcl.h"

namespace nested {

struct Depth {
  const char* What;
  int Blocks;   // the root's block included
  bool Closed;  // each block closed by its 'end', or none closed at all
  bool Reads;   // else EFormFileError names line FormFileNestingLimit, the block that reaches it
};

const Depth Depths[] = {
    {"just under the limit", FormFileNestingLimit - 1, true, true},
    {"at the limit", FormFileNestingLimit, true, false},
    {"100,000 blocks never closed", 100000, false, false},
};

// Line 1 opens the root "Root: <root>"; line n (2 .. blocks) opens "N<n>: <inner>".
inline std::string Text(const char* root, const char* inner, const Depth& d) {
  std::string text = std::string("object Root: ") + root + "\n";
  for (int n = 2; n <= d.Blocks; ++n) text += "object N" + std::to_string(n) + ": " + inner + "\n";
  if (d.Closed)
    for (int n = 1; n <= d.Blocks; ++n) text += "end\n";
  return text;
}

// The name of the innermost block's component.
inline AnsiString Innermost(const Depth& d) { return AnsiString("N") + IntToStr(d.Blocks); }

// Reading text into holder fails at the limit: EFormFileError names line FormFileNestingLimit
// and the block of class inner that reaches it, and holder is left with no component.
inline void ExpectRefusedAtTheLimit(const std::string& text, TComponent& holder,
                                    const AnsiString& inner) {
  try {
    TextToComponent(text, &holder);
    ADD_FAILURE() << "no error";
  } catch (const EFormFileError& e) {
    EXPECT_EQ(e.Line, FormFileNestingLimit);
    EXPECT_TRUE(e.Message.Pos("line " + IntToStr(FormFileNestingLimit) + ": object " + inner +
                              " would nest " + IntToStr(FormFileNestingLimit) + " deep"))
        << e.Message;
  }
  EXPECT_EQ(holder.ComponentCount(), 0);
}

}  // namespace nested

#endif  // DREVIK_TESTS_NESTED_FORMS_H
