// Loading of the optional external conversion library. Until it is part of the build there is
// nothing to load.
#include "pdfconv.h"

extern "C" {

int PdfConv_LoadExternalEngine(void) { return 0; }

void PdfConv_FreeExternalEngine(void) {}

}  // extern "C"
