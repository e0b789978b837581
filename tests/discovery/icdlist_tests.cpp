// TGLICDList over real directories and real version resources. The fixture DLLs of
// tests/bin/discovery-fixtures (one version resource each, or none) are copied into directories
// that the tests make at run time; Wine's own system directory stands for an installed driver.
#include "Drevik.h"
#include "discovery/systemdirs.h"
#include "nested_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns the library's string into a std::string, so that comparisons work on the contents and a
// failed check prints them.
std::string Str(const AnsiString& s) { return s.StdString(); }

// Converts in place with Windows' own case rules. The call takes a length, so it needs no
// terminator, and an empty string is returned as it came.
std::string Upper(std::string s) {
  if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

std::string Lower(std::string s) {
  if (!s.empty()) CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}

// This program's directory, with its trailing backslash.
std::string ProgramDirectory() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  // Keeps everything up to and including the last backslash: "C:\t\x.exe" gives "C:\t\". With no
  // backslash at all, npos + 1 wraps to 0 and the result is empty.
  return s.substr(0, s.rfind('\\') + 1);
}

// No backslash is put in before the folder name because ProgramDirectory() already ends in one.
std::string FixtureFile(const std::string& name) {
  return ProgramDirectory() + "discovery-fixtures\\" + name;
}

// Unlike ProgramDirectory(), the answer has no trailing backslash unless it is the root of a
// drive, so callers add their own before a pattern.
std::string WindowsDirectory() {
  char path[MAX_PATH];
  GetWindowsDirectoryA(path, MAX_PATH);
  return path;
}

std::string SystemDirectory() {
  char path[MAX_PATH];
  GetSystemDirectoryA(path, MAX_PATH);
  return path;
}

// Copies a fixture DLL to a path of the test's choosing and removes it again.
class PlacedFile {
 public:
  PlacedFile(const std::string& fixture, const std::string& path) : FPath(path) {
    // FALSE lets the copy replace a file already at the target. The check is an EXPECT because an
    // ASSERT contains a return statement that a constructor cannot hold; the test goes on after a
    // failed copy.
    EXPECT_TRUE(CopyFileA(FixtureFile(fixture).c_str(), path.c_str(), FALSE))
        << fixture << " -> " << path;
  }
  ~PlacedFile() { DeleteFileA(FPath.c_str()); }
  // A copy would delete the same file a second time when it went out of scope, so each placed file
  // has exactly one owner.
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

// A directory of one test's own under the temporary directory, removed with its files.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The name tells the tests of one run apart and the process id tells runs at the same time
    // apart. GetTempPathA ends its answer with a backslash, so none is added before "drevik-".
    FPath = std::string(temp) + "drevik-" + name + "-" + std::to_string(GetCurrentProcessId());
    EXPECT_TRUE(CreateDirectoryA(FPath.c_str(), nullptr)) << FPath;
  }
  // RemoveDirectoryA takes only an empty directory, so the files go first. The walk is one level
  // deep: a test that made a subdirectory here would leave it and the directory behind.
  ~ScratchDirectory() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((FPath + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      // The first match comes with FindFirstFileA, hence the do loop. The search also reports "."
      // and "..", on which DeleteFileA simply fails; its result is ignored.
      do DeleteFileA((FPath + "\\" + found.cFileName).c_str());
      while (FindNextFileA(search, &found));
      // Closed before the directory is removed, since an open search handle can keep the directory
      // in use.
      FindClose(search);
    }
    RemoveDirectoryA(FPath.c_str());
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The directory, without a trailing backslash.
  const std::string& Path() const { return FPath; }
  // Copies a fixture DLL in under its own name or the given one; returns the copy's path.
  std::string Put(const std::string& fixture, const std::string& name = "") {
    // The optional second name lets one fixture pose as another DLL, such as nocut.dll placed as
    // opengl32.dll.
    const std::string target = FPath + "\\" + (name.empty() ? fixture : name);
    EXPECT_TRUE(CopyFileA(FixtureFile(fixture).c_str(), target.c_str(), FALSE))
        << fixture << " -> " << target;
    return target;
  }

 private:
  std::string FPath;
};

// Makes the given directory current for the life of the object.
class CurrentDirectory {
 public:
  // The old directory is saved before the change, as it cannot be asked for afterwards.
  explicit CurrentDirectory(const std::string& path) {
    GetCurrentDirectoryA(MAX_PATH, FSaved);
    EXPECT_TRUE(SetCurrentDirectoryA(path.c_str())) << path;
  }
  ~CurrentDirectory() { SetCurrentDirectoryA(FSaved); }

