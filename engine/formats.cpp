#include "engine/pdfconv.h"

#include <cstdio>

extern "C" {

const char* const FormatExtensionTable[53] = {
    "   ",  "bmp",  "gif",  "jpg",  "png",  "ico",   "tif",  "tga",  "pcx",  "wbmp", "wmf",
    "jp2",  "jpc",  "pgx",  "pnm",  "ras",  "jbg",   "mng",  "ska",  "dcx",  "emf",  "psd",
    "fits", "xpm",  "xbm",  "viff", "pcl",  "ps",    "eps",  "ps2",  "eps2", "ps3",  "eps3",
    "pdb",  "art",  "jng",  "palm", "sgi",  "VICAR", "sun",  "ptif", "ppm",  "pgm",  "pbm",
    "pam",  "pict", "pcd",  "epsf", "mat",  "fax",   "dpx",  "dib",  "avs",
};

void GetFormatExtension(int code, char* destination)
{
    if (!destination)
        return;
    if (code < PCFMT_FIRST || code > PCFMT_LAST)
        code = PCFMT_BMP;
    // The destination holds at least 6 bytes: the longest extension and its NUL.
    std::snprintf(destination, 6, "%s", FormatExtensionTable[code]);
}

}  // extern "C"
