// The recording driver itself: every entry, called through GetProcAddress, comes back from the
// journal bit for bit; answers, text lines, callback and the variants' export sets.
#include <gtest/gtest.h>

#include <limits>

#include "Drevik.h"
#include "driver/driver.h"
#include "entry_samples.h"
#include "recording.h"

namespace {

using samples::CheckEntry;

// Each test owns a fresh rec::Driver on the full recorder and resets it on both sides. Reset puts
// the default answers back as well as emptying the journal, so an answer chosen with SetResult in
// one test cannot decide the outcome of another.
class RecordingDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so no test calls through the
    // exports of a driver that did not open.
    ASSERT_TRUE(d.ok());
    d.Reset();
  }
  void TearDown() override { d.Reset(); }
  rec::Driver d{rec::kFull};
};

TEST_F(RecordingDriver, EveryEntryRecordsItsArgumentsAndAnswerBitForBit) {
  // Slots count from 1: the macro increments before it checks, so the first table entry is checked
  // as slot 1 and the last as DriverEntryCount.
  int slot = 0;
// The function type is built from the table's own result and parameter list, so one macro calls
// every entry with its exact signature. An entry added to DVK_ENTRIES is covered here without
// further code.
#define CHECK_ONE(kind, result, prefix, name, params, args) \
  ++slot;                                                   \
  CheckEntry(                                               \
      d, #prefix #name, slot,                               \
      reinterpret_cast<result(WINAPI*) params>(reinterpret_cast<void*>(d.Export(#prefix #name))));
  DVK_ENTRIES(CHECK_ONE)
#undef CHECK_ONE
  EXPECT_EQ(slot, DriverEntryCount);
}

TEST_F(RecordingDriver, LinesShowEachValueSoDistinctBitsReadDifferently) {
  // Each cast has to repeat the entry's exact parameters and WINAPI. In a 32-bit process that is
  // stdcall, where the callee pops the arguments, so a wrong list would leave the stack off
  // balance after the call.
  auto viewport = reinterpret_cast<void(WINAPI*)(GLint, GLint, GLsizei, GLsizei)>(
      reinterpret_cast<void*>(d.Export("glViewport")));
  auto clearColor = reinterpret_cast<void(WINAPI*)(GLclampf, GLclampf, GLclampf, GLclampf)>(
      reinterpret_cast<void*>(d.Export("glClearColor")));
  auto frustum = reinterpret_cast<void(WINAPI*)(double, double, double, double, double, double)>(
      reinterpret_cast<void*>(d.Export("glFrustum")));
  auto makeCurrent = reinterpret_cast<BOOL(WINAPI*)(HDC, HGLRC)>(
      reinterpret_cast<void*>(d.Export("wglMakeCurrent")));
  auto clear =
      reinterpret_cast<void(WINAPI*)(GLbitfield)>(reinterpret_cast<void*>(d.Export("glClear")));
  auto end = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(d.Export("glEnd")));
  viewport(0, -1, 100, 2147483647);
  // 0.99609375 is 255/256 and exact in a float, so it prints short. 0.1f is not exact and needs
  // nine significant digits, 0.100000001, to be told from its neighbours. Negative zero must keep
  // its sign.
  clearColor(0.99609375f, 0.1f, -0.0f, 0.0f);
  // As a double, 0.1 needs 17 significant digits, hence 0.10000000000000001 where the float above
  // gave 0.100000001. A NaN prints its bits, because the word alone would hide the payload.
  frustum(rec::DoubleFromBits(0x7FF8000000000001ull), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 0.1, 1e300, -2.5);
  // A pointer shows all of its bits: 8 digits in a 32-bit process, 16 (a high one set) in a 64-bit.
#if defined(_WIN64)
  const uintptr_t handle = 0x0000000100C0FFEEull;
  const std::string handleText = "0x0000000100c0ffee";
#else
  const uintptr_t handle = 0x00C0FFEE;
  const std::string handleText = "0x00c0ffee";
#endif
  makeCurrent(nullptr, reinterpret_cast<HGLRC>(handle));
  // Bit masks are journaled in decimal: 0x4100 is 16384 + 256 = 16640.
  clear(0x4100);
  end();
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{
                           "glViewport(0,-1,100,2147483647)",
                           "glClearColor(0.99609375,0.100000001,-0,0)",
                           "glFrustum(nan(0x7ff8000000000001),inf,-inf,0.10000000000000001,1."
                           "0000000000000001e+300,-2.5)",
                           "wglMakeCurrent(NULL," + handleText + ")",
                           "glClear(16640)",
                           "glEnd()",
                       }));
  // Text ends every line with a newline, the last one too, while Lines holds the same texts
  // without it.
  EXPECT_EQ(d.Text(),
            "glViewport(0,-1,100,2147483647)\nglClearColor(0.99609375,0.100000001,-0,0)\n"
            "glFrustum(nan(0x7ff8000000000001),inf,-inf,0.10000000000000001,1.0000000000000001e+"
            "300,-2.5)\n"
            "wglMakeCurrent(NULL," + handleText + ")\nglClear(16640)\nglEnd()\n");
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"glViewport", "glClearColor", "glFrustum",
                                                 "wglMakeCurrent", "glClear", "glEnd"}));
  // The helpers give the same texts the lines use.
  EXPECT_EQ(d.Text(0.1f), "0.100000001");
  EXPECT_EQ(d.Text(-0.0), "-0");
  // This NaN is a signalling one. Had it been quieted on the way, bit 0x00400000 would be set and
  // the text would read 0x7fe00001.
  EXPECT_EQ(d.Text(rec::FloatFromBits(0x7FA00001u)), "nan(0x7fa00001)");
  EXPECT_EQ(d.Text(static_cast<const void*>(nullptr)), "NULL");
  // Values that differ in their last bit read differently.
  EXPECT_NE(d.Text(1.0), d.Text(rec::DoubleFromBits(0x3FF0000000000001ull)));
  // The next float after 1 is about 1.00000012, so eight significant digits would already round
  // both values to the same text.
  EXPECT_NE(d.Text(1.0f), d.Text(rec::FloatFromBits(0x3F800001u)));
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Text(), "");
}