 private:
  char FSaved[MAX_PATH];
};

// Stands other directory queries in for the default search path, and puts the real ones back.
class DirectoryQueries {
 public:
  // The initializers read the two global queries before the body overwrites them, so the saved
  // values are those in force until now. The tests make this object before the list, so the list
  // sees the replacements and is destroyed before they are taken back.
  DirectoryQueries(TDirectoryQuery windows, TDirectoryQuery system)
      : FWindows(GLICDWindowsDirectoryQuery), FSystem(GLICDSystemDirectoryQuery) {
    GLICDWindowsDirectoryQuery = windows;
    GLICDSystemDirectoryQuery = system;
  }
  ~DirectoryQueries() {
    GLICDWindowsDirectoryQuery = FWindows;
    GLICDSystemDirectoryQuery = FSystem;
  }

 private:
  TDirectoryQuery FWindows;
  TDirectoryQuery FSystem;
};

// Zero is how the real directory queries report failure; the buffer is left unwritten, so nothing
// may be read from it.
UINT WINAPI FailingQuery(LPSTR, UINT) { return 0; }
// What the real queries answer when the buffer is too small: the size they would need.
UINT WINAPI OverlongQuery(LPSTR, UINT size) { return size + 40; }
// A Windows directory that is where the program lives.
UINT WINAPI ProgramDirectoryQuery(LPSTR buffer, UINT size) {
  // Cuts the trailing backslash off, because the real query answers without one.
  const std::string directory = ProgramDirectory().substr(0, ProgramDirectory().size() - 1);
  // Follows the real query's rule: a successful length leaves out the terminator, while the size
  // asked for includes it. A directory of 10 characters with a buffer of 10 does not fit and gives
  // 11; with a buffer of 11 it is copied and gives 10.
  if (directory.size() >= size) return static_cast<UINT>(directory.size() + 1);
  lstrcpyA(buffer, directory.c_str());
  return static_cast<UINT>(directory.size());
}

// The local list may go away on return because SetSearchPath takes a copy of it. No patterns at
// all means an empty search path, not a return to the default one.
void SetPath(TGLICDList& list, std::initializer_list<std::string> patterns) {
  TStringList path;
  for (const std::string& pattern : patterns) path.Add(pattern.c_str());
  list.SetSearchPath(&path);
}

// Takes a snapshot of the texts, so a later change to the path does not alter what a test has kept
// for comparison.
std::vector<std::string> Patterns(TStrings* path) {
  std::vector<std::string> patterns;
  for (int i = 0; i < path->Count(); ++i) patterns.push_back(Str(path->Strings(i)));
  return patterns;
}

// Keeps the order and the duplicates of the list. On a list not yet built, the GetCount call in
// the loop triggers the walk.
std::vector<std::string> FileNames(TGLICDList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetCount(); ++i) names.push_back(Str(list.GetDetail(i)->FileName));
  return names;
}

// The index of the entry of that path, case ignored; -1 when there is none.
int IndexOfFile(TGLICDList& list, const std::string& path) {
  // Compares whole paths and stops at the first match, so of two entries for one file the earlier
  // is returned. Unlike FilenameToIndex it never falls back to the bare file name or to entry 0,
  // which is why the tests use it to prove that an entry exists.
  for (int i = 0; i < list.GetCount(); ++i)
    if (Upper(Str(list.GetDetail(i)->FileName)) == Upper(path)) return i;
  return -1;
}

// ---- the default search path ----

TEST(GLICDListDefaultPath, HoldsProgramWindowsAndSystemPatternsInOrder) {
  TGLICDList list(nullptr);
  TStrings* path = list.GetSearchPath();
  // ProgramDirectory() already ends in a backslash and the pattern adds another, so the first
  // entry reads like "C:\t\\*.dll". It takes every DLL beside the program, while the other two
  // take only names starting with "open".
  EXPECT_EQ(Patterns(path), (std::vector<std::string>{ProgramDirectory() + "\\*.dll",
                                                      WindowsDirectory() + "\\open*.dll",
                                                      SystemDirectory() + "\\open*.dll"}));
  EXPECT_NE(Str(path->Strings(0)).find("\\\\*.dll"), std::string::npos)
      << "doubled backslash before the wildcard";
  EXPECT_EQ(list.GetSearchPath(), path) << "the same list on every call";
}

