// The object model of VCL35: TObject's metaclass and the value names of enumerations.
#include "vcl.h"

#include <cstring>

namespace {
// The guards that exist, innermost first; they are automatic objects, so they go in the reverse
// order of their making.
TLivenessGuard* InnermostGuard = nullptr;
}  // namespace

TLivenessGuard::TLivenessGuard(const TObject* Object) : FObject(Object), FOuter(InnermostGuard) {
  InnermostGuard = this;
}

TLivenessGuard::~TLivenessGuard() { InnermostGuard = FOuter; }

TObject::~TObject() {
  for (TLivenessGuard* g = InnermostGuard; g; g = g->FOuter)
    if (g->FObject == this) g->FObject = nullptr;
}

TClass TObject::StaticClass() {
  static const TMetaClass meta = {"TObject", nullptr, nullptr, nullptr, 0};
  return &meta;
}

TClass TObject::ClassType() const { return StaticClass(); }

AnsiString TObject::ClassName() const { return ClassType()->Name; }

// Splits "a, b,c" (the stringized list of a VCL_ENUM) into its names.
TEnumInfo::TEnumInfo(const char* TypeName, const char* CommaSeparatedNames)
    : FTypeName(TypeName), FNames(nullptr), FTable(nullptr), FCount(0) {
  size_t len = std::strlen(CommaSeparatedNames);
  FNames = new char[len + 1];
  int commas = 0;
  for (size_t i = 0; i < len; ++i) commas += CommaSeparatedNames[i] == ',';
  FTable = new const char*[commas + 1];
  char* out = FNames;
  const char* p = CommaSeparatedNames;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    if (!*p) break;
    const char* start = out;
    while (*p && *p != ',' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') *out++ = *p++;
    *out++ = '\0';
    FTable[FCount++] = start;
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
}

TEnumInfo::~TEnumInfo() {
  delete[] FTable;
  delete[] FNames;
}

AnsiString TEnumInfo::Name(int Value) const {
  return Value >= 0 && Value < FCount ? AnsiString(FTable[Value]) : AnsiString();
}

int TEnumInfo::ValueOf(const AnsiString& Name) const {
  for (int i = 0; i < FCount; ++i)
    if (SameText(Name, FTable[i])) return i;
  return -1;
}
