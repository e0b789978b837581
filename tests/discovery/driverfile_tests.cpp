// IsOpenGLDriver over real DLLs and damaged files: the recording driver and its variants, the
// packages, Wine's opengl32.dll, the recording driver of the other architecture, and copies of the recording driver cut short or
// with headers pointing outside the file. Every answer comes without loading the file.
#include "Drevik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string ProgramDirectory() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.rfind('\\') + 1);
}

bool InProcess(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    unsigned char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
  }
  return bytes;
}

// A file of the given bytes in the temporary directory, removed again at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::vector<unsigned char>& bytes) {
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "dvk", 0, name);
    FPath = name;
    FILE* f = std::fopen(name, "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { DeleteFileA(FPath.c_str()); }
  const char* Path() const { return FPath.c_str(); }

 private:
  std::string FPath;
};

// Little-endian 32-bit values of a file's bytes; an offset outside the file throws, so a wrong
// one fails the test instead of writing past the bytes.
void Put32(std::vector<unsigned char>& b, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
DWORD Get32(const std::vector<unsigned char>& b, size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 | DWORD(b.at(at + 3)) << 24;
}

// Where the raw data of the file's last section ends (the symbols after it are not mapped).
size_t SectionsEnd(const std::vector<unsigned char>& b) {
  const size_t nt = Get32(b, 0x3C);
  const size_t sections = nt + 4 + sizeof(IMAGE_FILE_HEADER) + (Get32(b, nt + 4 + 16) & 0xFFFF);
  size_t end = 0;
  for (int i = 0; i < int(Get32(b, nt + 4 + 2) & 0xFFFF); ++i) {
    size_t s = sections + i * sizeof(IMAGE_SECTION_HEADER);
    end = std::max<size_t>(end, Get32(b, s + 20) + Get32(b, s + 16));
  }
  return end;
}

// The file offset of a relative address, through the section table (0 when no section holds it).
size_t FileOffset(const std::vector<unsigned char>& b, DWORD Rva) {
  const size_t nt = Get32(b, 0x3C);
  const size_t sections = nt + 4 + sizeof(IMAGE_FILE_HEADER) + (Get32(b, nt + 4 + 16) & 0xFFFF);
  for (int i = 0; i < int(Get32(b, nt + 4 + 2) & 0xFFFF); ++i) {
    size_t s = sections + i * sizeof(IMAGE_SECTION_HEADER);
    DWORD va = Get32(b, s + 12), raw = Get32(b, s + 16), ptr = Get32(b, s + 20);
    if (Rva >= va && Rva < va + raw) return ptr + (Rva - va);
  }
  return 0;
}

size_t ExportDirectoryAt(const std::vector<unsigned char>& b) {
  const size_t nt = Get32(b, 0x3C);
  // The optional header of the process's own kind, as recgl.dll is built for it.
  return FileOffset(b, Get32(b, nt + 4 + sizeof(IMAGE_FILE_HEADER) +
                                    offsetof(IMAGE_OPTIONAL_HEADER, DataDirectory)));
}

TEST(DriverFile, TellsDriversFromOtherDllsByTheirExports) {
  struct Case {
    const char* File;
    bool Driver;
  };
  const Case cases[] = {
      {"recgl.dll", true},
      {"3Dfxvgl.dll", true},
      {"recgl_nooptional.dll", true},    // the optional wgl entries may be missing
      {"recgl_refuses.dll", true},       // a complete export table: loading is not tried
      {"recgl_novertex2i.dll", false},   // a required gl entry missing
      {"recgl_noalphafunc.dll", false},  // the first required entry missing
      {"recgl_noswaplayer.dll", false},  // a required wgl entry missing
      {"Drevik.dll", false},
      {"vcl35.dll", false},
      {"libstdc++-6.dll", false},
      {"recgl_foreign.dll", false},  // every entry, but the other architecture's machine
      {"discovery-fixtures\\noversion.dll", false},
      {"control_tests.exe", false},
  };
  for (const Case& c : cases) {
    std::string path = ProgramDirectory() + c.File;
    EXPECT_EQ(IsOpenGLDriver(path.c_str()), c.Driver ? TRUE : FALSE) << c.File;
    if (std::string(c.File).find("recgl") == 0) {
      EXPECT_FALSE(InProcess(path)) << c.File << " was loaded";
    }
  }
}

TEST(DriverFile, TheSystemOpenGLLibraryIsADriver) {
  char dir[MAX_PATH];
  GetSystemDirectoryA(dir, MAX_PATH);
  EXPECT_TRUE(IsOpenGLDriver((std::string(dir) + "\\opengl32.dll").c_str()));
  EXPECT_FALSE(IsOpenGLDriver((std::string(dir) + "\\kernel32.dll").c_str()));
}

TEST(DriverFile, NoFileOrNoNameIsNoDriver) {
  for (const char* name : {"", "no-such-driver.dll", "C:\\no\\such\\dir\\opengl32.dll"})
    EXPECT_FALSE(IsOpenGLDriver(name)) << name;
  EXPECT_FALSE(IsOpenGLDriver(nullptr));
  EXPECT_FALSE(IsOpenGLDriver(ProgramDirectory().c_str()));  // a directory
}

TEST(DriverFile, CutShortDriversAreNoDrivers) {
  std::vector<unsigned char> whole = ReadAll(ProgramDirectory() + "recgl.dll");
  ASSERT_GT(whole.size(), 4096u);
  for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(63), size_t(64), size_t(0x80),
                      size_t(0x100), size_t(0x200), whole.size() / 2, SectionsEnd(whole) - 1}) {
    TempFile cut(std::vector<unsigned char>(whole.begin(), whole.begin() + size));
    EXPECT_FALSE(IsOpenGLDriver(cut.Path())) << size << " of " << whole.size() << " bytes";
  }
  TempFile copy(whole);
  EXPECT_TRUE(IsOpenGLDriver(copy.Path()));
}

