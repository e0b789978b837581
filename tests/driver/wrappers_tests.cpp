// The plain forwarders (every GL wrapper and the required wgl ones): arguments reach the bound
// driver bit for bit, results come back unchanged, and a new binding is used at the next call.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "entry_samples.h"
#include "recording.h"

namespace {

// The member d and LoadDriver open the same file, so calls made through the dvk wrappers land in
// the journal that d reads. Reset comes before the binding, and tests that compare whole journals
// without clearing first rely on LoadDriver itself recording no call.
class Wrappers : public DriverBinding {
 protected:
  void SetUp() override {
    DriverBinding::SetUp();
    ASSERT_TRUE(d.ok());
    d.Reset();
    ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  }
  void TearDown() override {
    d.Reset();
    DriverBinding::TearDown();
  }
  rec::Driver d{rec::kFull};
};

TEST_F(Wrappers, EveryPlainForwarderHandsOnArgumentsAndResultBitForBit) {
  // slot advances over every table entry, checked only over the required ones. The final
  // comparison would expose a required entry that was skipped.
  int slot = 0, checked = 0;
// slot has already been incremented when this runs, while DriverEntryName counts from 0, hence
// slot - 1 for the name.
#define CHECK_REQ(result, name)                                        \
  samples::CheckEntry(d, DriverEntryName[slot - 1], slot, &dvk##name); \
  checked++;
// Optional entries expand to nothing, since their functions consult GDI32 first and are no plain
// forwarders. Their slot number is still used up, which keeps later entries aligned.
#define CHECK_OPT(result, name)
#define CHECK_ONE(kind, result, prefix, name, params, args) \
  ++slot;                                                   \
  CHECK_##kind(result, name)
  DVK_ENTRIES(CHECK_ONE)
#undef CHECK_ONE
#undef CHECK_REQ
#undef CHECK_OPT
  EXPECT_EQ(checked, DriverRequiredCount);
}

const double kInf = std::numeric_limits<double>::infinity();
double D(unsigned long long bits) { return rec::DoubleFromBits(bits); }

// Six doubles of glFrustum and glOrtho, reaching the driver exactly as passed.
TEST_F(Wrappers, FrustumAndOrthoHandOnSixDoublesBitForBit) {
  // Signed zeros, infinities, quiet and signalling NaNs, the smallest subnormal and the largest
  // finite value. Passing a signalling NaN through an x87 register would set its quiet bit and
  // turn 0x7FF0000000000001 into 0x7FF8000000000001. The bits are compared because a NaN is
  // unequal even to itself.
  const double cases[][6] = {
      {-0.0, 0.0, -kInf, kInf, D(0x7FF8000000000000ull), D(0xFFF8000000000000ull)},
      {D(0x7FF0000000000001ull), D(0x7FF7FFFFFFFFFFFFull), D(0x7FFFFFFFFFFFFFFFull),
       D(0x0000000000000001ull), D(0x800FFFFFFFFFFFFFull), D(0x7FEFFFFFFFFFFFFFull)},
      {-1.0, 1.0, -0.75, 0.75, 0.1, 1000.0},
  };
  using Six = void(WINAPI*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
  for (Six f : {Six(&dvkFrustum), Six(&dvkOrtho)}) {
    for (const auto& v : cases) {
      d.Clear();
      f(v[0], v[1], v[2], v[3], v[4], v[5]);
      ASSERT_EQ(d.Count(), 1);
      const RecCall& c = d.Call(0);
      ASSERT_EQ(c.argc, 6);
      for (int i = 0; i < 6; i++)
        EXPECT_EQ(c.bits[i], rec::Bits(v[i])) << c.text << " argument " << i;
    }
  }
  // Only the last call is left after the Clear in the loop, and it must be named glOrtho. The two
  // functions take the same arguments, so swapped entries would pass all the checks on bits.
  EXPECT_EQ(d.Call(0).name, std::string("glOrtho"));
}

TEST_F(Wrappers, PointersReachTheDriverAsTheSameAddressNullIncluded) {
  static unsigned char pixels[16];
  // The enums appear in decimal in the journal: 0x0DE1 is 3553, 0x1908 is 6408 and 0x1401 is 5121.
  dvkTexImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, pixels);
  dvkTexImage2D(0x0DE1, 0, 0x1908, 2, 2, 0, 0x1908, 0x1401, nullptr);
  GLdouble matrix[16] = {};
  dvkMultMatrixd(matrix);
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{
                           "glTexImage2D(3553,0,6408,2,2,0,6408,5121," + d.Text(pixels) + ")",
                           "glTexImage2D(3553,0,6408,2,2,0,6408,5121,NULL)",
                           "glMultMatrixd(" + d.Text(matrix) + ")",
                       }));
  // Index 8 is the ninth argument, the pixel pointer.
  EXPECT_EQ(d.Call(0).bits[8], rec::Bits(pixels));
  EXPECT_EQ(d.Call(1).bits[8], 0u);
}

TEST_F(Wrappers, GetStringReturnsTheDriversVeryPointerAndNullStaysNull) {
  const char* text = d.SetString(0x1F01, "Recording renderer");
  EXPECT_EQ(reinterpret_cast<const char*>(dvkGetString(0x1F01)), text);
  // No text was chosen for this name, so the null has to pass through even though 0x1F01 has one.
  EXPECT_EQ(dvkGetString(0x1F00), nullptr);
}

