// A PDF from any bytes through the flat functions: open, count, render the
// first pages small and write them. Seeded with the test fixtures and, when
// present, the corpus of real PDFs.
#include "engine/pdfconv.h"
#include "fuzz/fuzz_input.h"

#include <cstdio>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = fuzz::ScratchFolder();
    const std::string source = folder + "input.pdf";
    std::ofstream(source, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                    static_cast<std::streamsize>(size));
    const int handle = PdfConv_Open(source.c_str(), "owner", "user");
    if (handle < 1)
        return 0;
    const int pages = PdfConv_PageCount(handle);
    PdfConv_SetOption(handle, PCOPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
    PdfConv_SetOption(handle, PCOPT_BASE_NAME, "out", 0, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_X, nullptr, 72, nullptr);
    PdfConv_SetOption(handle, PCOPT_DPI_Y, nullptr, 72, nullptr);
    PdfConv_SetOption(handle, PCOPT_ZOOM, nullptr, 10, nullptr);
    // The format follows the input, so each kind of writer sees rendered pages.
    const int formats[] = {PCFMT_TIF, PCFMT_PNG, PCFMT_GIF, PCFMT_JPG};
    PdfConv_SetOption(handle, PCOPT_FORMAT, nullptr, formats[size % 4], nullptr);
    for (int page = 1; page <= pages && page <= 2; ++page) {
        PdfConv_ConvertPage(handle, page);
        char name[64];
        std::snprintf(name, sizeof name, "%sout%05d.%s", folder.c_str(), page,
                      FormatExtensionTable[formats[size % 4]]);
        std::remove(name);
    }
    PdfConv_Close(handle);
    return 0;
}