TEST(GLICDListDefaultPath, LeavesOutADirectoryThatCannotBeAskedFor) {
  struct Case {
    const char* name;
    TDirectoryQuery windows, system;
    std::vector<std::string> expected;
  };
  const std::string program = ProgramDirectory() + "\\*.dll";
  const std::string windows = WindowsDirectory() + "\\open*.dll";
  const std::string system = SystemDirectory() + "\\open*.dll";
  // A directory is left out both when its query returns 0 and when it returns more than the
  // buffer's size. In the second case the buffer holds no path, so a check for 0 alone would not
  // be enough. The program's own pattern remains in every case.
  const Case cases[] = {
      {"WindowsDirectoryFails", FailingQuery, GetSystemDirectoryA, {program, system}},
      {"SystemDirectoryFails", GetWindowsDirectoryA, FailingQuery, {program, windows}},
      {"BothFail", FailingQuery, FailingQuery, {program}},
      {"BothTooLongForTheBuffer", OverlongQuery, OverlongQuery, {program}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to stand before the list is made, since the default path is built from whatever queries
    // are in force at that time.
    DirectoryQueries queries(c.windows, c.system);
    TGLICDList list(nullptr);
    EXPECT_EQ(Patterns(list.GetSearchPath()), c.expected);
  }
}

TEST(GLICDListDefaultPath, FindsWineOpenGLDriverWithItsVersionTexts) {
  TGLICDList list(nullptr);
  const std::string driver = SystemDirectory() + "\\opengl32.dll";
  const int index = IndexOfFile(list, driver);
  // An ASSERT, because going on with -1 would make GetDetail raise an exception instead of naming
  // the missing driver.
  ASSERT_GE(index, 0) << driver;
  const TGLICDDetails* details = list.GetDetail(index);
  EXPECT_FALSE(details->Company.IsEmpty());
  EXPECT_NE(Str(details->Description).find("OpenGL"), std::string::npos) << details->Description;
  ASSERT_FALSE(details->Version.IsEmpty());
  // AnsiString counts from 1, so this is the first character; the check before it makes sure there
  // is one. The cast keeps a negative char away from isdigit, which is undefined for it.
  EXPECT_TRUE(isdigit(static_cast<unsigned char>(details->Version[1]))) << details->Version;
  EXPECT_FALSE(details->Is3dfx);
  // The display line is the file name without its directory, " - ", then company, description and
  // version with single spaces between them.
  EXPECT_EQ(Str(list.GetList()->Strings(index)),
            Str(ExtractFileName(details->FileName) + " - " + details->Company + " " +
                details->Description + " " + details->Version));

  EXPECT_EQ(list.FilenameToIndex(Upper(driver).c_str()), index);
  // Only the file name is compared, not the index, as another opengl32.dll may come earlier in the
  // list. Looking at the name also tells a real match from the 0 that FilenameToIndex returns when
  // nothing matches.
  EXPECT_TRUE(
      SameText(ExtractFileName(list.GetDetail(list.FilenameToIndex("OPENGL32.DLL"))->FileName),
               "opengl32.dll"));
}

TEST(GLICDListDefaultPath, NamesBesideTheProgramHaveOneBackslash) {
  TGLICDList list(nullptr);
  const std::string program = Upper(ProgramDirectory());
  int beside = 0;
  for (const std::string& name : FileNames(list)) {
    if (Upper(name).compare(0, program.size(), program) != 0) continue;
    ++beside;
    // The prefix ends in a backslash, so one found from here on would be the second of a doubled
    // pair left over from the default pattern, or a sign of a subdirectory.
    EXPECT_EQ(name.find('\\', program.size()), std::string::npos) << name;
    EXPECT_EQ(name.find("\\\\"), std::string::npos) << name;
  }
  // Without this the loop could pass by having checked no name at all.
  EXPECT_GE(beside, 1);
  EXPECT_GE(IndexOfFile(list, ProgramDirectory() + "Drevik.dll"), 0);
}

TEST(GLICDListDefaultPath, DriverOfAProgramInTheWindowsDirectoryIsListedTwice) {
  // The name begins with "open", so it matches both "*.dll" for the program's directory and
  // "open*.dll" for the Windows directory, which the replaced query makes the same place. The file
  // must be there before the list is built.
  PlacedFile driver("frontcut.dll", ProgramDirectory() + "opendiscovery.dll");
  DirectoryQueries queries(ProgramDirectoryQuery, GetSystemDirectoryA);
  TGLICDList list(nullptr);
  std::vector<const TGLICDDetails*> entries;
  for (int i = 0; i < list.GetCount(); ++i)
    if (Upper(Str(list.GetDetail(i)->FileName)) == Upper(driver.Path()))
      entries.push_back(list.GetDetail(i));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0], entries[1]) << "two separate records";
  for (const TGLICDDetails* details : entries) {
    // Both entries carry the identical path although one pattern has a doubled backslash and the
    // other a single one.
    EXPECT_EQ(Str(details->FileName), driver.Path());
    EXPECT_EQ(Str(details->Company), "Vendor Inc");
  }
  int drevik = 0;
  // SameText gives true or false, which adds 1 or 0. Drevik.dll lies in the same directory but
  // matches only the program's pattern, so the sum is 1.
  for (const std::string& name : FileNames(list))
    drevik += SameText(ExtractFileName(name.c_str()), "Drevik.dll");
  EXPECT_EQ(drevik, 1) << "a name without \"open\" only once";
}