TEST_F(RecordingDriver, DefaultAnswersDescribeAWorkingDriver) {
  auto create =
      reinterpret_cast<HGLRC(WINAPI*)(HDC)>(reinterpret_cast<void*>(d.Export("wglCreateContext")));
  auto choose = reinterpret_cast<int(WINAPI*)(HDC, const PIXELFORMATDESCRIPTOR*)>(
      reinterpret_cast<void*>(d.Export("wglChoosePixelFormat")));
  auto getString = reinterpret_cast<const GLubyte*(WINAPI*)(GLenum)>(
      reinterpret_cast<void*>(d.Export("glGetString")));
  auto getError =
      reinterpret_cast<GLenum(WINAPI*)()>(reinterpret_cast<void*>(d.Export("glGetError")));
  // The default context is a non-null marker value, so code that creates a context sees success
  // without any preparation.
  EXPECT_EQ(create(nullptr), reinterpret_cast<HGLRC>(0x00C0FFEE));
  EXPECT_EQ(choose(nullptr, nullptr), 1);
  EXPECT_EQ(getString(0x1F01), nullptr);
  EXPECT_EQ(getError(), 0u);
  // A chosen answer holds until the next reset; a null text gives a null pointer.
  EXPECT_TRUE(d.SetResult("wglCreateContext", static_cast<const void*>(nullptr)));
  EXPECT_EQ(create(nullptr), nullptr);
  EXPECT_EQ(create(nullptr), nullptr);
  const char* text = d.SetString(0x1F01, "Renderer");
  // The addresses are compared, not the characters: SetString returns the very pointer that
  // glGetString will answer for that name.
  EXPECT_EQ(reinterpret_cast<const char*>(getString(0x1F01)), text);
  EXPECT_STREQ(text, "Renderer");
  EXPECT_EQ(d.SetString(0x1F01, nullptr), nullptr);
  EXPECT_EQ(getString(0x1F01), nullptr);
  d.Reset();
  EXPECT_EQ(create(nullptr), reinterpret_cast<HGLRC>(0x00C0FFEE));
}

