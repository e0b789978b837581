// The object model of VCL35: TObject, its metaclass, and the guards that tell whether an object
// still exists.
#include "vcl/system.h"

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
