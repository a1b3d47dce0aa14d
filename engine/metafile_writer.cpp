// Placeholder until the metafile writers land.
#include "image_writer.h"

bool CImageWriter::WriteWmf(const char*) { return false; }
bool CImageWriter::WriteEmf(const char*) { return false; }