TEST_F(RecordingDriver, SetResultRefusesUnknownNamesAndEntriesWithoutResult) {
  EXPECT_FALSE(d.SetResult("glBegin", 1ull));
  EXPECT_FALSE(d.SetResult("glNoSuchEntry", 1ull));
  // glGetString has a result, yet SetResult refuses it, because its answer depends on the name
  // asked for and is chosen through SetString.
  EXPECT_FALSE(d.SetResult("glGetString", 1ull));
  EXPECT_FALSE(d.SetResult(nullptr, 1ull));
  EXPECT_TRUE(d.SetResult("glIsEnabled", 1ull));
}

TEST_F(RecordingDriver, CallbackSeesEachCallAfterItIsRecorded) {
  std::vector<std::string> seen;
  std::vector<int> counts;
  // The lambda refers to locals of this test, so it must be detached before they go out of scope.
  // Reading d.Count() inside it shows the order: the first call already sees 1, so the journal
  // entry exists before the callback runs.
  d.OnCall([&](const RecCall& c) {
    seen.push_back(c.text);
    counts.push_back(d.Count());
  });
  auto begin =
      reinterpret_cast<void(WINAPI*)(GLenum)>(reinterpret_cast<void*>(d.Export("glBegin")));
  auto end = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(d.Export("glEnd")));
  begin(4);
  end();
  EXPECT_EQ(seen, (std::vector<std::string>{"glBegin(4)", "glEnd()"}));
  EXPECT_EQ(counts, (std::vector<int>{1, 2}));
  d.OnCall(nullptr);
  begin(5);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(RecordingDriver, RecordingOffKeepsAnswersButRecordsNothing) {
  auto genLists =
      reinterpret_cast<GLuint(WINAPI*)(GLsizei)>(reinterpret_cast<void*>(d.Export("glGenLists")));
  d.SetResult("glGenLists", 7ull);
  // Recording and answering are independent. The first genLists call still returns 7 but leaves no
  // line, so only the second one appears in Lines below.
  d.SetRecording(false);
  EXPECT_EQ(genLists(3), 7u);
  EXPECT_EQ(d.Count(), 0);
  d.SetRecording(true);
  EXPECT_EQ(genLists(3), 7u);
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"glGenLists(3)"}));
}

TEST_F(RecordingDriver, GetProcAddressAnswersOnlyTheChosenName) {
  auto gpa = reinterpret_cast<PROC(WINAPI*)(LPCSTR)>(
      reinterpret_cast<void*>(d.Export("wglGetProcAddress")));
  ASSERT_NE(gpa, nullptr);
  // The address is only compared and never called, so any object with a fixed address will do.
  static int target;
  d.SetProcAddress("glFancyEXT", &target);
  EXPECT_EQ(reinterpret_cast<void*>(gpa("glFancyEXT")), &target);
  EXPECT_EQ(gpa("glOtherEXT"), nullptr);
  EXPECT_EQ(gpa(nullptr), nullptr);
  // A null name is shown as the quoted text "(null)", unlike other null pointers, which read NULL
  // without quotes.
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"wglGetProcAddress(\"glFancyEXT\")",
                                                 "wglGetProcAddress(\"glOtherEXT\")",
                                                 "wglGetProcAddress(\"(null)\")"}));
  // wglGetProcAddress is not part of DVK_ENTRIES. It is journaled under slot 0, which cannot
  // collide with the table's slots from 1 upward.
  EXPECT_EQ(d.Call(0).slot, 0);
  EXPECT_EQ(d.Call(0).result, rec::Bits(&target));
}

