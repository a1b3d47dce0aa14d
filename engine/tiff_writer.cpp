// Placeholder until the TIFF page writer lands.
#include "image_writer.h"

bool CImageWriter::WriteTiff(const char*) { return false; }
bool CImageWriter::WriteTiffPlate(const char*) { return false; }
