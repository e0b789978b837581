// dvkGetProcAddress against the recording driver: the driver's own exports first, then its
// wglGetProcAddress; null without a driver, for a null name, or when neither knows the name.
#include <gtest/gtest.h>

#include <string>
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

TEST_F(ProcAddress, ANullNameOrADriverWithoutWglGetProcAddressGivesNull) {
  ASSERT_NE(LoadDriver(rec::kFull), nullptr);
  EXPECT_EQ(dvkGetProcAddress(nullptr), nullptr);
  EXPECT_EQ(d.Count(), 0);
  UnloadDriver();
  ASSERT_NE(LoadDriver(rec::kNoOptional), nullptr);  // has no wglGetProcAddress
  EXPECT_EQ(dvkGetProcAddress("glFancyEXT"), nullptr);
  EXPECT_NE(dvkGetProcAddress("glVertex2i"), nullptr);
}

}  // namespace