// Which of the entries each variant exports; the copies are the full driver.
TEST(RecordingDriverVariants, EachLacksExactlyItsEntries) {
  struct Case {
    const char* file;
    const char* lacking;  // an entry name, "optional" for the optional ones, "" for none
    // Kept apart from lacking because the table loop below never visits wglGetProcAddress.
    bool procAddress;
  };
  const Case cases[] = {
      {rec::kFull, "", true},
      {rec::kNoVertex2i, "glVertex2i", false},
      {rec::kNoSwapLayer, "wglSwapLayerBuffers", false},
      {rec::kNoOptional, "optional", false},
      {rec::kNoAlphaFunc, "glAlphaFunc", false},
      {rec::kNoop, "", false},
      {rec::k3dfxFile, "", true},
      {rec::k3dfxDir, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    rec::Driver d(c.file);
    ASSERT_TRUE(d.ok());
// An entry counts as lacking when its full name matches or when the variant lacks the whole OPT
// kind. Comparing both sides as booleans catches an export too many as well as one too few.
#define CHECK_EXPORT(kind, result, prefix, name, params, args)                          \
  {                                                                                     \
    bool lacks = std::string(c.lacking) == #prefix #name ||                             \
                 (std::string(c.lacking) == "optional" && std::string(#kind) == "OPT"); \
    EXPECT_EQ(d.Export(#prefix #name) == nullptr, lacks) << #prefix #name;              \
  }
    DVK_ENTRIES(CHECK_EXPORT)
#undef CHECK_EXPORT
    EXPECT_EQ(d.Export("wglGetProcAddress") != nullptr, c.procAddress);
  }
}

// The timing peer answers like the recording driver but keeps no journal.
TEST(RecordingDriverVariants, TheNoopDriverAnswersAndRecordsNothing) {
  rec::Driver d(rec::kNoop);
  ASSERT_TRUE(d.ok());
  d.Reset();
  auto create =
      reinterpret_cast<HGLRC(WINAPI*)(HDC)>(reinterpret_cast<void*>(d.Export("wglCreateContext")));
  auto genLists =
      reinterpret_cast<GLuint(WINAPI*)(GLsizei)>(reinterpret_cast<void*>(d.Export("glGenLists")));
  auto frustum = reinterpret_cast<void(WINAPI*)(double, double, double, double, double, double)>(
      reinterpret_cast<void*>(d.Export("glFrustum")));
  EXPECT_EQ(create(nullptr), reinterpret_cast<HGLRC>(0x00C0FFEE));
  ASSERT_TRUE(d.SetResult("glGenLists", 7ull));
  EXPECT_EQ(genLists(2), 7u);
  frustum(-1, 1, -1, 1, 1, 10);  // stdcall: the entry pops its 48 bytes of arguments
  EXPECT_EQ(d.Count(), 0);
}

TEST(RecordingDriverVariants, CopiesAreModulesOfTheirOwnWithTheirOwnJournal) {
  // All three are open at the same time. The loader gives one handle per module, so differing
  // handles show that the copies do not share one image and therefore not one journal.
  rec::Driver full(rec::kFull), dfx(rec::k3dfxFile), dir(rec::k3dfxDir);
  ASSERT_TRUE(full.ok() && dfx.ok() && dir.ok());
  EXPECT_NE(full.module(), dfx.module());
  EXPECT_NE(full.module(), dir.module());
  full.Reset();
  dfx.Reset();
  auto flush = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(dfx.Export("glFlush")));
  flush();
  // The flush went through the copy's export, so a line in the full driver's journal would mean
  // that the two share state.
  EXPECT_EQ(full.Count(), 0);
  EXPECT_EQ(dfx.Lines(), (std::vector<std::string>{"glFlush()"}));
}

}  // namespace