// ---- version texts ----

TEST(GLICDListVersionTexts, EachFixtureGivesItsTextsAndDisplayLine) {
  struct Case {
    const char* file;
    const char* company;
    const char* description;
    const char* version;
    bool is3dfx;
    const char* display;
  };
  // One case per fixture DLL, each written by the build from its row of
  // fixtures/fixture_table.cmake, beside the version resource that the row puts into the DLL.
  const Case cases[] = {
#include "discovery_fixture_cases.inc"
  };
  ScratchDirectory directory("texts");
  for (const Case& c : cases) directory.Put(c.file);
  TGLICDList list(nullptr);
  SetPath(list, {directory.Path() + "\\*.dll"});
  // The exact count catches both a fixture that was not listed and an entry that no case
  // describes; the loop below alone would miss the latter.
  ASSERT_EQ(list.GetCount(), static_cast<int>(sizeof cases / sizeof cases[0]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const int index = IndexOfFile(list, directory.Path() + "\\" + c.file);
    ASSERT_GE(index, 0);
    const TGLICDDetails* details = list.GetDetail(index);
    EXPECT_EQ(Str(details->FileName), directory.Path() + "\\" + c.file);
    EXPECT_EQ(Str(details->Company), c.company);
    EXPECT_EQ(Str(details->Description), c.description);
    EXPECT_EQ(Str(details->Version), c.version);
    EXPECT_EQ(details->Is3dfx, c.is3dfx);
    EXPECT_EQ(Str(list.GetList()->Strings(index)), c.display);
    // The string list carries each record as the object beside its display line, so the same index
    // serves GetList and GetDetail.
    EXPECT_EQ(list.GetList()->Objects(index), details);
  }
}

// ---- patterns ----

TEST(GLICDListPatterns, PatternDirectoryPrefixesTheNamesFound) {
  ScratchDirectory directory("patterns");
  directory.Put("frontcut.dll");
  const std::string d = directory.Path();
  const std::string drive = d.substr(0, 2);  // "C:"
  const std::string rootName = "drevik-root-" + std::to_string(GetCurrentProcessId()) + ".dll";
  PlacedFile root("frontcut.dll", drive + "\\" + rootName);
  // The patterns without a drive or directory are resolved against this directory and its drive.
  // Being declared after the scratch directory, it is undone first; a directory that is still
  // current could not be removed.
  CurrentDirectory current(d);
  struct Case {
    const char* name;
    std::string pattern;
    std::string fileName;
  };
  // The name is the pattern's text before its last part, joined to the file found. Where that text
  // ends in two or more backslashes, exactly one is dropped: three become two, and the single one
  // of the root pattern stays. The lower-case drive shows that the prefix comes from the pattern
  // and not from the file system.
  const Case cases[] = {
      {"OneBackslash", d + "\\*.dll", d + "\\frontcut.dll"},
      {"TwoBackslashesLoseOne", d + "\\\\*.dll", d + "\\frontcut.dll"},
      {"ThreeBackslashesLoseOne", d + "\\\\\\*.dll", d + "\\\\frontcut.dll"},
      {"NoWildcard", d + "\\frontcut.dll", d + "\\frontcut.dll"},
      {"BareWildcard", "*.dll", "frontcut.dll"},
      {"DriveAndWildcard", Lower(drive) + "*.dll", Lower(drive) + "frontcut.dll"},
      {"RootOfTheDrive", "\\drevik-root-*.dll", "\\" + rootName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGLICDList list(nullptr);
    SetPath(list, {c.pattern});
    // Starts at -1, a count no list can have, so a call that throws also fails the comparison that
    // follows.
    int count = -1;
    EXPECT_NO_THROW(count = list.GetCount());
    ASSERT_EQ(count, 1);
    EXPECT_EQ(Str(list.GetDetail(0)->FileName), c.fileName);
    EXPECT_EQ(Str(list.GetDetail(0)->Company), "Vendor Inc")
        << "the version resource was read at that name";
  }
}

TEST(GLICDListPatterns, PatternsAreWalkedInOrderAndEveryMatchIsAnEntry) {
  ScratchDirectory a("order-a");
  ScratchDirectory b("order-b");
  a.Put("frontcut.dll");
  a.Put("endcut.dll");
  b.Put("nocut.dll");
  TGLICDList list(nullptr);
  // A missing directory, a pattern without matches and an empty pattern add nothing and do not
  // stop the walk. The six patterns give 1 + 0 + 0 + 0 + 2 + 1 = 4 entries.
  SetPath(list, {b.Path() + "\\*.dll", a.Path() + "\\missing\\*.dll", a.Path() + "\\none*.dll", "",
                 a.Path() + "\\*.dll", b.Path() + "\\*.dll"});
  const std::vector<std::string> names = FileNames(list);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], b.Path() + "\\nocut.dll");
  // Within one directory the file search decides the order.
  std::vector<std::string> middle = {names[1], names[2]};
  // Sorted so that the comparison does not depend on the order in which the file system reports
  // the two names.
  std::sort(middle.begin(), middle.end());
  EXPECT_EQ(middle,
            (std::vector<std::string>{a.Path() + "\\endcut.dll", a.Path() + "\\frontcut.dll"}));
  EXPECT_EQ(names[3], b.Path() + "\\nocut.dll") << "the same file found twice is listed twice";
  EXPECT_NE(list.GetDetail(0), list.GetDetail(3));
}

