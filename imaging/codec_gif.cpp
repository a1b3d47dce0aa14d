// GIF89a with our own LZW coder. The codec option picks how the LZW stream is built:
//   0 (LZW)           the usual greedy dictionary coder;
//   1 (uncompressed)  literal codes only, with a clear code before the code
//                     width would grow, so every pixel costs one code of the
//                     starting width;
//   2 (RLE)           the dictionary is only extended along runs of one colour,
//                     so runs are coded compactly and other strings never are.
// All three are ordinary LZW streams that any decoder reads.
#include "imaging/codecs.h"

#include "imaging/codec_support.h"

#include <vector>

namespace imaging {
namespace {

constexpr int kMaxCodes = 4096;

// Packs codes LSB first into 255-byte data sub-blocks.
class CodeWriter {
public:
    explicit CodeWriter(FileSink& out) : m_out(out) {}
    void Put(unsigned code, int width)
    {
        m_bits |= static_cast<uint32_t>(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            Byte(static_cast<uint8_t>(m_bits));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void Finish()
    {
        if (m_count > 0)
            Byte(static_cast<uint8_t>(m_bits));
        m_bits = 0;
        m_count = 0;
        Flush();
        m_out.U8(0);  // block terminator
    }

private:
    void Byte(uint8_t b)
    {
        m_block[m_used++] = b;
        if (m_used == 255)
            Flush();
    }
    void Flush()
    {
        if (m_used == 0)
            return;
        m_out.U8(static_cast<unsigned>(m_used));
        m_out.Bytes(m_block, static_cast<size_t>(m_used));
        m_used = 0;
    }

    FileSink& m_out;
    uint32_t m_bits = 0;
    int m_count = 0;
    uint8_t m_block[255] = {};
    int m_used = 0;
};

class LzwCoder {
public:
    LzwCoder(CodeWriter& writer, int minCodeSize, unsigned mode)
        : m_writer(writer), m_minCodeSize(minCodeSize), m_mode(mode), m_clear(1u << minCodeSize)
    {
        if (m_mode != GIF_UNCOMPRESSED)
            m_table.assign(static_cast<size_t>(kMaxCodes) << 8, 0);
        for (unsigned c = 0; c < m_clear; ++c)
            m_runColour[c] = static_cast<uint16_t>(c);
        Reset();
        m_writer.Put(m_clear, m_width);
    }

    void Pixel(uint8_t p)
    {
        if (!m_haveCurrent) {
            m_current = p;
            m_haveCurrent = true;
            return;
        }
        if (m_mode == GIF_LZW || (m_mode == GIF_RLE && m_runColour[m_current] == p)) {
            const uint16_t next = m_table[Key(m_current, p)];
            if (next != 0) {
                m_current = next;
                return;
            }
        }
        m_writer.Put(m_current, m_width);
        AddEntry(p);
        m_current = p;
    }

    void Finish()
    {
        if (m_haveCurrent)
            m_writer.Put(m_current, m_width);
        m_writer.Put(m_clear + 1, m_width);
    }

private:
    static size_t Key(unsigned code, uint8_t p) { return (static_cast<size_t>(code) << 8) | p; }

    void Reset()
    {
        if (!m_table.empty())
            for (unsigned code = m_clear + 2; code < m_next; ++code)
                m_table[m_keyOf[code]] = 0;
        m_next = m_clear + 2;
        m_width = m_minCodeSize + 1;
    }

    // Adds current + p the way the decoder will, one code behind us; clears
    // when the table is full, or in the uncompressed mode before the width grows.
    void AddEntry(uint8_t p)
    {
        if (m_next >= kMaxCodes - 1) {
            m_writer.Put(m_clear, m_width);
            Reset();
            return;
        }
        const unsigned code = m_next++;
        if (!m_table.empty()) {
            m_keyOf[code] = static_cast<uint32_t>(Key(m_current, p));
            m_table[m_keyOf[code]] = static_cast<uint16_t>(code);
        }
        // A run of p grows into a longer run of p; anything else is no run (256).
        m_runColour[code] = m_runColour[m_current] == p ? p : 256;
        if (m_mode == GIF_UNCOMPRESSED && m_next == (1u << (m_minCodeSize + 1))) {
            m_writer.Put(m_clear, m_width);
            Reset();
            return;
        }
        if (m_next > (1u << m_width) && m_width < 12)
            ++m_width;
    }

    CodeWriter& m_writer;
    const int m_minCodeSize;
    const unsigned m_mode;
    const unsigned m_clear;
    // (code << 8 | pixel) -> code of the extended string, 0 when absent.
    std::vector<uint16_t> m_table;
    uint32_t m_keyOf[kMaxCodes] = {};
    uint16_t m_runColour[kMaxCodes] = {};
    unsigned m_next = 0;
    int m_width = 0;
    unsigned m_current = 0;
    bool m_haveCurrent = false;
};

}  // namespace

bool EncodeGif(const CxImage& picture, FILE* file, std::string& error)
{
    if (!CheckPicture(picture, error))
        return false;
    const int bpp = picture.GetBpp();
    if (bpp > 8) {
        error = "GIF holds palette pictures only (1, 4 or 8 bits)";
        return false;
    }
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    unsigned mode = picture.GetCodecOption(CxImage::FORMAT_GIF);
    if (mode > GIF_RLE)
        mode = GIF_LZW;

    FileSink out(file);
    out.Text("GIF89a");
    out.Le16(static_cast<unsigned>(width));
    out.Le16(static_cast<unsigned>(height));
    // Global colour table of 2^bpp entries; colour resolution as the depth.
    out.U8(0x80u | (static_cast<unsigned>(bpp - 1) << 4) | static_cast<unsigned>(bpp - 1));
    out.U8(0);  // background colour
    out.U8(0);  // no aspect ratio
    for (int i = 0; i < (1 << bpp); ++i) {
        const RGBQuad q = PaletteColour(picture, static_cast<unsigned>(i));
        const uint8_t rgb[3] = {q.rgbRed, q.rgbGreen, q.rgbBlue};
        out.Bytes(rgb, 3);
    }
    out.U8(0x2C);  // image descriptor
    out.Le16(0);
    out.Le16(0);
    out.Le16(static_cast<unsigned>(width));
    out.Le16(static_cast<unsigned>(height));
    out.U8(0);  // no local table, not interlaced

    const int minCodeSize = bpp < 2 ? 2 : bpp;
    out.U8(static_cast<unsigned>(minCodeSize));
    CodeWriter writer(out);
    LzwCoder coder(writer, minCodeSize, mode);
    std::vector<uint8_t> indices(static_cast<size_t>(width));
    for (int y = 0; y < height && out.Ok(); ++y) {
        UnpackIndices(TopRow(picture, y), bpp, width, indices.data());
        for (int x = 0; x < width; ++x)
            coder.Pixel(indices[x]);
    }
    coder.Finish();
    writer.Finish();
    out.U8(0x3B);  // trailer
    return out.Finish(error);
}

}  // namespace imaging
