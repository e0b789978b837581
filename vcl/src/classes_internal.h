// Inside VCL35: what the classes unit's two files share. The form file reader's part in a
// component's destruction: the reader registers its handler as the DLL starts; ~TComponent calls
// it, so that a component being destroyed takes its references still waiting for a form with it.
// And how a reference in a form file is split.
#ifndef VCL35_CLASSES_INTERNAL_H
#define VCL35_CLASSES_INTERNAL_H

class AnsiString;
class TComponent;

void SetComponentDestroyedHandler(void (*Handler)(TComponent* Component));

// A reference in a form file, "Button1" or "Form2.Button1": false for a plain name, else true
// with the two names.
bool SplitQualified(const AnsiString& Text, AnsiString& Form, AnsiString& Name);

#endif  // VCL35_CLASSES_INTERNAL_H