// ---- FilenameToIndex ----

TEST(GLICDListFilenameToIndex, FindsThePathFirstThenTheFileName) {
  ScratchDirectory a("names-a");
  ScratchDirectory b("names-b");
  a.Put("frontcut.dll");
  a.Put("nocut.dll", "opengl32.dll");
  b.Put("endcut.dll", "opengl32.dll");
  b.Put("company3dfx.dll");
  TGLICDList list(nullptr);
  SetPath(list, {a.Path() + "\\*.dll", b.Path() + "\\*.dll"});
  const int inA = IndexOfFile(list, a.Path() + "\\opengl32.dll");
  const int inB = IndexOfFile(list, b.Path() + "\\opengl32.dll");
  const int voodoo = IndexOfFile(list, b.Path() + "\\company3dfx.dll");
  // The pattern for the first directory comes first, so its opengl32.dll must have the lower
  // index. The cases need the two to differ to show which one was chosen.
  ASSERT_LT(inA, inB);
  struct Case {
    const char* name;
    std::string driver;
    int expected;
  };
  // A whole path wins over an earlier entry of the same file name, so the second directory's path
  // gives inB and not inA. A path that no entry has is reduced to its file name and gives the
  // first entry of that name. When that fails too the answer is 0, which looks the same as a match
  // on the first entry.
  const Case cases[] = {
      {"BareUpperCasedName", "OPENGL32.DLL", inA},
      {"FullPathInOtherCase", Upper(b.Path()) + "\\OpenGL32.DLL", inB},
      {"FullPathInLowerCase", Lower(b.Path()) + "\\opengl32.dll", inB},
      {"PathOfAnotherDirectory", "C:\\ELSEWHERE\\OPENGL32.DLL", inA},
      {"NameOfALaterDirectory", "COMPANY3DFX.DLL", voodoo},
      {"NameNoEntryHas", "nothing.dll", 0},
      {"EmptyName", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.FilenameToIndex(c.driver.c_str()), c.expected);
  }
}

TEST(GLICDListFilenameToIndex, EmptyListGivesZero) {
  TGLICDList list(nullptr);
  SetPath(list, {});
  // The 0 is no valid index here: GetDetail(0) on an empty list raises an exception, so a caller
  // has to look at the count first.
  EXPECT_EQ(list.FilenameToIndex("opengl32.dll"), 0);
  EXPECT_EQ(list.GetCount(), 0);
}

// ---- building, keeping and discarding ----

TEST(GLICDListLifecycle, QueriesAfterTheFirstWalkNoDirectory) {
  ScratchDirectory directory("once");
  directory.Put("frontcut.dll");
  TGLICDList list(nullptr);
  SetPath(list, {directory.Path() + "\\*.dll"});
  ASSERT_EQ(list.GetCount(), 1);
  TGLICDDetails* first = list.GetDetail(0);
  TStrings* built = list.GetList();
  directory.Put("endcut.dll");
  EXPECT_EQ(list.GetCount(), 1) << "a file added after the build is not seen";
  EXPECT_EQ(list.GetDetail(0), first);
  EXPECT_EQ(list.GetList(), built);
  // The new file is not in the kept list, so this is the "no match" 0 and not its position.
  EXPECT_EQ(list.FilenameToIndex("endcut.dll"), 0);
  // On a list that is already built this does nothing; only DeleteList or SetSearchPath brings on
  // a new walk.
  list.BuildList();
  EXPECT_EQ(list.GetCount(), 1);

  // The record and string list fetched above belong to the old build and are not used after this
  // call.
  list.DeleteList();
  EXPECT_EQ(list.GetCount(), 2) << "the next query after DeleteList walks again";
}

