// Inside VCL35: the form file reader's part in a component's destruction. The reader registers
// its handler as the DLL starts; ~TComponent calls it, so that a component being destroyed takes
// its references still waiting for a form with it.
#ifndef VCL35_CLASSES_INTERNAL_H
#define VCL35_CLASSES_INTERNAL_H

class TComponent;

void SetComponentDestroyedHandler(void (*Handler)(TComponent* Component));

#endif  // VCL35_CLASSES_INTERNAL_H
