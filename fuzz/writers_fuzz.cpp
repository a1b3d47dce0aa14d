// Every writer in the engine (the kit's codecs, TIFF with its compressions,
// plates and multi-page files, the metafiles) on small random pictures, with
// random depth, grey, rotation and output size.
#include "engine/image_writer.h"
#include "engine/pdfconv.h"
#include "fuzz/fuzz_input.h"
#include "imaging/dib.h"
#include "tests/imaging/page_image_builder.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> PageImage(int width, int height, fuzz::Input& in)
{
    const int64_t stride = imaging::DibStride(width, 24);
    std::vector<uint8_t> block(static_cast<size_t>(54 + stride * height), 0);
    testkit::WritePageHeader(block.data(), width, height);
    // Few colours or many, as the input gives them.
    for (size_t i = 54; i < block.size(); ++i)
        block[i] = in.RestSize() ? in.Byte() : static_cast<uint8_t>(i * 37);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // The writers of our own: formats 1..20 (the rest go to the external library).
    const int format = in.Pick(PCFMT_FIRST, PCFMT_EMF);
    const int depths[] = {1, 4, 8, 24, 32};
    const int depth = depths[in.Pick(0, 4)];
    const int grey = in.Byte() & 1;
    const int compressions[] = {0, 1, 2, 3, 4, 5, 6, 7, 19999};
    const int compression = compressions[in.Pick(0, 8)];
    const int rotations[] = {0, 90, 180, 270, 45, -30};
    const int rotation = rotations[in.Pick(0, 5)];
    const int flags = in.Byte();
    const int width = in.Pick(1, 48);
    const int height = in.Pick(1, 48);
    const int outWidth = flags & 4 ? in.Pick(1, 40) : 0;
    const int outHeight = flags & 4 ? in.Pick(1, 40) : 0;
    const int multipage = format == PCFMT_TIF && (flags & 1);
    const int plate = format == PCFMT_TIF && (flags & 2);
    const int pages = multipage ? in.Pick(1, 3) : 1;

    const std::string path = fuzz::ScratchFolder() + "page";
    {
        CImageWriter writer;
        for (int page = 0; page < pages; ++page) {
            std::vector<uint8_t> image = PageImage(width, height, in);
            writer.Configure(width, height, depth, grey, format, image.data(),
                             static_cast<int64_t>(image.size()), multipage, plate);
            writer.SetCompression(compression);
            writer.SetQuality(in.Pick(1, 100));
            writer.SetColourShift(in.Pick(-1, 255), in.Pick(-1, 255), in.Pick(-1, 255));
            writer.SetRotation(rotation);
            if (outWidth > 0)
                writer.SetOutputSize(outWidth, outHeight);
            writer.Write(path.c_str());
        }
    }
    std::remove(path.c_str());
    return 0;
}