// A Windows directory that a test chose; the system directory stays out of the default path.
std::string ChosenWindowsDirectory;
// A directory query has no parameter for a test's own data, so the directory arrives through the
// global string, which must be set before a list asks for its default path. The lengths follow the
// same rule as in ProgramDirectoryQuery.
UINT WINAPI ChosenDirectoryQuery(LPSTR buffer, UINT size) {
  if (ChosenWindowsDirectory.size() >= size)
    return static_cast<UINT>(ChosenWindowsDirectory.size() + 1);
  lstrcpyA(buffer, ChosenWindowsDirectory.c_str());
  return static_cast<UINT>(ChosenWindowsDirectory.size());
}

TEST(GLICDListLifecycle, EveryQueryBuildsTheListAndKeepsIt) {
  struct Query {
    const char* name;
    void (*call)(TGLICDList&);
  };
  // GetDetail(0) needs at least one entry, which openfirst.dll provides in every round.
  const Query queries[] = {
      {"BuildList", [](TGLICDList& l) { l.BuildList(); }},
      {"GetCount", [](TGLICDList& l) { l.GetCount(); }},
      {"GetDetail", [](TGLICDList& l) { l.GetDetail(0); }},
      {"GetList", [](TGLICDList& l) { l.GetList(); }},
      {"FilenameToIndex", [](TGLICDList& l) { l.FilenameToIndex("opennone.dll"); }},
  };
  int n = 0;
  for (const Query& q : queries) {
    for (bool defaultPath : {true, false}) {
      SCOPED_TRACE(std::string(q.name) +
                   (defaultPath ? " on a new component" : " after SetSearchPath"));
      ScratchDirectory directory("first-query-" + std::to_string(n++));
      // Both names used here start with "open", so they match the default Windows pattern as well
      // as the one set explicitly.
      const std::string first = directory.Put("frontcut.dll", "openfirst.dll");
      ChosenWindowsDirectory = directory.Path();
      DirectoryQueries queries(ChosenDirectoryQuery, FailingQuery);
      TGLICDList list(nullptr);
      if (!defaultPath) SetPath(list, {directory.Path() + "\\open*.dll"});
      q.call(list);
      // Arrives between the query under test and the next one. Had that query not built the list,
      // or not kept it, the lookups below would walk the directory and find this file.
      directory.Put("endcut.dll", "openlater.dll");
      // Looked up by path and not by count, because the default path also lists the DLLs beside
      // the program.
      EXPECT_GE(IndexOfFile(list, first), 0);
      EXPECT_EQ(IndexOfFile(list, directory.Path() + "\\openlater.dll"), -1)
          << "walked again by a later query";
    }
  }
}

TEST(GLICDListLifecycle, SetSearchPathWalksTheNewPath) {
  ScratchDirectory a("path-a");
  ScratchDirectory b("path-b");
  a.Put("frontcut.dll");
  b.Put("endcut.dll");
  b.Put("nocut.dll");
  TGLICDList list(nullptr);
  SetPath(list, {a.Path() + "\\*.dll"});
  EXPECT_EQ(FileNames(list), std::vector<std::string>{a.Path() + "\\frontcut.dll"});
  // Replaces the path and drops the list built from the old one: the count is then 2, neither the
  // old 1 nor both paths' 3.
  SetPath(list, {b.Path() + "\\*.dll"});
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_GE(IndexOfFile(list, b.Path() + "\\endcut.dll"), 0);
  EXPECT_GE(IndexOfFile(list, b.Path() + "\\nocut.dll"), 0);
}

TEST(GLICDListLifecycle, EmptySearchPathGivesNoEntries) {
  TGLICDList list(nullptr);
  SetPath(list, {});
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetList()->Count(), 0);
  EXPECT_EQ(list.GetSearchPath()->Count(), 0) << "no default path stands in for an empty one";
}

