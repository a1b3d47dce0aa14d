// poppler's Splash raster device with the engine's page rules: pages in blue-green-red 8-bit,
// a switch that leaves text glyphs out, and a clamp that keeps the page bitmap within
// 14400 points a side, leaving out huge images on pages that were clamped.
#ifndef TESSALINE_SPLASH_PAGE_DEVICE_H
#define TESSALINE_SPLASH_PAGE_DEVICE_H

#include <SplashOutputDev.h>

#include <atomic>

class Page;
class PDFDoc;

// Largest page side in points, and largest image side in samples drawn on a clamped page.
inline constexpr double kMaxPagePoints = 14400.0;
inline constexpr int kMaxClampedImageSamples = 14400;

// The bitmap size the rasteriser makes for the page at these resolutions: the crop box turned
// by the page's own rotation, rounded to whole pixels, at least 1 each way.
void PagePixelSize(const Page* page, double hDpi, double vDpi, int& width, int& height);

class CSplashPageDevice : public SplashOutputDev {
public:
    CSplashPageDevice();

    // Hides the base's: the device needs the document to size clamped pages.
    void startDoc(PDFDoc* doc);

    // Cuts a page larger than 14400 points a side down to that size (in pixels at the
    // resolution); sets pageClamped.
    void clampPageSize(GfxState* state, int& width, int& height);
    void clampPageSize(double hDpi, double vDpi, int& width, int& height);

    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                  double originY, CharCode code, int nBytes, const Unicode* u, int uLen) override;
    bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                        const Unicode* u, int uLen) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                   GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                   bool inlineImg) override;

    // A shading or tiling pattern is one operation of the content, and the renderer checks for
    // a stop only every few operations of one content stream: a page of many small forms, each
    // filling one large shading, would run on for long after a stop. Once the stop is set these
    // draw nothing; the page is thrown away then.
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* pattern,
                           const double* matrix, int x0, int y0, int x1, int y1, double xStep,
                           double yStep) override;

    // Lays the finished page on its paper and its rows bottom-up in one pass (the rasteriser's
    // own composite, then a turn, each went over the whole page).
    void endPage() override;
    // Whether the last page's rows were laid bottom-up by endPage.
    bool RowsBottomUp() const { return m_rowsBottomUp; }
    // Whether endPage left the last page unlaid, top-down with its coverage plane, for
    // CPageImage::BuildGrey (greyPage set).
    bool LeftForGrey() const { return m_leftForGrey; }
    // The paper pages are laid on.
    static const unsigned char* Paper();

    // The stop of the page being rendered, or null.
    const std::atomic<bool>* stop = nullptr;

    // 0: no text glyphs are drawn; text used as a clip still clips.
    int renderText = 1;
    // 1 when the current page was clamped.
    int pageClamped = 0;
    // The page is wanted grey: endPage leaves laying it to the grey page build, which lays and
    // greys it in one pass.
    bool greyPage = false;

private:
    bool Stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    PDFDoc* m_doc = nullptr;
    bool m_rowsBottomUp = false;
    bool m_leftForGrey = false;
};

#endif