TEST_F(Wrappers, ResultsComeBackUnchanged) {
  struct Case {
    const char* entry;
    unsigned long long answer;
  };
  // The values probe the edges of each result type. 0xFF shows that a GLboolean is not reduced to
  // 1, and 0xFFFFFFFF and 0x80000000 show that all 32 bits survive.
  const Case cases[] = {
      {"glIsEnabled", 0},
      {"glIsEnabled", 1},
      {"glIsEnabled", 0xFF},
      {"glGenLists", 0},
      {"glGenLists", 0xFFFFFFFFu},
      {"glGenLists", 12},
      {"glRenderMode", 0},
      {"glRenderMode", 0xFFFFFFFFu},
      {"glRenderMode", 42},
      {"glGetError", 0},
      {"glGetError", 0x0502},
      {"wglCreateContext", 0},
      {"wglCreateContext", 0x12345678},
      {"wglDeleteContext", 0},
      {"wglMakeCurrent", 0},
      {"wglSwapLayerBuffers", 0x80000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " answering " + std::to_string(c.answer));
    ASSERT_TRUE(d.SetResult(c.entry, c.answer));
    // Signed results are cast to an unsigned 32-bit type before they widen. A glRenderMode result
    // of -1 then becomes 0xFFFFFFFF and equals the answer. Widened directly, it would sign-extend
    // to 64 bits and differ.
    unsigned long long got = 0;
    std::string e = c.entry;
    if (e == "glIsEnabled")
      got = dvkIsEnabled(0x0B71);
    else if (e == "glGenLists")
      got = dvkGenLists(3);
    else if (e == "glRenderMode")
      got = static_cast<GLuint>(dvkRenderMode(0x1C00));
    else if (e == "glGetError")
      got = dvkGetError();
    else if (e == "wglCreateContext")
      got = reinterpret_cast<uintptr_t>(dvkCreateContext(nullptr));
    else if (e == "wglDeleteContext")
      got = static_cast<unsigned>(dvkDeleteContext(nullptr));
    else if (e == "wglMakeCurrent")
      got = static_cast<unsigned>(dvkMakeCurrent(nullptr, nullptr));
    else if (e == "wglSwapLayerBuffers")
      got = static_cast<unsigned>(dvkSwapLayerBuffers(nullptr, 1));
    EXPECT_EQ(got, c.answer);
  }
}

TEST_F(Wrappers, MakeCurrentWithTwoNullsReachesTheDriverAsTwoNulls) {
  dvkMakeCurrent(nullptr, nullptr);
  EXPECT_EQ(d.Lines(), std::vector<std::string>{"wglMakeCurrent(NULL,NULL)"});
}

TEST_F(Wrappers, ACallRightAfterRebindingReachesTheNewDriver) {
  dvkFlush();
  UnloadDriver();
  rec::Driver other(rec::k3dfxFile);
  other.Reset();
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  dvkVertex2i(3, -4);
  // d still holds the first module after UnloadDriver, so its journal can be read here. The vertex
  // call must be missing from it.
  EXPECT_EQ(d.Lines(), std::vector<std::string>{"glFlush()"});
  EXPECT_EQ(other.Lines(), std::vector<std::string>{"glVertex2i(3,-4)"});
}

// After the last release, and after a binding that failed, each plain wrapper does nothing and
// answers 0: the released module is not reached, whether it is still mapped (held here) or gone.
TEST_F(Wrappers, EveryPlainWrapperAnswersZeroWhenNothingIsBound) {
  struct Case {
    const char* what;
    const char* failing;  // a driver whose binding fails after the release, or null
  };
  for (const Case& c : {Case{"released", nullptr}, Case{"binding failed", rec::kNoVertex2i}}) {
    SCOPED_TRACE(c.what);
    // SetUp has already bound the driver for the first round. The second starts unbound, because
    // the first ended with a release, and has to bind again.
    if (!DriverState.DriverHandle) {
      ASSERT_NE(LoadDriver(rec::kFull), nullptr);
    }
    // Leaves exactly one line as a marker. If it is still the only one after all wrappers have
    // run, none of them reached the released module.
    dvkFlush();
    UnloadDriver();
    if (c.failing) {
      ASSERT_EQ(LoadDriver(c.failing), nullptr);
    }
    // The helper returns how many wrappers it tried, so the comparison makes sure that none was
    // left out.
    EXPECT_EQ(samples::ExpectEveryPlainWrapperAnswersZero(), DriverRequiredCount);
    EXPECT_EQ(d.Lines(), std::vector<std::string>{"glFlush()"});
    d.Reset();
  }
}

using WrappersUnbound = DriverBinding;

// This test uses the base fixture because it has no recorder member. Nothing else here holds the
// module, so the release can really unmap it.
TEST_F(WrappersUnbound, AReleasedAndUnmappedDriverIsNotReachedAndARebindIs) {
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  UnloadDriver();
  // Without this the zeros below could come from a module that is still mapped. Once it is gone, a
  // wrapper that kept the old address would jump into unmapped memory.
  ASSERT_EQ(GetModuleHandleA(rec::k3dfxFile), nullptr) << "still mapped";
  EXPECT_EQ(samples::ExpectEveryPlainWrapperAnswersZero(), DriverRequiredCount);
  // Opened only now, and on another file than the one released, so it cannot keep that module
  // mapped.
  rec::Driver d(rec::kFull);
  d.Reset();
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  dvkVertex2i(3, -4);
  EXPECT_EQ(dvkGetError(), 0u);
  UnloadDriver();
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"glVertex2i(3,-4)", "glGetError()"}));
}

}  // namespace
