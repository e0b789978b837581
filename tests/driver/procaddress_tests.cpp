// dvkGetProcAddress and dvkLoadProc against the recording driver: the driver's own exports first,
// then its wglGetProcAddress; null without a driver, for a null name, when neither knows the name,
// or when wglGetProcAddress answers with one of the failure values some drivers return.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "driver/driver.h"
#include "driver_fixture.h"
#include "recording.h"

namespace {

class ProcAddress : public DriverBinding {
 protected:
  void SetUp() override {
    DriverBinding::SetUp();
    ASSERT_TRUE(d.ok());
    d.Reset();
  }
  void TearDown() override {
    d.Reset();
    DriverBinding::TearDown();
  }
  rec::Driver d{rec::kFull};
};

// The type loader libraries take: a plain C function of the name giving a generic function.
typedef void (*GenericProc)(void);
static_assert(std::is_same<decltype(&dvkLoadProc), GenericProc (*)(const char*)>::value,
              "dvkLoadProc is a plain C function, as glad's, GLFW's and SDL's loaders are");

void* Address(PROC p) { return reinterpret_cast<void*>(p); }
void* Address(dvkProc p) { return reinterpret_cast<void*>(p); }

TEST_F(ProcAddress, NothingWithoutABoundDriver) {
  static int target;
  d.SetProcAddress("glFancyEXT", &target);
  EXPECT_EQ(dvkGetProcAddress("glVertex2i"), nullptr);
  EXPECT_EQ(dvkGetProcAddress("glFancyEXT"), nullptr);
  EXPECT_EQ(d.Count(), 0);
}

TEST_F(ProcAddress, TheDriversOwnExportComesFirst) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  for (const char* name :
       {"glVertex2i", "glBegin", "wglSwapBuffers", "RecClear", "wglGetProcAddress"})
    EXPECT_EQ(dvkGetProcAddress(name), d.Export(name)) << name;
  EXPECT_EQ(d.Count(), 0) << "wglGetProcAddress asked for a name the module exports";
}

TEST_F(ProcAddress, OtherNamesGoToTheDriversWglGetProcAddress) {
  static int target;
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  d.SetProcAddress("glFancyEXT", &target);
  EXPECT_EQ(reinterpret_cast<void*>(dvkGetProcAddress("glFancyEXT")), &target);
  EXPECT_EQ(dvkGetProcAddress("glUnknownEXT"), nullptr);
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"wglGetProcAddress(\"glFancyEXT\")",
                                                 "wglGetProcAddress(\"glUnknownEXT\")"}));
}

TEST_F(ProcAddress, LoadProcGivesWhatGetProcAddressGives) {
  static int target;
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  d.SetProcAddress("glFancyEXT", &target);
  for (const char* name : {"glVertex2i", "wglGetProcAddress", "glFancyEXT", "glUnknownEXT"})
    EXPECT_EQ(Address(dvkLoadProc(name)), Address(dvkGetProcAddress(name))) << name;
  EXPECT_EQ(Address(dvkLoadProc("glFancyEXT")), &target);
  EXPECT_EQ(dvkLoadProc(nullptr), nullptr);
}

// Some drivers answer an unknown name with a small value or -1 instead of null; calling it would
// crash, so both look-ups report it as not found. Values next to them are real answers.
TEST_F(ProcAddress, TheFailureValuesOfSomeDriversAreNotFound) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  const struct {
    intptr_t answer;
    bool found;
  } cases[] = {{0, false},  {1, false}, {2, false}, {3, false},
               {-1, false}, {4, true},  {-2, true}, {0x10000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    void* answer = reinterpret_cast<void*>(c.answer);
    d.SetProcAddress("glFancyEXT", answer);
    EXPECT_EQ(Address(dvkGetProcAddress("glFancyEXT")), c.found ? answer : nullptr);
    EXPECT_EQ(Address(dvkLoadProc("glFancyEXT")), c.found ? answer : nullptr);
  }
  EXPECT_EQ(d.Count(), 2 * int(sizeof cases / sizeof cases[0]));  // one driver look-up per call
}

TEST_F(ProcAddress, ANullNameOrADriverWithoutWglGetProcAddressGivesNull) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  EXPECT_EQ(dvkGetProcAddress(nullptr), nullptr);
  EXPECT_EQ(d.Count(), 0);
  UnloadDriver();
  ASSERT_NE(LoadDriver(rec::kNoOptional), nullptr);  // has no wglGetProcAddress
  EXPECT_EQ(dvkGetProcAddress("glFancyEXT"), nullptr);
  EXPECT_NE(dvkGetProcAddress("glVertex2i"), nullptr);
  EXPECT_EQ(dvkLoadProc("glFancyEXT"), nullptr);
  EXPECT_NE(dvkLoadProc("glVertex2i"), nullptr);
}

// A small integer passed as the name is no name: GetProcAddress would take it as an ordinal and
// give an unrelated export of the driver (ordinal 1 of the recording driver is one of its entries).
TEST_F(ProcAddress, ANamePointerBelow0x10000GivesNullAndAsksNothing) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  ASSERT_NE(GetProcAddress(d.module(), MAKEINTRESOURCEA(1)), nullptr);
  for (uintptr_t small : {uintptr_t(1), uintptr_t(2), uintptr_t(77), uintptr_t(0xFFFF)}) {
    SCOPED_TRACE(small);
    const char* name = reinterpret_cast<const char*>(small);
    EXPECT_EQ(dvkGetProcAddress(name), nullptr);
    EXPECT_EQ(dvkLoadProc(name), nullptr);
  }
  EXPECT_EQ(d.Count(), 0);
}

}  // namespace