TEST(DriverFile, HeadersPointingOutsideTheFileAreNoDrivers) {
  const std::vector<unsigned char> whole = ReadAll(ProgramDirectory() + "recgl.dll");
  ASSERT_GT(whole.size(), 4096u);
  const size_t nt = Get32(whole, 0x3C);
  const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
  const size_t exportDir = optional + offsetof(IMAGE_OPTIONAL_HEADER, DataDirectory);
  // The machine and the optional header's kind of the architecture this process is not.
#if defined(_WIN64)
  const DWORD OtherMachine = IMAGE_FILE_MACHINE_I386, OtherMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#else
  const DWORD OtherMachine = IMAGE_FILE_MACHINE_AMD64, OtherMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#endif
  struct Damage {
    const char* What;
    size_t At;
    DWORD Value;
  };
  const Damage damages[] = {
      {"e_lfanew past the end", 0x3C, 0x7FFFFFF0},
      {"e_lfanew negative", 0x3C, 0x80000000},
      {"e_lfanew at the last bytes", 0x3C, DWORD(whole.size() - 8)},
      {"no PE signature", nt, 0x00004550 ^ 0x01},
      {"the other architecture's machine", nt + 4,
       (Get32(whole, nt + 4) & 0xFFFF0000) | OtherMachine},
      {"the other architecture's optional header", optional,
       (Get32(whole, optional) & 0xFFFF0000) | OtherMagic},
      {"export directory far away", exportDir, 0xFFFFFFF0},
      {"export directory between sections", exportDir, 0x7FFF0000},
      {"no export directory", exportDir, 0},
      {"no sections", nt + 4 + 2, Get32(whole, nt + 4 + 2) & 0xFFFF0000},
      {"sections past the end", nt + 4 + 16, (Get32(whole, nt + 4 + 16) & 0xFFFF0000) | 0xFFF0},
  };
  for (const Damage& d : damages) {
    std::vector<unsigned char> bytes = whole;
    Put32(bytes, d.At, d.Value);
    TempFile file(bytes);
    EXPECT_FALSE(IsOpenGLDriver(file.Path())) << d.What;
  }
  // The export table's own arrays pointing away: name table and one name.
  const size_t at = ExportDirectoryAt(whole);
  ASSERT_NE(at, 0u);
  const size_t names = at + offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNames);
  const size_t count_of_names = at + offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames);
  const size_t lastName =
      FileOffset(whole, Get32(whole, names)) + 4 * (Get32(whole, count_of_names) - 1);
  const Damage tables[] = {
      {"name table far away", names, 0xFFFFFF00},
      {"a billion names", count_of_names, 1000000000},
      {"the last name far away", lastName, 0xFFFFFF00},
  };
  for (const Damage& d : tables) {
    std::vector<unsigned char> bytes = whole;
    Put32(bytes, d.At, d.Value);
    TempFile file(bytes);
    EXPECT_FALSE(IsOpenGLDriver(file.Path())) << d.What;
  }
}

// A name table out of byte order, which no linker writes, is still searched for every name: the
// first and last names swapped, and the table reversed.
TEST(DriverFile, NameTablesOutOfOrderAreSearchedWhole) {
  struct Case {
    const char* File;
    bool Driver;
  };
  const Case cases[] = {{"recgl.dll", true}, {"recgl_novertex2i.dll", false}};
  for (const Case& c : cases) {
    const std::vector<unsigned char> whole = ReadAll(ProgramDirectory() + c.File);
    const size_t at = ExportDirectoryAt(whole);
    ASSERT_NE(at, 0u) << c.File;
    const size_t names =
        FileOffset(whole, Get32(whole, at + offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNames)));
    const DWORD count = Get32(whole, at + offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames));
    ASSERT_GT(count, 2u) << c.File;
    for (bool reversed : {false, true}) {
      std::vector<unsigned char> bytes = whole;
      for (DWORD i = 0; i < (reversed ? count / 2 : 1); ++i) {
        const size_t low = names + 4 * i, high = names + 4 * (count - 1 - i);
        const DWORD first = Get32(bytes, low);
        Put32(bytes, low, Get32(bytes, high));
        Put32(bytes, high, first);
      }
      TempFile file(bytes);
      EXPECT_EQ(IsOpenGLDriver(file.Path()), c.Driver ? TRUE : FALSE)
          << c.File << (reversed ? " reversed" : " with its ends swapped");
    }
  }
}

TEST(DriverFile, GarbageIsNoDriver) {
  std::vector<unsigned char> noise(8192);
  std::mt19937 random(7);  // the same bytes on every run
  for (unsigned char& b : noise) b = static_cast<unsigned char>(random() >> 24);
  std::vector<unsigned char> mz = noise;
  mz[0] = 'M';
  mz[1] = 'Z';
  const std::string text = "glBegin glEnd wglCreateContext\r\n";
  for (const std::vector<unsigned char>& bytes :
       {noise, mz, std::vector<unsigned char>(text.begin(), text.end()),
        std::vector<unsigned char>(4096, 0)}) {
    TempFile file(bytes);
    EXPECT_FALSE(IsOpenGLDriver(file.Path()));
  }
}

}  // namespace
