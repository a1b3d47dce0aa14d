// A small recorder of Enhanced Metafiles (EMF) and Windows Metafiles (WMF):
// just the records a page needs (pens, brushes, a rectangle, a stretched
// 24-bit DIB), written field by field in little-endian order. Linux has no
// graphics interface that records metafiles, so we write the bytes ourselves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace metafile {

// 0x00BBGGRR, as the formats store colours.
using Colour = uint32_t;
constexpr Colour Rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
}

constexpr uint32_t kColorOnColor = 3;        // stretch mode: drop removed rows and columns
constexpr uint32_t kSrcCopy = 0x00CC0020;    // raster operation: copy the source

// Object handles as the recorders hand them out. The stock objects stand for
// what a fresh device context has selected.
using Handle = uint32_t;
constexpr Handle kStockWhiteBrush = 0x80000000;
constexpr Handle kStockBlackPen = 0x80000007;

struct Rect {
    int32_t left, top, right, bottom;  // right and bottom exclusive, as GDI draws
};

// The device a recording is made for: its size in pixels and millimetres.
struct ReferenceDevice {
    int32_t widthPx, heightPx, widthMm, heightMm;
};

// The frame of an EMF in 0.01 mm for a picture of width x height device pixels.
Rect EmfFrame(int width, int height, const ReferenceDevice& device);

// A 24-bit picture in DIB layout: height rows, bottom row first, each padded
// to a multiple of 4 bytes. The rows are referenced, never copied.
struct DibPicture {
    int width = 0;
    int height = 0;
    int dpiX = 72;
    int dpiY = 72;
    const uint8_t* bits = nullptr;
};

// Bytes of a metafile being recorded. Fields are appended little-endian;
// large blocks are referenced so a page is never held twice in memory.
class RecordBuffer {
public:
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Zeros(uint64_t count);
    // The block must outlive WriteFile.
    void Reference(const uint8_t* data, uint64_t size);
    uint64_t Size() const { return m_size; }
    // Overwrites a field already appended (not inside a referenced block).
    void PatchU16(uint64_t offset, uint16_t value);
    void PatchU32(uint64_t offset, uint32_t value);
    // Creates the file and writes everything; on failure no partial file stays.
    bool WriteFile(const char* path) const;

private:
    struct Piece {
        std::vector<uint8_t> bytes;
        const uint8_t* block = nullptr;
        uint64_t blockSize = 0;
    };
    std::vector<uint8_t>& Tail();
    uint8_t* At(uint64_t offset, uint64_t width);

    std::vector<Piece> m_pieces;
    uint64_t m_size = 0;
};

// Object slots: a new object takes the lowest free slot.
class ObjectTable {
public:
    enum class Kind { Pen, Brush };
    explicit ObjectTable(uint32_t firstSlot) : m_first(firstSlot) {}
    uint32_t Add(Kind kind);
    bool Remove(uint32_t slot);
    bool Holds(uint32_t slot) const;
    Kind KindOf(uint32_t slot) const;
    // One past the highest slot ever used.
    uint32_t HighWater() const { return m_first + static_cast<uint32_t>(m_slots.size()); }

private:
    struct Slot { bool used; Kind kind; };
    uint32_t m_first;
    std::vector<Slot> m_slots;
};

// Records an Enhanced Metafile. SelectObject returns the object it replaces,
// as GDI does; a fresh recording has the black pen and the white brush.
class EmfRecorder {
public:
    // description: application name, NUL, picture name, NUL (ASCII).
    EmfRecorder(const Rect& frame, const ReferenceDevice& device, std::string_view description);

    Handle CreatePen(Colour colour, int width);
    Handle CreateBrush(Colour colour);
    Handle SelectObject(Handle object);
    void DeleteObject(Handle object);
    void Rectangle(const Rect& box);
    void SetStretchBltMode(uint32_t mode);
    // Draws the whole picture into dest; false when the record cannot hold it.
    bool StretchDIBits(const Rect& dest, const DibPicture& picture, uint32_t rop);
    // Ends the recording and writes the file.
    bool Save(const char* path);

private:
    void Begin(uint32_t type, uint32_t size);
    void AddBounds(const Rect& box);
    bool IsPen(Handle object) const;

    RecordBuffer m_out;
    ObjectTable m_objects{1};  // slot 0 is the metafile itself
    Handle m_pen = kStockBlackPen;
    Handle m_brush = kStockWhiteBrush;
    uint32_t m_records = 0;
    bool m_tooLarge = false;
    bool m_hasBounds = false;
    Rect m_bounds{0, 0, -1, -1};
};

// Records a Windows Metafile without a placeable header: its coordinates
// are the page's pixels. A WMF has no stock objects, so selecting the stock
// pen or brush records a new one of the same kind.
class WmfRecorder {
public:
    WmfRecorder();

    Handle CreatePen(Colour colour, int width);
    Handle CreateBrush(Colour colour);
    Handle SelectObject(Handle object);
    void DeleteObject(Handle object);
    void Rectangle(const Rect& box);
    void SetStretchBltMode(uint32_t mode);
    // False when the picture or the rectangle does not fit the format's 16-bit fields.
    bool StretchDIBits(const Rect& dest, const DibPicture& picture, uint32_t rop);
    bool Save(const char* path);

    static constexpr int kMaxCoordinate = 32767;

private:
    void Begin(uint32_t words, uint16_t function);

    RecordBuffer m_out;
    ObjectTable m_objects{0};
    Handle m_pen = kStockBlackPen;
    Handle m_brush = kStockWhiteBrush;
    uint64_t m_maxRecordWords = 0;
    bool m_tooLarge = false;
};

}  // namespace metafile
