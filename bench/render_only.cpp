// The lower bound of the benchmark: poppler renders each page into its BGR 8-bit bitmap at the
// given resolution and nothing is written.
//   bench_render_only FILE.pdf [DPI] [FIRST LAST]
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_render_only FILE.pdf [DPI] [FIRST LAST]\n");
        return 64;
    }
    const double dpi = argc > 2 ? std::atof(argv[2]) : 300.0;
    globalParams = std::make_unique<GlobalParams>();
    globalParams->setErrQuiet(true);
    PDFDoc doc(std::make_unique<GooString>(argv[1]));
    if (!doc.isOk()) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 2;
    }
    const int first = argc > 4 ? std::atoi(argv[3]) : 1;
    const int last = argc > 4 ? std::atoi(argv[4]) : doc.getNumPages();
    SplashColor white = {255, 255, 255};
    SplashOutputDev device(splashModeBGR8, 1, false, white);
    device.startDoc(&doc);
    long long pixels = 0;
    int rendered = 0;
    for (int page = first; page <= last && page <= doc.getNumPages(); ++page) {
        doc.displayPage(&device, page, dpi, dpi, 0, false, true, true);
        SplashBitmap* bitmap = device.getBitmap();
        pixels += static_cast<long long>(bitmap->getWidth()) * bitmap->getHeight();
        ++rendered;
    }
    std::printf("%d pages, %lld pixels\n", rendered, pixels);
    return 0;
}
