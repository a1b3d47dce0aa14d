/*
 * Builds EMF and WMF metafiles as a run of little-endian records in memory, then writes them out
 * in one go. Each recorder starts with a header whose totals are placeholders, appends a record
 * per drawing call, and lets Save add the end record, patch the totals and write the file. The
 * record buffer mixes bytes it owns with borrowed blocks, so a picture's pixels are not copied and
 * must stay alive until Save returns. The object table hands out handle numbers. A call that does
 * not fit the format raises a flag that makes Save refuse the whole file.
 */
#include "engine/metafile_records.h"

#include "imaging/dib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace metafile {

namespace {

// Both formats keep their sizes in 32-bit fields, but EMF counts bytes and WMF counts 16-bit
// words, so the same limit allows a WMF about twice the length.
constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// EMF record types.
constexpr uint32_t EMR_HEADER = 1;
constexpr uint32_t EMR_EOF = 14;
constexpr uint32_t EMR_SETSTRETCHBLTMODE = 21;
constexpr uint32_t EMR_SELECTOBJECT = 37;
constexpr uint32_t EMR_CREATEPEN = 38;
constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
constexpr uint32_t EMR_DELETEOBJECT = 40;
constexpr uint32_t EMR_RECTANGLE = 43;
constexpr uint32_t EMR_STRETCHDIBITS = 81;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kEmfHeaderFixedSize = 108;   // with both header extensions
// Type and size 8, bounds 16, destination corner 8, source corner and extent 16, four offsets and
// sizes 16, colour usage and raster operation 8, destination extent 8: 80 bytes before the bitmap
// header.
constexpr uint32_t kEmfStretchDibitsFixedSize = 80;

// WMF record functions.
constexpr uint16_t META_EOF = 0x0000;
constexpr uint16_t META_SETSTRETCHBLTMODE = 0x0107;
constexpr uint16_t META_SELECTOBJECT = 0x012D;
constexpr uint16_t META_DELETEOBJECT = 0x01F0;
constexpr uint16_t META_CREATEPENINDIRECT = 0x02FA;
constexpr uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr uint16_t META_RECTANGLE = 0x041B;
constexpr uint16_t META_STRETCHDIB = 0x0F43;
constexpr uint32_t kWmfHeaderWords = 9;
// Size and function 6, raster operation 4, colour usage 2, eight 16-bit coordinates 16: 28 bytes,
// an even number, so the record length in words is exact.
constexpr uint32_t kWmfStretchDibFixedBytes = 28;

constexpr uint32_t PS_SOLID = 0;
constexpr uint32_t BS_SOLID = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t kInfoHeaderSize = 40;

// The unsigned result means nothing for a negative width or height, so callers must also pass
// PictureIsUsable before they use it.
uint64_t DibBitsSize(const DibPicture& picture)
{
    return static_cast<uint64_t>(imaging::DibStride(picture.width, 24)) *
           static_cast<uint64_t>(picture.height);
}

// Rounds to the nearest whole number: 96 dpi gives 3779.53, stored as 3780.
int32_t PelsPerMetre(int dpi)
{
    return static_cast<int32_t>(std::floor(dpi * 39.37007874015748 + 0.5));
}

// The BITMAPINFOHEADER of a 24-bit bottom-up picture without a colour table.
void AppendInfoHeader(RecordBuffer& out, const DibPicture& picture, uint64_t bitsSize)
{
    out.U32(kInfoHeaderSize);
    out.I32(picture.width);
    out.I32(picture.height);
    out.U16(1);   // planes
    out.U16(24);  // bits per pixel
    out.U32(0);   // BI_RGB
    out.U32(static_cast<uint32_t>(bitsSize));
    out.I32(PelsPerMetre(picture.dpiX));
    out.I32(PelsPerMetre(picture.dpiY));
    out.U32(0);  // colours used
    out.U32(0);  // important colours
}

// Stock handles carry the kStockWhiteBrush bit over a stock index, so the bit is masked off before
// the index is compared. Handles from the object table lack the bit and give false.
bool IsStockPen(Handle object)
{
    const uint32_t stock = object & ~kStockWhiteBrush;
    return (object & kStockWhiteBrush) != 0 && stock >= 6 && stock <= 8;  // white, black, null pen
}

// Takes 64 bits so that a coordinate, or a difference of two, is tested before it is narrowed.
bool FitsI16(int64_t value)
{
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

bool PictureIsUsable(const DibPicture& picture)
{
    return picture.width > 0 && picture.height > 0 && picture.bits != nullptr;
}

}  // namespace

// The frame is in hundredths of a millimetre. On a device of 320 mm and 1024 pixels, a width of
// 512 gives 320 * 512 * 100 / 1024 = 16000, that is 160 mm. Fractions are cut off, and the
// device's pixel sizes must not be zero.
Rect EmfFrame(int width, int height, const ReferenceDevice& device)
{
    // Widened before multiplying, as the product could overflow 32 bits.
    const int64_t horizontal = static_cast<int64_t>(device.widthMm) * width;
    const int64_t vertical = static_cast<int64_t>(device.heightMm) * height;
    return Rect{0, 0, static_cast<int32_t>(horizontal * 100.0 / device.widthPx),
                static_cast<int32_t>(vertical * 100.0 / device.heightPx)};
}

// --- RecordBuffer ------------------------------------------------------------

std::vector<uint8_t>& RecordBuffer::Tail()
{
    // Bytes cannot be added to a borrowed block, so a fresh owned piece is opened after one. The
    // reference returned holds only until another piece is added, since the list may then move.
    if (m_pieces.empty() || m_pieces.back().block != nullptr)
        m_pieces.emplace_back();
    return m_pieces.back().bytes;
}

void RecordBuffer::U16(uint16_t value)
{
    auto& bytes = Tail();
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    m_size += 2;
}

void RecordBuffer::U32(uint32_t value)
{
    auto& bytes = Tail();
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    m_size += 4;
}

void RecordBuffer::Zeros(uint64_t count)
{
    auto& bytes = Tail();
    bytes.insert(bytes.end(), count, 0);
    m_size += count;
}

// Keeps the pointer without copying. The data must not be null: a null block is what marks a piece
// as owned bytes, and its size would then be lost when writing.
void RecordBuffer::Reference(const uint8_t* data, uint64_t size)
{
    if (size == 0)
        return;
    Piece piece;
    piece.block = data;
    piece.blockSize = size;
    m_pieces.push_back(std::move(piece));
    m_size += size;
}

// Walks the pieces to find the one holding the offset. The field must lie wholly inside one owned
// piece; borrowed memory is never handed out for writing. Null makes the patch functions do
// nothing. The header fields that Save patches qualify, because the constructors write them into
// the first piece before a block can be referenced.
uint8_t* RecordBuffer::At(uint64_t offset, uint64_t width)
{
    uint64_t start = 0;
    for (auto& piece : m_pieces) {
        const uint64_t size = piece.block ? piece.blockSize : piece.bytes.size();
        if (offset < start + size)
            return (!piece.block && offset + width <= start + size) ? piece.bytes.data() + (offset - start)
                                                                    : nullptr;
        start += size;
    }
    return nullptr;
}

void RecordBuffer::PatchU16(uint64_t offset, uint16_t value)
{
    if (uint8_t* p = At(offset, 2)) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
    }
}

