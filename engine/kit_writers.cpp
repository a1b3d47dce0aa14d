// Placeholder until the kit format writers land.
#include "image_writer.h"

bool CImageWriter::WriteBmp(const char*) { return false; }
bool CImageWriter::WriteGif(const char*) { return false; }
bool CImageWriter::WriteJpeg(const char*) { return false; }
bool CImageWriter::WritePng(const char*) { return false; }
bool CImageWriter::WriteIco(const char*) { return false; }
bool CImageWriter::WriteTga(const char*) { return false; }
bool CImageWriter::WritePcx(const char*) { return false; }
bool CImageWriter::WriteWbmp(const char*) { return false; }
bool CImageWriter::WriteJp2(const char*) { return false; }
bool CImageWriter::WriteJpc(const char*) { return false; }
bool CImageWriter::WritePgx(const char*) { return false; }
bool CImageWriter::WritePnm(const char*) { return false; }
bool CImageWriter::WriteRas(const char*) { return false; }
bool CImageWriter::WriteJbg(const char*) { return false; }
bool CImageWriter::WriteSka(const char*) { return false; }