TEST(GLICDListLifecycle, SetSearchPathCopiesTheCallersList) {
  ScratchDirectory a("copy-a");
  a.Put("frontcut.dll");
  TGLICDList list(nullptr);
  TStringList path;
  path.Add((a.Path() + "\\*.dll").c_str());
  list.SetSearchPath(&path);
  EXPECT_NE(list.GetSearchPath(), &path);
  path.Clear();
  path.Add("C:\\nowhere\\*.dll");
  EXPECT_EQ(Patterns(list.GetSearchPath()), std::vector<std::string>{a.Path() + "\\*.dll"});
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(Patterns(&path), std::vector<std::string>{"C:\\nowhere\\*.dll"})
      << "the caller's list is its own";
}

TEST(GLICDListLifecycle, SetSearchPathWithItsOwnListKeepsThePatternsAndRebuilds) {
  ScratchDirectory a("own");
  a.Put("frontcut.dll");
  TGLICDList list(nullptr);
  // Both patterns match frontcut.dll, which gives 2 entries. Once endcut.dll is added, "*.dll"
  // gives 2 and "front*.dll" gives 1, the 3 expected after the rebuild.
  SetPath(list, {a.Path() + "\\*.dll", a.Path() + "\\front*.dll"});
  TStrings* path = list.GetSearchPath();
  ASSERT_EQ(list.GetCount(), 2);
  a.Put("endcut.dll");
  // Source and target are the same object here, so clearing the target before copying would lose
  // every pattern.
  list.SetSearchPath(path);
  EXPECT_EQ(Patterns(list.GetSearchPath()),
            (std::vector<std::string>{a.Path() + "\\*.dll", a.Path() + "\\front*.dll"}));
  EXPECT_EQ(list.GetSearchPath(), path) << "the list handed out earlier stays valid";
  EXPECT_EQ(list.GetCount(), 3);

  TGLICDList fresh(nullptr);
  TStrings* defaults = fresh.GetSearchPath();
  const std::vector<std::string> before = Patterns(defaults);
  fresh.SetSearchPath(defaults);
  EXPECT_EQ(Patterns(fresh.GetSearchPath()), before);
}

TEST(GLICDListLifecycle, ChangesToTheReturnedPathApplyAtTheNextBuild) {
  ScratchDirectory a("edit-a");
  ScratchDirectory b("edit-b");
  a.Put("frontcut.dll");
  b.Put("endcut.dll");
  b.Put("nocut.dll");
  TGLICDList list(nullptr);
  TStrings* path = list.GetSearchPath();
  path->Clear();
  path->Add((a.Path() + "\\*.dll").c_str());
  EXPECT_EQ(list.GetCount(), 1) << "no list was built yet: the change applies at once";
  // Editing the returned list does not go through SetSearchPath, so the component keeps its built
  // entries. After DeleteList the walk uses both patterns and finds 1 + 2 = 3 files.
  path->Add((b.Path() + "\\*.dll").c_str());
  EXPECT_EQ(list.GetCount(), 1) << "the built list is kept";
  list.DeleteList();
  EXPECT_EQ(list.GetCount(), 3);
}

TEST(GLICDListLifecycle, GetDetailOutsideTheListRaisesListIndexError) {
  ScratchDirectory a("range");
  a.Put("frontcut.dll");
  TGLICDList list(nullptr);
  SetPath(list, {a.Path() + "\\*.dll"});
  // This first query also builds the list, with one entry. The indexes -1 and 1 lie just outside
  // its valid range on either side.
  EXPECT_THROW(list.GetDetail(-1), EStringListError);
  EXPECT_THROW(list.GetDetail(1), EStringListError);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(Str(list.GetDetail(0)->Company), "Vendor Inc");

  TGLICDList empty(nullptr);
  SetPath(empty, {});
  EXPECT_THROW(empty.GetDetail(0), EStringListError);
}

TEST(GLICDListLifecycle, SetSearchPathWithoutAListRaisesAndKeepsEverything) {
  ScratchDirectory a("nolist");
  a.Put("frontcut.dll");
  TGLICDList list(nullptr);
  SetPath(list, {a.Path() + "\\*.dll"});
  ASSERT_EQ(list.GetCount(), 1);
  TGLICDDetails* details = list.GetDetail(0);
  // The refusal has to come before the old path or list is touched, as the checks below expect the
  // same patterns and the very same record.
  EXPECT_THROW(list.SetSearchPath(nullptr), Exception);
  EXPECT_EQ(Patterns(list.GetSearchPath()), std::vector<std::string>{a.Path() + "\\*.dll"});
  EXPECT_EQ(list.GetDetail(0), details) << "the built list is kept";
}

// ---- the component ----

