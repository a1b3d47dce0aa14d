#include "engine/pdf/splash_page_device.h"

#include "engine/pdf/page_image.h"

#include <GfxState.h>
#include <PDFDoc.h>
#include <Page.h>

#include <algorithm>
#include <climits>

namespace {

// Rounded to whole pixels, at least 1; a size beyond int (a page billions of points wide) is
// held at INT_MAX, which the clamp then brings down to the page limit.
int PixelsOf(double size)
{
    if (!(size < INT_MAX))
        return INT_MAX;
    if (size < 1)
        return 1;
    return static_cast<int>(size + 0.5);
}

}  // namespace

void PagePixelSize(const Page* page, double hDpi, double vDpi, int& width, int& height)
{
    // A state built as the renderer builds it gives the page size with the renderer's own
    // rotation and rounding, so a clamp decided here matches the bitmap it makes.
    GfxState state(hDpi, vDpi, page->getCropBox(), page->getRotate(), true);
    width = PixelsOf(state.getPageWidth());
    height = PixelsOf(state.getPageHeight());
}

static SplashColorPtr WhitePaper()
{
    static SplashColor white = {255, 255, 255, 0};
    return white;
}

CSplashPageDevice::CSplashPageDevice()
    : SplashOutputDev(splashModeBGR8, 4, false, WhitePaper(), true)
{
}

void CSplashPageDevice::startDoc(PDFDoc* doc)
{
    m_doc = doc;
    SplashOutputDev::startDoc(doc);
}

void CSplashPageDevice::clampPageSize(GfxState* state, int& width, int& height)
{
    clampPageSize(state->getHDPI(), state->getVDPI(), width, height);
}

void CSplashPageDevice::clampPageSize(double hDpi, double vDpi, int& width, int& height)
{
    pageClamped = 0;
    const double sx = hDpi * (1.0 / 72);
    const double sy = vDpi * (1.0 / 72);
    if (width / sx > kMaxPagePoints) {
        width = static_cast<int>(sx * kMaxPagePoints);
        pageClamped = 1;
    }
    if (height / sy > kMaxPagePoints) {
        height = static_cast<int>(sy * kMaxPagePoints);
        pageClamped = 1;
    }
}

void CSplashPageDevice::startPage(int pageNum, GfxState* state, XRef* xref)
{
    // A clamped page arrives as a slice of its top-left corner, so the clamp is judged on the
    // whole page, not on the state's box.
    int width = 1;
    int height = 1;
    if (state) {
        const Page* page = m_doc ? m_doc->getPage(pageNum) : nullptr;
        if (page) {
            PagePixelSize(page, state->getHDPI(), state->getVDPI(), width, height);
        } else {
            width = PixelsOf(state->getPageWidth());
            height = PixelsOf(state->getPageHeight());
        }
        clampPageSize(state, width, height);
    } else {
        pageClamped = 0;
    }
    m_rowsBottomUp = false;
    m_leftForGrey = false;
    SplashOutputDev::startPage(pageNum, state, xref);
}

const unsigned char* CSplashPageDevice::Paper()
{
    return WhitePaper();
}

void CSplashPageDevice::endPage()
{
    m_rowsBottomUp = false;
    m_leftForGrey = false;
    // A stopped page is thrown away.
    if (Stopped())
        return;
    SplashBitmap* bitmap = getBitmap();
    if (bitmap && greyPage && CPageImage::Layable(*bitmap)) {
        m_leftForGrey = true;
        return;
    }
    if (bitmap && CPageImage::LayOnPaperBottomUp(*bitmap, WhitePaper())) {
        m_rowsBottomUp = true;
        return;
    }
    SplashOutputDev::endPage();
}

void CSplashPageDevice::drawChar(GfxState* state, double x, double y, double dx, double dy,
                                 double originX, double originY, CharCode code, int nBytes,
                                 const Unicode* u, int uLen)
{
    if (renderText) {
        SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
        return;
    }
    const int render = state->getRender();
    if (!(render & 4))
        return;
    // Text that clips keeps its clip; as mode 7 the glyph only joins the clip path.
    state->setRender(7);
    SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    state->setRender(render);
}

bool CSplashPageDevice::beginType3Char(GfxState* state, double x, double y, double dx, double dy,
                                       CharCode code, const Unicode* u, int uLen)
{
    // true tells the interpreter the glyph is done, so its procedure is not run.
    if (!renderText)
        return true;
    return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
}

void CSplashPageDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                  GfxImageColorMap* colorMap, bool interpolate,
                                  const int* maskColors, bool inlineImg)
{
    if (pageClamped && (width > kMaxClampedImageSamples || height > kMaxClampedImageSamples)) {
        // The base device reads an inline image's data, keeping the content stream in step.
        OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                             inlineImg);
        return;
    }
    SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                               inlineImg);
}

bool CSplashPageDevice::functionShadedFill(GfxState* state, GfxFunctionShading* shading)
{
    return Stopped() || SplashOutputDev::functionShadedFill(state, shading);
}

bool CSplashPageDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax)
{
    return Stopped() || SplashOutputDev::axialShadedFill(state, shading, tMin, tMax);
}

bool CSplashPageDevice::radialShadedFill(GfxState* state, GfxRadialShading* shading, double tMin, double tMax)
{
    return Stopped() || SplashOutputDev::radialShadedFill(state, shading, tMin, tMax);
}

bool CSplashPageDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading)
{
    return Stopped() || SplashOutputDev::gouraudTriangleShadedFill(state, shading);
}

bool CSplashPageDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog,
                                          GfxTilingPattern* pattern, const double* matrix, int x0,
                                          int y0, int x1, int y1, double xStep, double yStep)
{
    return Stopped() ||
           SplashOutputDev::tilingPatternFill(state, gfx, catalog, pattern, matrix, x0, y0, x1, y1, xStep, yStep);
}
