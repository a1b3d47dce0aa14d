/* Tessaline conversion engine: the flat C interface and its code sets.
 * Every call but PdfConv_FreeExternalEngine returns an int; no exception
 * crosses this interface. Different handles may be used on different threads at
 * once; calls on one handle wait for each other. */
#ifndef TESSALINE_PDFCONV_H
#define TESSALINE_PDFCONV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    PC_OK = 1,
    PCERR_FILE_NOT_FOUND = -2,
    PCERR_OPEN_FAILED = -3,
    PCERR_PASSWORD = -4,
    PCERR_BAD_PAGE = -5,
    PCERR_CANCELLED = -6,
    /* The page's output file could not be created or written. */
    PCERR_WRITE_FAILED = -7,
    PCERR_BAD_HANDLE = -10,
    PCERR_BAD_OPTION = -11
};

/* Option codes of PdfConv_SetOption. */
enum {
    PCOPT_OUTPUT_FOLDER = 1,
    PCOPT_BASE_NAME = 2,
    PCOPT_ZOOM = 3,
    PCOPT_BACKGROUND_COLOUR = 4,
    PCOPT_FORMAT = 5,
    PCOPT_BIT_DEPTH = 6,
    PCOPT_DPI_X = 7,
    PCOPT_DPI_Y = 8,
    PCOPT_QUALITY = 9,
    PCOPT_COMPRESSION = 10,
    PCOPT_MULTIPAGE = 11,
    PCOPT_GRAYSCALE = 12,
    PCOPT_WIDTH = 13,
    PCOPT_HEIGHT = 14,
    PCOPT_ROTATION = 15,
    PCOPT_DRAW_TEXT = 16,
    PCOPT_SEPARATION_PLATE = 20,
    PCOPT_RESERVED_40 = 40,
    PCOPT_CANCEL_NOTIFY = 91,
    PCOPT_CANCEL_QUERY = 92,
    PCOPT_RESERVED_93 = 93
};

/* Compression codes (option 10). */
enum {
    PCCOMP_NONE = 0,
    PCCOMP_LZW = 1,
    PCCOMP_JPEG = 2,
    PCCOMP_PACKBITS = 3,
    PCCOMP_CCITT_G4 = 4,
    PCCOMP_CCITT_G3 = 5,
    PCCOMP_RLE = 6,
    PCCOMP_ZIP = 7,
    PCCOMP_AUTO = 19999
};

/* Output format codes (option 5); the order of the settings dialog's type list. */
enum {
    PCFMT_BMP = 1, PCFMT_GIF = 2, PCFMT_JPG = 3, PCFMT_PNG = 4, PCFMT_ICO = 5,
    PCFMT_TIF = 6, PCFMT_TGA = 7, PCFMT_PCX = 8, PCFMT_WBMP = 9, PCFMT_WMF = 10,
    PCFMT_JP2 = 11, PCFMT_JPC = 12, PCFMT_PGX = 13, PCFMT_PNM = 14, PCFMT_RAS = 15,
    PCFMT_JBG = 16, PCFMT_MNG = 17, PCFMT_SKA = 18, PCFMT_DCX = 19, PCFMT_EMF = 20,
    PCFMT_PSD = 21, PCFMT_FITS = 22, PCFMT_XPM = 23, PCFMT_XBM = 24, PCFMT_VIFF = 25,
    PCFMT_PCL = 26, PCFMT_PS = 27, PCFMT_EPS = 28, PCFMT_PS2 = 29, PCFMT_EPS2 = 30,
    PCFMT_PS3 = 31, PCFMT_EPS3 = 32, PCFMT_PDB = 33, PCFMT_ART = 34, PCFMT_JNG = 35,
    PCFMT_PALM = 36, PCFMT_SGI = 37, PCFMT_VICAR = 38, PCFMT_SUN = 39, PCFMT_PTIF = 40,
    PCFMT_PPM = 41, PCFMT_PGM = 42, PCFMT_PBM = 43, PCFMT_PAM = 44, PCFMT_PICT = 45,
    PCFMT_PCD = 46, PCFMT_EPSF = 47, PCFMT_MAT = 48, PCFMT_FAX = 49, PCFMT_DPX = 50,
    PCFMT_DIB = 51, PCFMT_AVS = 52
};

#define PCFMT_FIRST 1
#define PCFMT_LAST 52

/* Option 92: returning 2 asks the engine to stop after the page just written. */
typedef int (*CancelQueryCallback)(void);
/* Option 91: called with 0 when the engine stops on the query's request. */
typedef void (*CancelNotifyCallback)(int);

/* 53 entries indexed by format code; entry 0 is three blanks and never used. */
extern const char* const FormatExtensionTable[53];

/* Writes the extension (no dot) of a format code into destination, which must
 * hold at least 6 bytes; codes outside 1..52 give "bmp". A null destination is
 * left alone. */
void GetFormatExtension(int code, char* destination);

int PdfConv_Open(const char* pdfPath, const char* ownerPassword, const char* userPassword);
int PdfConv_SetOption(int handle, int option, const char* text, intptr_t value, void* extra);
int PdfConv_SetColourShift(int handle, int red, int green, int blue);
int PdfConv_PageCount(int handle);
int PdfConv_ConvertPage(int handle, int page);
int PdfConv_ConvertPageTo(int handle, int page, const char* fileName);
// PCERR_WRITE_FAILED when the multi-page file could not be completed.
int PdfConv_Close(int handle);
int PdfConv_LoadExternalEngine(void);
void PdfConv_FreeExternalEngine(void);

#ifdef __cplusplus
}

#include <atomic>

/* While *flag is set, the page being converted on handle is abandoned, not
 * written, and the call answers PCERR_ABANDONED; another thread or a signal
 * handler sets it. Null removes it. PC_OK or PCERR_BAD_HANDLE. */
inline constexpr int PCERR_ABANDONED = -8;
int PdfConv_SetAbortFlag(int handle, const std::atomic<bool>* flag);
#endif

#endif