TEST(GLICDListComponent, FrameworkBuildsItFromItsClassWithNothingBuilt) {
  TComponent owner(nullptr);
  TComponent* made = CreateComponent(TGLICDList::StaticClass(), &owner);
  TGLICDList* list = dynamic_cast<TGLICDList*>(made);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Str(list->ClassName()), "TGLICDList");
  EXPECT_TRUE(list->InheritsFrom(TComponent::StaticClass()));
  EXPECT_EQ(list->Owner(), &owner);
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(TGLICDList::StaticClass()->PropCount, 0) << "no published properties of its own";
  EXPECT_EQ(list->GetSearchPath()->Count(), 3);
  EXPECT_GT(list->GetCount(), 0);
  // The owner frees the component, its lists and every record.
}

TEST(GLICDListComponent, FormFileHoldsItWithoutPropertiesAndReadsItBack) {
  // The reader finds classes by the names in the text, so both the root's class and the nested one
  // must be registered before TextToComponent runs.
  RegisterClasses({TComponent::StaticClass(), TGLICDList::StaticClass()});
  TComponent holder(nullptr);
  holder.SetName("Holder");
  TGLICDList* list = new TGLICDList(&holder);
  list->SetName("GLICDList1");
  ASSERT_GT(list->GetCount(), 0) << "a built list is not part of the form file";
  const AnsiString text = ComponentToText(&holder);
  EXPECT_EQ(Str(text),
            "object Holder: TComponent\r\n"
            "  object GLICDList1: TGLICDList\r\n"
            "  end\r\n"
            "end\r\n");

  // The root owns what was read, so the list found in it below lives only as long as this pointer
  // holds the root.
  std::unique_ptr<TComponent> back(TextToComponent(text));
  TGLICDList* read = dynamic_cast<TGLICDList*>(back->FindComponent("GLICDList1"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(Patterns(read->GetSearchPath()), Patterns(list->GetSearchPath())) << "the default path";
  EXPECT_EQ(read->GetCount(), list->GetCount());
  // Registration is global to the process, so it is taken back to keep it from reaching other
  // tests.
  UnRegisterClass(TGLICDList::StaticClass());
  UnRegisterClass(TComponent::StaticClass());
}

// TGLICDList nested in TGLICDList: a component that holds no controls may still enclose blocks
// in a file; each is read as a component of the root, so the text written back holds them side
// by side at the root. Reaching the nesting limit names the line and creates no list.
TEST(GLICDListComponent, NestedInItselfReadsBelowTheLimitAndAtTheLimitNamesTheLine) {
  RegisterClasses({TGLICDList::StaticClass()});
  for (const nested::Depth& d : nested::Depths) {
    SCOPED_TRACE(d.What);
    TComponent holder(nullptr);
    const std::string text = nested::Text("TGLICDList", "TGLICDList", d);
    if (d.Reads) {
      std::unique_ptr<TComponent> root(TextToComponent(text, &holder));
      ASSERT_NE(dynamic_cast<TGLICDList*>(root.get()), nullptr);
      // One of the blocks is the root itself and all others are its direct components, however
      // deep they stood in the text: 3 nested blocks would give a count of 2.
      EXPECT_EQ(root->ComponentCount(), d.Blocks - 1);
      TComponent* innermost = root->FindComponent(nested::Innermost(d));
      ASSERT_NE(dynamic_cast<TGLICDList*>(innermost), nullptr);
      EXPECT_EQ(innermost->Owner(), root.get());
      const AnsiString written = ComponentToText(root.get());
      // Pos counts from 1 and returns 0 when the text is absent, so it can serve as a condition.
      // The two-space indent directly after the line break is what shows the block one level below
      // the root.
      EXPECT_TRUE(written.Pos("\r\n  object " + nested::Innermost(d) + ": TGLICDList\r\n  end\r\n"))
          << "at the root";
      continue;
    }
    nested::ExpectRefusedAtTheLimit(text, holder, "TGLICDList");
  }
  UnRegisterClass(TGLICDList::StaticClass());
}

TEST(GLICDListComponent, NewRecordIsEmpty) {
  // Made without any list, so the values checked are those the record's own construction gives.
  TGLICDDetails details;
  EXPECT_TRUE(details.FileName.IsEmpty());
  EXPECT_TRUE(details.Company.IsEmpty());
  EXPECT_TRUE(details.Description.IsEmpty());
  EXPECT_TRUE(details.Version.IsEmpty());
  EXPECT_FALSE(details.Is3dfx);
  EXPECT_EQ(Str(details.ClassName()), "TGLICDDetails");
}

}  // namespace
