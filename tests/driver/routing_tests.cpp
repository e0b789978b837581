// The routing functions of the optional entries against Wine's real GDI32: GDI32 answers for a
// window that can have the pixel format; it answers 0 for a null device context (choose), an
// index out of range (describe), a second, different pixel format (set) and a window without
// pixel format (swap).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "recording.h"
#include "test_window.h"

namespace {

// Both recorders stay open for the whole test, so a driver bound by LoadDriver from the same file
// is the module whose journal the test reads. The tests first call the plain GDI32 function to
// establish what it answers, then the dvk function, and finally use the journal to tell who gave
// the answer.
class Routing : public DriverBinding {
 protected:
  void SetUp() override {
    DriverBinding::SetUp();
    ASSERT_TRUE(full.ok() && dfx.ok());
    full.Reset();
    dfx.Reset();
  }
  void TearDown() override {
    // The recorders are reset before the base class ends the binding, the reverse of the order in
    // SetUp.
    full.Reset();
    dfx.Reset();
    DriverBinding::TearDown();
  }
  rec::Driver full{rec::kFull};
  rec::Driver dfx{rec::k3dfxFile};
  // Passed by address everywhere, so the journal text of &pfd shows whether the driver received
  // the caller's own pointer or one to a copy.
  PIXELFORMATDESCRIPTOR pfd = Descriptor();
};

// ---- ChoosePixelFormat ---------------------------------------------------------------------------

TEST_F(Routing, ChooseTakesGdiAnswerWithoutAskingTheDriver) {
  TestWindow w;
  int gdi = ChoosePixelFormat(w.dc, &pfd);
  ASSERT_NE(gdi, 0);
  for (const char* driver : {rec::kFull, rec::k3dfxFile}) {
    SCOPED_TRACE(driver);
    ASSERT_NE(LoadDriver(driver), nullptr);
    // Both recorders get the answer 99 although only one is bound in each round. If the driver
    // were asked, either the 99 would come back or a journal line would remain.
    full.SetResult("wglChoosePixelFormat", 99ull);
    dfx.SetResult("wglChoosePixelFormat", 99ull);
    EXPECT_EQ(dvkChoosePixelFormat(w.dc, &pfd), gdi);
    UnloadDriver();
  }
  EXPECT_EQ(full.Count() + dfx.Count(), 0);
}

TEST_F(Routing, ChooseAsksTheDriverWhenGdiHasNoAnswerAndReturnsWhatItSays) {
  // Establishes the precondition: GDI32 has no answer for a null device context, so the driver is
  // the only possible source of a non-zero result.
  ASSERT_EQ(ChoosePixelFormat(nullptr, &pfd), 0);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  // The second round makes the driver answer 0 as well, and that 0 has to be handed back like any
  // other answer.
  for (unsigned long long answer : {7ull, 0ull}) {
    // Emptied in each round, so the comparison with a one-element list also proves that the driver
    // was asked exactly once.
    full.Clear();
    full.SetResult("wglChoosePixelFormat", answer);
    EXPECT_EQ(dvkChoosePixelFormat(nullptr, &pfd), static_cast<int>(answer));
    EXPECT_EQ(full.Lines(),
              std::vector<std::string>{"wglChoosePixelFormat(NULL," + full.Text(&pfd) + ")"});
  }
}

// ---- DescribePixelFormat -------------------------------------------------------------------------

TEST_F(Routing, DescribeTakesGdiAnswerAlsoWithA3dfxDriver) {
  TestWindow w;
  PIXELFORMATDESCRIPTOR expected = {}, got = {};
  int highest = DescribePixelFormat(w.dc, 1, sizeof expected, &expected);
  // On success DescribePixelFormat returns the highest format index, not the one asked about, so
  // the routed call is compared with that number and, separately, by the descriptor's bytes.
  ASSERT_NE(highest, 0);
  for (const char* driver : {rec::kFull, rec::k3dfxFile}) {
    SCOPED_TRACE(driver);
    ASSERT_NE(LoadDriver(driver), nullptr);
    EXPECT_EQ(dvkDescribePixelFormat(w.dc, 1, sizeof got, &got), highest);
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    UnloadDriver();
  }
  EXPECT_EQ(full.Count() + dfx.Count(), 0);
}

TEST_F(Routing, DescribeOutOfRangeGoesToTheDriverWithTheSameArguments) {
  TestWindow w;
  PIXELFORMATDESCRIPTOR out = {};
  ASSERT_EQ(DescribePixelFormat(w.dc, 100000, sizeof out, &out), 0);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  full.SetResult("wglDescribePixelFormat", 3ull);
  EXPECT_EQ(dvkDescribePixelFormat(w.dc, 100000, sizeof out, &out), 3);
  // The 40 is sizeof(PIXELFORMATDESCRIPTOR): the size reaches the driver as the caller gave it.
  EXPECT_EQ(full.Lines(), std::vector<std::string>{"wglDescribePixelFormat(" + full.Text(w.dc) +
                                                   ",100000,40," + full.Text(&out) + ")"});
}

// ---- SetPixelFormat ------------------------------------------------------------------------------

TEST_F(Routing, SetTakesGdiAnswerWithoutAskingTheDriver) {
  TestWindow w;
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  int format = dvkChoosePixelFormat(w.dc, &pfd);
  ASSERT_NE(format, 0);
  EXPECT_NE(dvkSetPixelFormat(w.dc, format, &pfd), 0);
  EXPECT_EQ(full.Count(), 0);
}

TEST_F(Routing, SetRefusedByGdiGoesToTheDriver) {
  FormattedWindow w;
  ASSERT_TRUE(w.set);
  // Picks an index that surely differs from the one already set: format 1 gives 2, and any other
  // format, say 5, gives 1.
  int other = w.format == 1 ? 2 : 1;
  ASSERT_EQ(SetPixelFormat(w.dc, other, &pfd), 0);  // a window keeps its first pixel format
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  for (unsigned long long answer : {5ull, 0ull}) {
    full.Clear();
    full.SetResult("wglSetPixelFormat", answer);
    // The driver's 5 must come back as 5. A BOOL reduced to 0 or 1 on the way would fail here.
    EXPECT_EQ(dvkSetPixelFormat(w.dc, other, &pfd), static_cast<BOOL>(answer));
    EXPECT_EQ(full.Lines(),
              std::vector<std::string>{"wglSetPixelFormat(" + full.Text(w.dc) + "," +
                                       std::to_string(other) + "," + full.Text(&pfd) + ")"});
  }
}

// ---- The three, with no driver or no entry ---------------------------------------------------------

TEST_F(Routing, WithoutDriverOrEntryTheyGiveGdiAnswerOrZero) {
  FormattedWindow w;
  ASSERT_TRUE(w.set);
  int other = w.format == 1 ? 2 : 1;
  PIXELFORMATDESCRIPTOR out = {};
  // Covers two ways of having no driver to ask: nothing bound, and a bound driver without the
  // optional entries. The cast gives both list elements the type const char*, without which the
  // loop's list has no common type.
  for (const char* driver : {static_cast<const char*>(nullptr), rec::kNoOptional}) {
    SCOPED_TRACE(driver ? driver : "no driver");
    if (driver) {
      ASSERT_NE(LoadDriver(driver), nullptr);
    }
    EXPECT_EQ(dvkChoosePixelFormat(nullptr, &pfd), 0);
    EXPECT_EQ(dvkDescribePixelFormat(w.dc, 100000, sizeof out, &out), 0);
    EXPECT_EQ(dvkSetPixelFormat(w.dc, other, &pfd), 0);
    EXPECT_EQ(dvkChoosePixelFormat(w.dc, &pfd), ChoosePixelFormat(w.dc, &pfd));
    EXPECT_NE(dvkDescribePixelFormat(w.dc, 1, sizeof out, &out), 0);
    // Setting the format the window already has is accepted by GDI32, unlike the different one
    // refused above.
    EXPECT_NE(dvkSetPixelFormat(w.dc, w.format, &pfd), 0);
    if (driver) UnloadDriver();
  }
  EXPECT_EQ(full.Count(), 0);
}

// ---- SwapBuffers -----------------------------------------------------------------------------------

TEST_F(Routing, SwapTakesGdiAnswerForANon3dfxDriver) {
  FormattedWindow w;
  ASSERT_NE(SwapBuffers(w.dc), 0);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  full.SetResult("wglSwapBuffers", 9ull);
  EXPECT_NE(dvkSwapBuffers(w.dc), 0);
  // The prepared 9 makes the sources distinguishable: GDI32's success is non-zero but not 9.
  EXPECT_NE(dvkSwapBuffers(w.dc), 9);
  EXPECT_EQ(full.Count(), 0);
}

TEST_F(Routing, SwapFailedByGdiGoesToTheDriverOfANon3dfxDriver) {
  TestWindow w;  // no pixel format: GDI32 cannot swap
  ASSERT_EQ(SwapBuffers(w.dc), 0);
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  for (unsigned long long answer : {9ull, 0ull}) {
    full.Clear();
    full.SetResult("wglSwapBuffers", answer);
    EXPECT_EQ(dvkSwapBuffers(w.dc), static_cast<BOOL>(answer));
    EXPECT_EQ(full.Lines(), std::vector<std::string>{"wglSwapBuffers(" + full.Text(w.dc) + ")"});
  }
}

// GDI32 could swap this window, yet with a 3dfx driver the answer is the driver's alone.
TEST_F(Routing, SwapWithA3dfxDriverAsksOnlyTheDriver) {
  FormattedWindow w;
  ASSERT_NE(SwapBuffers(w.dc), 0);
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  for (unsigned long long answer : {9ull, 0ull}) {
    dfx.Clear();
    dfx.SetResult("wglSwapBuffers", answer);
    // In the round that answers 0, GDI32 could still have swapped the window. The 0 must stand,
    // with no second attempt there.
    EXPECT_EQ(dvkSwapBuffers(w.dc), static_cast<BOOL>(answer));
    EXPECT_EQ(dfx.Lines(), std::vector<std::string>{"wglSwapBuffers(" + dfx.Text(w.dc) + ")"});
  }
}

// A 3dfx driver without "wglSwapBuffers": 0, although GDI32 could have swapped this window.
TEST_F(Routing, SwapWithA3dfxDriverLackingTheEntryGivesZero) {
  FormattedWindow w;
  ASSERT_NE(SwapBuffers(w.dc), 0);
  // The ".." leads back out of the 3DFX directory, so recgl_nooptional.dll itself is loaded while
  // the name as passed still contains the mark. It also shows that upper case is recognised.
  ASSERT_NE(LoadDriver("3DFX\\..\\recgl_nooptional.dll"),
            nullptr);  // the directory part reads 3dfx
  ASSERT_TRUE(IsDriver3dfx());
  EXPECT_EQ(dvkSwapBuffers(w.dc), 0);
}

// A released driver's slots keep their entries, yet with nothing bound the driver is not asked.
TEST_F(Routing, AReleasedDriverIsNotAskedThoughItsSlotsStayFilled) {
  FormattedWindow w;
  TestWindow bare;
  ASSERT_TRUE(w.set);
  int other = w.format == 1 ? 2 : 1;
  PIXELFORMATDESCRIPTOR out = {};
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  UnloadDriver();
  // These slots must still be filled, or the zeros below would prove nothing: they have to come
  // from the missing binding, not from an empty slot.
  for (int i = DriverIndex_SwapBuffers; i < DriverEntryCount; i++)
    ASSERT_NE(DriverState.DriverEntryTable.slot[i], nullptr) << DriverEntryName[i];
  EXPECT_EQ(dvkChoosePixelFormat(nullptr, &pfd), 0);
  EXPECT_EQ(dvkDescribePixelFormat(w.dc, 100000, sizeof out, &out), 0);
  EXPECT_EQ(dvkSetPixelFormat(w.dc, other, &pfd), 0);
  // The bare window is used because GDI32 cannot swap it. With the formatted one GDI32 would
  // succeed and hide whether the driver was asked.
  EXPECT_EQ(dvkSwapBuffers(bare.dc), 0);
  EXPECT_EQ(full.Count(), 0);
}

TEST_F(Routing, SwapWithoutDriverOrEntryGivesGdiAnswerOrZero) {
  FormattedWindow ok;
  TestWindow bare;
  for (const char* driver : {static_cast<const char*>(nullptr), rec::kNoOptional}) {
    SCOPED_TRACE(driver ? driver : "no driver");
    if (driver) {
      ASSERT_NE(LoadDriver(driver), nullptr);
    }
    EXPECT_NE(dvkSwapBuffers(ok.dc), 0);
    EXPECT_EQ(dvkSwapBuffers(bare.dc), 0);
    if (driver) UnloadDriver();
  }
}

// The classification outlives the release, so a released 3dfx driver leaves no swap at all until
// a non-3dfx name has been loaded by LoadLibraryA.
TEST_F(Routing, AfterA3dfxDriverIsReleasedNothingSwapsUntilANon3dfxNameLoads) {
  FormattedWindow w;
  ASSERT_NE(LoadDriver(rec::k3dfxFile), nullptr);
  UnloadDriver();
  EXPECT_EQ(dvkSwapBuffers(w.dc), 0);
  // A name that cannot be loaded leaves the 3dfx classification as it was, so the next swap still
  // gives 0.
  EXPECT_EQ(LoadDriver("no_such_driver.dll"), nullptr);
  EXPECT_EQ(dvkSwapBuffers(w.dc), 0);
  EXPECT_EQ(LoadDriver(rec::kNoVertex2i), nullptr);  // loaded, then refused: classified non-3dfx
  EXPECT_NE(dvkSwapBuffers(w.dc), 0);
  // The released 3dfx recorder was never asked, so the zeros above are not answers of its own.
  EXPECT_EQ(dfx.Count(), 0);
}

}  // namespace
