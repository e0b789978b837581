// Form files of VCL35 (being written).
#include "vcl.h"
AnsiString ComponentToText(TComponent*) { throw EFilerError("not yet"); }
void WriteComponentFile(const AnsiString&, TComponent*) { throw EFilerError("not yet"); }
TComponent* TextToComponent(const AnsiString&, TComponent*) { throw EFilerError("not yet"); }
TComponent* ReadComponentFile(const AnsiString&, TComponent*) { throw EFilerError("not yet"); }
void TextIntoComponent(const AnsiString&, TComponent*) { throw EFilerError("not yet"); }
void ReadComponentFileInto(const AnsiString&, TComponent*) { throw EFilerError("not yet"); }