void RecordBuffer::PatchU32(uint64_t offset, uint32_t value)
{
    if (uint8_t* p = At(offset, 4)) {
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

bool RecordBuffer::WriteFile(const char* path) const
{
    if (path == nullptr || *path == '\0')
        return false;
    // The "e" keeps the descriptor from being inherited by a program started meanwhile. Opening
    // empties an earlier file of that name.
    FILE* file = std::fopen(path, "wbe");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (const auto& piece : m_pieces) {
        const uint8_t* data = piece.block ? piece.block : piece.bytes.data();
        const size_t size = piece.block ? piece.blockSize : piece.bytes.size();
        if (size != 0 && std::fwrite(data, 1, size, file) != size) {
            ok = false;
            break;
        }
    }
    // Buffered data may reach the disk only at this point, so a failed close counts as a failed
    // write, and the partial file is removed.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::remove(path);
    return ok;
}

// --- ObjectTable -------------------------------------------------------------

uint32_t ObjectTable::Add(Kind kind)
{
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (!m_slots[i].used) {
            m_slots[i] = Slot{true, kind};
            return m_first + static_cast<uint32_t>(i);
        }
    }
    m_slots.push_back(Slot{true, kind});
    return m_first + static_cast<uint32_t>(m_slots.size() - 1);
}

bool ObjectTable::Holds(uint32_t slot) const
{
    // The first test keeps the subtraction from wrapping round for a slot below m_first.
    return slot >= m_first && slot - m_first < m_slots.size() && m_slots[slot - m_first].used;
}

bool ObjectTable::Remove(uint32_t slot)
{
    if (!Holds(slot))
        return false;
    m_slots[slot - m_first].used = false;
    return true;
}

// An unknown slot counts as a brush, so selecting one replaces the current brush and not the pen.
ObjectTable::Kind ObjectTable::KindOf(uint32_t slot) const
{
    return Holds(slot) ? m_slots[slot - m_first].kind : Kind::Brush;
}

// --- EmfRecorder -------------------------------------------------------------

EmfRecorder::EmfRecorder(const Rect& frame, const ReferenceDevice& device, std::string_view description)
{
    // The description is stored as 16-bit characters and padded to a multiple of 4. With 13
    // characters it takes 26 bytes and 2 of padding, so the header is 108 + 26 + 2 = 136 bytes.
    const uint32_t descriptionBytes = static_cast<uint32_t>(description.size() * 2);
    const uint32_t padding = (4 - descriptionBytes % 4) % 4;
    const uint32_t headerSize = kEmfHeaderFixedSize + descriptionBytes + padding;

    Begin(EMR_HEADER, headerSize);
    for (int i = 0; i < 4; ++i)
        m_out.I32(0);  // bounds, filled in by Save
    m_out.I32(frame.left);
    m_out.I32(frame.top);
    m_out.I32(frame.right);
    m_out.I32(frame.bottom);
    m_out.U32(kEmfSignature);
    m_out.U32(0x00010000);  // version
    m_out.U32(0);           // bytes, filled in by Save
    m_out.U32(0);           // records, filled in by Save
    m_out.U16(0);           // handles, filled in by Save
    m_out.U16(0);           // reserved
    m_out.U32(static_cast<uint32_t>(description.size()));
    m_out.U32(description.empty() ? 0 : kEmfHeaderFixedSize);
    m_out.U32(0);  // palette entries
    m_out.I32(device.widthPx);
    m_out.I32(device.heightPx);
    m_out.I32(device.widthMm);
    m_out.I32(device.heightMm);
    m_out.U32(0);  // pixel format size
    m_out.U32(0);  // pixel format offset
    m_out.U32(0);  // no OpenGL records
    // The device size again, in micrometres.
    m_out.I32(device.widthMm * 1000);
    m_out.I32(device.heightMm * 1000);
    // The cast to an unsigned byte prevents sign extension: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (char c : description)
        m_out.U16(static_cast<uint8_t>(c));
    m_out.Zeros(padding);
}

// The size covers the whole record, including these 8 bytes, and must match what the caller
// appends next; nothing checks it. The header itself is counted as a record too.
void EmfRecorder::Begin(uint32_t type, uint32_t size)
{
    m_out.U32(type);
    m_out.U32(size);
    ++m_records;
}

// Grows the union of the boxes drawn. Boxes come in with inclusive right and bottom edges. The
// first one is taken as it is, so that the initial value does not stretch the result.
void EmfRecorder::AddBounds(const Rect& box)
{
    if (!m_hasBounds) {
        m_bounds = box;
        m_hasBounds = true;
        return;
    }
    m_bounds.left = std::min(m_bounds.left, box.left);
    m_bounds.top = std::min(m_bounds.top, box.top);
    m_bounds.right = std::max(m_bounds.right, box.right);
    m_bounds.bottom = std::max(m_bounds.bottom, box.bottom);
}

bool EmfRecorder::IsPen(Handle object) const
{
    // Stock objects are not in the table, where they would be taken for brushes, so they are told
    // apart first.
    if (object & kStockWhiteBrush)
        return IsStockPen(object);
    return m_objects.KindOf(object) == ObjectTable::Kind::Pen;
}

Handle EmfRecorder::CreatePen(Colour colour, int width)
{
    const Handle pen = m_objects.Add(ObjectTable::Kind::Pen);
    Begin(EMR_CREATEPEN, 28);
    m_out.U32(pen);
    m_out.U32(PS_SOLID);
    m_out.I32(width);
    m_out.I32(0);
    m_out.U32(colour);
    return pen;
}

Handle EmfRecorder::CreateBrush(Colour colour)
{
    const Handle brush = m_objects.Add(ObjectTable::Kind::Brush);
    Begin(EMR_CREATEBRUSHINDIRECT, 24);
    m_out.U32(brush);
    m_out.U32(BS_SOLID);
    m_out.U32(colour);
    m_out.U32(0);  // hatch
    return brush;
}

// Returns the handle it replaces, of the same kind, so that the caller can select it again later.
Handle EmfRecorder::SelectObject(Handle object)
{
    Begin(EMR_SELECTOBJECT, 12);
    m_out.U32(object);
    Handle& current = IsPen(object) ? m_pen : m_brush;
    const Handle previous = current;
    current = object;
    return previous;
}

// The slot is free for the next Create call at once. The current pen or brush is not reset, so
// select another object before deleting one in use.
void EmfRecorder::DeleteObject(Handle object)
{
    Begin(EMR_DELETEOBJECT, 12);
    m_out.U32(object);
    m_objects.Remove(object);
}

void EmfRecorder::Rectangle(const Rect& box)
{
    Begin(EMR_RECTANGLE, 24);
    m_out.I32(box.left);
    m_out.I32(box.top);
    m_out.I32(box.right);
    m_out.I32(box.bottom);
    // The record keeps the box as given, but bounds are inclusive: a box of 0, 0, 100, 50 adds 0,
    // 0, 99, 49.
    AddBounds(Rect{box.left, box.top, box.right - 1, box.bottom - 1});
}

void EmfRecorder::SetStretchBltMode(uint32_t mode)
{
    Begin(EMR_SETSTRETCHBLTMODE, 12);
    m_out.U32(mode);
}

bool EmfRecorder::StretchDIBits(const Rect& dest, const DibPicture& picture, uint32_t rop)
{
    const uint64_t bitsSize = DibBitsSize(picture);
    const uint64_t recordSize = kEmfStretchDibitsFixedSize + kInfoHeaderSize + bitsSize;
    // Checked before anything is appended, so a refused picture leaves no half record. For 100 x
    // 50 pixels the rows take 300 bytes each and the record 80 + 40 + 15000 = 15120.
    if (!PictureIsUsable(picture) || recordSize > kMaxU32) {
        m_tooLarge = true;
        return false;
    }
    const Rect inclusive{dest.left, dest.top, dest.right - 1, dest.bottom - 1};
    Begin(EMR_STRETCHDIBITS, static_cast<uint32_t>(recordSize));
    m_out.I32(inclusive.left);
    m_out.I32(inclusive.top);
    m_out.I32(inclusive.right);
    m_out.I32(inclusive.bottom);
    m_out.I32(dest.left);
    m_out.I32(dest.top);
    m_out.I32(0);  // source x
    m_out.I32(0);  // source y
    m_out.I32(picture.width);
    m_out.I32(picture.height);
    // Offsets count from the start of the record: the bitmap header at 80, the pixels at 120.
    m_out.U32(kEmfStretchDibitsFixedSize);
    m_out.U32(kInfoHeaderSize);
    m_out.U32(kEmfStretchDibitsFixedSize + kInfoHeaderSize);
    m_out.U32(static_cast<uint32_t>(bitsSize));
    m_out.U32(DIB_RGB_COLORS);
    m_out.U32(rop);
    m_out.I32(dest.right - dest.left);
    m_out.I32(dest.bottom - dest.top);
    AppendInfoHeader(m_out, picture, bitsSize);
    m_out.Reference(picture.bits, bitsSize);
    AddBounds(inclusive);
    return true;
}

// Call it once, after the last drawing call, as it appends the end record to the buffer.
bool EmfRecorder::Save(const char* path)
{
    if (m_tooLarge)
        return false;
    Begin(EMR_EOF, 20);
    m_out.U32(0);   // palette entries
    m_out.U32(16);  // palette offset
    m_out.U32(20);  // size of this record, read backwards by players
    // Single records were checked as they came, but their sum may still pass the limit.
    if (m_out.Size() > kMaxU32)
        return false;
    // Patched after the end record, so that the byte and record totals include it. The numbers are
    // byte offsets into the header: bounds at 8 to 20, file size at 48, record count at 52, handle
    // count at 56.
    m_out.PatchU32(8, static_cast<uint32_t>(m_bounds.left));
    m_out.PatchU32(12, static_cast<uint32_t>(m_bounds.top));
    m_out.PatchU32(16, static_cast<uint32_t>(m_bounds.right));
    m_out.PatchU32(20, static_cast<uint32_t>(m_bounds.bottom));
    m_out.PatchU32(48, static_cast<uint32_t>(m_out.Size()));
    m_out.PatchU32(52, m_records);
    m_out.PatchU16(56, static_cast<uint16_t>(m_objects.HighWater()));
    return m_out.WriteFile(path);
}

// --- WmfRecorder -------------------------------------------------------------

WmfRecorder::WmfRecorder()
{
    m_out.U16(1);  // metafile in memory: the form files carry
    m_out.U16(kWmfHeaderWords);
    m_out.U16(0x0300);  // version
    m_out.U32(0);       // size in words, filled in by Save
    m_out.U16(0);       // objects, filled in by Save
    m_out.U32(0);       // largest record in words, filled in by Save
    m_out.U16(0);       // unused
}

// Sizes are in 16-bit words and include the three words written here. The largest is kept because
// the file header must state it.
void WmfRecorder::Begin(uint32_t words, uint16_t function)
{
    m_out.U32(words);
    m_out.U16(function);
    m_maxRecordWords = std::max<uint64_t>(m_maxRecordWords, words);
}

// The record has no field for the handle, so the number returned is right only while the table
// matches the player's own numbering.
Handle WmfRecorder::CreatePen(Colour colour, int width)
{
    const Handle pen = m_objects.Add(ObjectTable::Kind::Pen);
    Begin(8, META_CREATEPENINDIRECT);
    m_out.U16(PS_SOLID);
    m_out.I16(static_cast<int16_t>(width));
    m_out.I16(0);
    m_out.U32(colour);
    return pen;
}

Handle WmfRecorder::CreateBrush(Colour colour)
{
    const Handle brush = m_objects.Add(ObjectTable::Kind::Brush);
    Begin(7, META_CREATEBRUSHINDIRECT);
    m_out.U16(BS_SOLID);
    m_out.U32(colour);
    m_out.U16(0);  // hatch
    return brush;
}

// WMF records have no stock handles, so the stock black pen and white brush are made as ordinary
// objects. Each such call takes a new slot, held until its handle is deleted. The create record
// must be complete before the select record begins.
Handle WmfRecorder::SelectObject(Handle object)
{
    bool pen;
    if (object == kStockBlackPen) {
        object = CreatePen(Rgb(0, 0, 0), 0);
        pen = true;
    } else if (object == kStockWhiteBrush) {
        object = CreateBrush(Rgb(255, 255, 255));
        pen = false;
    } else {
        pen = m_objects.KindOf(object) == ObjectTable::Kind::Pen;
    }
    Begin(4, META_SELECTOBJECT);
    m_out.U16(static_cast<uint16_t>(object));
    Handle& current = pen ? m_pen : m_brush;
    const Handle previous = current;
    current = object;
    return previous;
}

void WmfRecorder::DeleteObject(Handle object)
{
    Begin(4, META_DELETEOBJECT);
    m_out.U16(static_cast<uint16_t>(object));
    m_objects.Remove(object);
}

void WmfRecorder::Rectangle(const Rect& box)
{
    // The record is still written with cut-off values, but the flag keeps Save from producing a
    // file with it.
    if (!FitsI16(box.left) || !FitsI16(box.top) || !FitsI16(box.right) || !FitsI16(box.bottom))
        m_tooLarge = true;
    Begin(7, META_RECTANGLE);
    // WMF stores its parameters last to first, so bottom comes before left.
    m_out.I16(static_cast<int16_t>(box.bottom));
    m_out.I16(static_cast<int16_t>(box.right));
    m_out.I16(static_cast<int16_t>(box.top));
    m_out.I16(static_cast<int16_t>(box.left));
}

void WmfRecorder::SetStretchBltMode(uint32_t mode)
{
    Begin(4, META_SETSTRETCHBLTMODE);
    m_out.U16(static_cast<uint16_t>(mode));
}

bool WmfRecorder::StretchDIBits(const Rect& dest, const DibPicture& picture, uint32_t rop)
{
    // Subtracted in 64 bits, as two extreme 32-bit edges could overflow.
    const int64_t destWidth = int64_t(dest.right) - dest.left;
    const int64_t destHeight = int64_t(dest.bottom) - dest.top;
    const uint64_t bitsSize = DibBitsSize(picture);
    // A 100 x 50 picture gives (28 + 40 + 15000) / 2 = 7534 words.
    const uint64_t words = (kWmfStretchDibFixedBytes + kInfoHeaderSize + bitsSize) / 2;
    if (!PictureIsUsable(picture) || picture.width > kMaxCoordinate || picture.height > kMaxCoordinate ||
        !FitsI16(dest.left) || !FitsI16(dest.top) || !FitsI16(destWidth) || !FitsI16(destHeight) ||
        words > kMaxU32) {
        m_tooLarge = true;
        return false;
    }
    Begin(static_cast<uint32_t>(words), META_STRETCHDIB);
    m_out.U32(rop);
    m_out.U16(DIB_RGB_COLORS);
    m_out.I16(static_cast<int16_t>(picture.height));
    m_out.I16(static_cast<int16_t>(picture.width));
    m_out.I16(0);  // source y
    m_out.I16(0);  // source x
    m_out.I16(static_cast<int16_t>(destHeight));
    m_out.I16(static_cast<int16_t>(destWidth));
    m_out.I16(static_cast<int16_t>(dest.top));
    m_out.I16(static_cast<int16_t>(dest.left));
    AppendInfoHeader(m_out, picture, bitsSize);
    m_out.Reference(picture.bits, bitsSize);
    return true;
}

// Like the EMF one, meant for a single call. A recorder with no drawing gives 18 header bytes and
// 6 for the end record, so the size field holds 12 words.
bool WmfRecorder::Save(const char* path)
{
    if (m_tooLarge)
        return false;
    Begin(3, META_EOF);
    const uint64_t words = m_out.Size() / 2;
    // The object count has only a 16-bit field in the header, so a larger table is refused before
    // the file is opened.
    if (words > kMaxU32 || m_objects.HighWater() > 0xFFFF)
        return false;
    m_out.PatchU32(6, static_cast<uint32_t>(words));
    m_out.PatchU16(10, static_cast<uint16_t>(m_objects.HighWater()));
    m_out.PatchU32(12, static_cast<uint32_t>(m_maxRecordWords));
    return m_out.WriteFile(path);
}

}  // namespace metafile
