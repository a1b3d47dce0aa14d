// JPEG strips of a TIFF page made by the kit itself: planes of Y, Cb and Cr samples, one of each
// a pixel, are transformed and quantised by the kit (blank paper takes no transform), libjpeg
// codes the coefficients, and the finished streams go to the file as raw strips. libtiff's own
// codec would take interleaved samples and have libjpeg split and transform them; the streams,
// the JPEGTables and the directory come out the same byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

typedef struct tiff TIFF;

namespace imaging {

class TiffJpegStrips {
public:
    TiffJpegStrips();
    ~TiffJpegStrips();
    TiffJpegStrips(const TiffJpegStrips&) = delete;
    TiffJpegStrips& operator=(const TiffJpegStrips&) = delete;

    // Sets libjpeg up for a page width pixels wide, in strips of at most stripRows rows, and
    // gives the page its JPEGTables. False when libjpeg or libtiff refused; libtiff's error
    // handler has heard why.
    bool Begin(TIFF* tif, uint32_t width, uint32_t stripRows, int quality);
    // Where a strip's samples go: component 0 is Y, 1 Cb, 2 Cr. A row every Stride() bytes, of
    // which the first width samples are the strip's; the rest belongs to WriteStrip.
    uint8_t* Plane(int component) const;
    size_t Stride() const;
    // Compresses the planes' first rows rows and writes them as strip number strip. A strip of
    // one colour throughout like the last such strip of the page is written as its stream was.
    bool WriteStrip(TIFF* tif, uint32_t strip, uint32_t rows);

private:
    // libjpeg's part of WriteStrip: the stream of the planes' first rows rows.
    bool Compress(uint32_t rows);

    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace imaging
