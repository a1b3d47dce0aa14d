// Placeholder until the TIFF encoder lands.
#include "ximatif.h"

CxImageTIF::CxImageTIF() : CxImage(FORMAT_TIF) {}
CxImageTIF::~CxImageTIF() { CloseStream(); }
bool CxImageTIF::Encode(FILE*, bool) { SetLastError("not available"); return false; }
bool CxImageTIF::EncodeBody(TIFF*, bool, int, int) { return false; }
void CxImageTIF::CloseStream() {}
void CxImageTIF::InitYCbCr() {}
bool CxImageTIF::WriteYCbCrStrips(TIFF*, uint32_t, uint32_t, uint32_t) { return false; }
void CxImageTIF::ConvertStrip(uint8_t*, const uint8_t*, uint32_t, uint32_t) {}
void CxImageTIF::ConvertClump(uint8_t*&, const uint8_t*, uint32_t, uint32_t) {}
int CxImageTIF::QuantizeCode(float, float, float, int) { return 0; }
bool SaveTiffFile(CxImage&, const char*) { return false; }
