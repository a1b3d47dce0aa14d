// Placeholder until the external conversion library adapter lands.
#include "image_writer.h"

bool CImageWriter::WriteViaExternalEngine(const char*) { return false; }
