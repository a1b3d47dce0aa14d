/*
 * Turns rows of packed pixels into one Group 4 strip. CodeStrip takes the rows in order:
 * FindChanges reduces each to a list of the columns where its colour flips, and CodeRow codes that
 * list against the one of the row above, so the pixels themselves are read only once. The two
 * lists swap roles after each row, which is why rows can't be coded out of order. Each strip
 * starts again from an all-white reference and so depends on no other strip.
 */
#include "imaging/tiff_g4.h"

#include "imaging/msb_bit_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace imaging {
namespace {

// The code sits in the low length bits, leading zeros included: {0x035, 8} goes out as 00110101.
struct Code {
    uint16_t bits;
    uint8_t length;
};

// Run codes: terminating codes for 0-63, make-up codes for 64-2560 in steps of 64 (the last
// thirteen are shared by both colours).
constexpr Code kWhiteTerminating[] = {
    {0x035, 8}, {0x007, 6}, {0x007, 4}, {0x008, 4}, {0x00b, 4}, {0x00c, 4}, {0x00e, 4},
    {0x00f, 4}, {0x013, 5}, {0x014, 5}, {0x007, 5}, {0x008, 5}, {0x008, 6}, {0x003, 6},
    {0x034, 6}, {0x035, 6}, {0x02a, 6}, {0x02b, 6}, {0x027, 7}, {0x00c, 7}, {0x008, 7},
    {0x017, 7}, {0x003, 7}, {0x004, 7}, {0x028, 7}, {0x02b, 7}, {0x013, 7}, {0x024, 7},
    {0x018, 7}, {0x002, 8}, {0x003, 8}, {0x01a, 8}, {0x01b, 8}, {0x012, 8}, {0x013, 8},
    {0x014, 8}, {0x015, 8}, {0x016, 8}, {0x017, 8}, {0x028, 8}, {0x029, 8}, {0x02a, 8},
    {0x02b, 8}, {0x02c, 8}, {0x02d, 8}, {0x004, 8}, {0x005, 8}, {0x00a, 8}, {0x00b, 8},
    {0x052, 8}, {0x053, 8}, {0x054, 8}, {0x055, 8}, {0x024, 8}, {0x025, 8}, {0x058, 8},
    {0x059, 8}, {0x05a, 8}, {0x05b, 8}, {0x04a, 8}, {0x04b, 8}, {0x032, 8}, {0x033, 8},
    {0x034, 8},
};
constexpr Code kBlackTerminating[] = {
    {0x037, 10}, {0x002, 3}, {0x003, 2}, {0x002, 2}, {0x003, 3}, {0x003, 4}, {0x002, 4},
    {0x003, 5}, {0x005, 6}, {0x004, 6}, {0x004, 7}, {0x005, 7}, {0x007, 7}, {0x004, 8},
    {0x007, 8}, {0x018, 9}, {0x017, 10}, {0x018, 10}, {0x008, 10}, {0x067, 11}, {0x068, 11},
    {0x06c, 11}, {0x037, 11}, {0x028, 11}, {0x017, 11}, {0x018, 11}, {0x0ca, 12}, {0x0cb, 12},
    {0x0cc, 12}, {0x0cd, 12}, {0x068, 12}, {0x069, 12}, {0x06a, 12}, {0x06b, 12}, {0x0d2, 12},
    {0x0d3, 12}, {0x0d4, 12}, {0x0d5, 12}, {0x0d6, 12}, {0x0d7, 12}, {0x06c, 12}, {0x06d, 12},
    {0x0da, 12}, {0x0db, 12}, {0x054, 12}, {0x055, 12}, {0x056, 12}, {0x057, 12}, {0x064, 12},
    {0x065, 12}, {0x052, 12}, {0x053, 12}, {0x024, 12}, {0x037, 12}, {0x038, 12}, {0x027, 12},
    {0x028, 12}, {0x058, 12}, {0x059, 12}, {0x02b, 12}, {0x02c, 12}, {0x05a, 12}, {0x066, 12},
    {0x067, 12},
};
// Entry i stands for a run of 64 * (i + 1), so a run of 64 is at index 0 and 2560 at index 39.
constexpr Code kWhiteMakeUp[] = {
    {0x01b, 5}, {0x012, 5}, {0x017, 6}, {0x037, 7}, {0x036, 8}, {0x037, 8}, {0x064, 8},
    {0x065, 8}, {0x068, 8}, {0x067, 8}, {0x0cc, 9}, {0x0cd, 9}, {0x0d2, 9}, {0x0d3, 9},
    {0x0d4, 9}, {0x0d5, 9}, {0x0d6, 9}, {0x0d7, 9}, {0x0d8, 9}, {0x0d9, 9}, {0x0da, 9},
    {0x0db, 9}, {0x098, 9}, {0x099, 9}, {0x09a, 9}, {0x018, 6}, {0x09b, 9}, {0x008, 11},
    {0x00c, 11}, {0x00d, 11}, {0x012, 12}, {0x013, 12}, {0x014, 12}, {0x015, 12}, {0x016, 12},
    {0x017, 12}, {0x01c, 12}, {0x01d, 12}, {0x01e, 12}, {0x01f, 12},
};
constexpr Code kBlackMakeUp[] = {
    {0x00f, 10}, {0x0c8, 12}, {0x0c9, 12}, {0x05b, 12}, {0x033, 12}, {0x034, 12}, {0x035, 12},
    {0x06c, 13}, {0x06d, 13}, {0x04a, 13}, {0x04b, 13}, {0x04c, 13}, {0x04d, 13}, {0x072, 13},
    {0x073, 13}, {0x074, 13}, {0x075, 13}, {0x076, 13}, {0x077, 13}, {0x052, 13}, {0x053, 13},
    {0x054, 13}, {0x055, 13}, {0x05a, 13}, {0x05b, 13}, {0x064, 13}, {0x065, 13}, {0x008, 11},
    {0x00c, 11}, {0x00d, 11}, {0x012, 12}, {0x013, 12}, {0x014, 12}, {0x015, 12}, {0x016, 12},
    {0x017, 12}, {0x01c, 12}, {0x01d, 12}, {0x01e, 12}, {0x01f, 12},
};

constexpr Code kPass{0x1, 4};
constexpr Code kHorizontal{0x1, 3};
// Indexed by b1 - a1 + 3.
constexpr Code kVertical[7] = {{0x3, 7}, {0x3, 6}, {0x3, 3}, {0x1, 1}, {0x2, 3}, {0x2, 6}, {0x2, 7}};
constexpr Code kEndOfLine{0x1, 12};

// The longest run one make-up code takes; longer runs repeat it until what is left fits.
constexpr uint32_t kLongestMakeUp = 2560;

void Put(MsbBitWriter& sink, Code code)
{
    sink.Put(code.bits, code.length);
}

void PutRun(MsbBitWriter& sink, uint32_t run, const Code* terminating, const Code* makeUp)
{
    // Stops as soon as one make-up and one terminating code can take the rest, that is at 2623 or
    // less. A run of 5200 gives 2560 twice, leaving 80, then make-up 64 and terminating 16.
    while (run >= kLongestMakeUp + 64) {
        Put(sink, makeUp[kLongestMakeUp / 64 - 1]);
        run -= kLongestMakeUp;
    }
    if (run >= 64) {
        Put(sink, makeUp[run / 64 - 1]);
        run %= 64;
    }
    // Written even when nothing is left, since a terminating code is what ends a run: a run of 64
    // is make-up 64 followed by terminating 0.
    Put(sink, terminating[run]);
}

uint64_t LoadBigEndian(const uint8_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

// changing holds the changes of the row being coded, reference those of the row above; both end
// in three copies of width. a1 is always changing[ia]: the colour at a0 is black when ia is odd,
// and b1 is the first change of the reference right of a0 whose index has ia's parity.
void CodeRow(MsbBitWriter& sink, const uint32_t* changing, const uint32_t* reference, uint32_t width)
{
    uint32_t a0 = 0;
    uint32_t ia = 0;
    uint32_t jb = 0;
    uint32_t after = 0;  // b1 lies at or after this column; a0 starts before the row
    for (;;) {
        // jb only moves forward, as a0 never goes back within a row. The search ends at the latest
        // on the first copy of width, because after is never more than width here.
        while (reference[jb] < after)
            ++jb;
        // Steps on by one when the change found has the wrong colour: jb 2 with ia 1 gives kb 3.
        // jb itself stays, since the next mode may want the other parity. With jb on the first
        // copy of width, kb + 1 reaches the third, hence three copies.
        const uint32_t kb = jb + ((jb ^ ia) & 1);
        const uint32_t b1 = reference[kb];
        const uint32_t b2 = reference[kb + 1];
        const uint32_t a1 = changing[ia];
        if (b2 < a1) {
            Put(sink, kPass);
            // ia stays as it is: a pass moves a0 along without changing its colour, and a1 is
            // still to be coded.
            a0 = b2;
        } else if (b1 + 3 >= a1 && a1 + 3 >= b1) {
            Put(sink, kVertical[b1 + 3 - a1]);
            a0 = a1;
            ++ia;
        } else {
            // When a1 is the row's last change, or already width, this reads a copy of width, so
            // the second run reaches the row's end or is empty.
            const uint32_t a2 = changing[ia + 1];
            Put(sink, kHorizontal);
            if (ia & 1) {
                PutRun(sink, a1 - a0, kBlackTerminating, kBlackMakeUp);
                PutRun(sink, a2 - a1, kWhiteTerminating, kWhiteMakeUp);
            } else {
                PutRun(sink, a1 - a0, kWhiteTerminating, kWhiteMakeUp);
                PutRun(sink, a2 - a1, kBlackTerminating, kBlackMakeUp);
            }
            a0 = a2;
            ia += 2;
        }
        if (a0 >= width)
            break;
        // From here b1 must lie strictly right of a0. Only the first search, with after at 0, may
        // accept a change in column 0.
        after = a0 + 1;
    }
}

}  // namespace

// Room for a change at every column plus the three copies of width that end each list.
G4StripCoder::G4StripCoder(uint32_t width)
    : m_width(width), m_current(static_cast<size_t>(width) + 4), m_reference(static_cast<size_t>(width) + 4)
{
}

uint32_t G4StripCoder::FindChanges(const uint8_t* row, uint32_t width, uint32_t* changes)
{
    uint32_t n = 0;
    // Zero makes the pixel before the row white, so a black first pixel counts as a change at
    // column 0.
    uint64_t before = 0;  // the pixel left of the word, in the top bit
    auto collect = [&](uint64_t edges, uint32_t column) {
        while (edges) {
            const int z = std::countl_zero(edges);
            changes[n++] = column + static_cast<uint32_t>(z);
            edges &= ~(uint64_t{1} << 63 >> z);
        }
    };
    const uint32_t words = width / 64;
    for (uint32_t w = 0; w < words; ++w) {
        const uint64_t bits = LoadBigEndian(row + 8 * static_cast<size_t>(w));
        // A pixel changes where it differs from its left neighbour.
        const uint64_t edges = bits ^ ((bits >> 1) | before);
        // Carries the word's last pixel over, so a change that falls between two words is found.
        before = bits << 63;
        if (edges)
            collect(edges, 64 * w);
    }
    const uint32_t rest = width % 64;
    if (rest) {
        // Gathered byte by byte, so that nothing past the row's last byte is read.
        const uint8_t* tail = row + 8 * static_cast<size_t>(words);
        uint64_t bits = 0;
        for (uint32_t i = 0; i < (rest + 7) / 8; ++i)
            bits |= static_cast<uint64_t>(tail[i]) << (56 - 8 * i);
        // Keeps only edges at real pixels; padding bits after the row's end may hold anything. For
        // a rest of 10 the top 10 bits are kept.
        const uint64_t inside = ~uint64_t{0} << (64 - rest);
        collect((bits ^ ((bits >> 1) | before)) & inside, 64 * words);
    }
    changes[n] = changes[n + 1] = changes[n + 2] = width;
    return n;
}

void G4StripCoder::CodeStrip(const uint8_t* firstRow, ptrdiff_t rowStride, uint32_t rows,
                             std::vector<uint8_t>& out)
{
    // A row takes at most 7 bits a column (vertical codes), plus its first mode and two codes
    // for runs of nothing.
    const size_t rowMost = m_width + 16;
    size_t used = out.size();
    out.resize(used + rowMost + 8);

    uint32_t* reference = m_reference.data();
    uint32_t* current = m_current.data();
    // An all-white row has no changes, just the three copies of width. This also clears what an
    // earlier strip left in the list.
    reference[0] = reference[1] = reference[2] = m_width;
    MsbBitWriter sink(out.data() + used);
    for (uint32_t r = 0; r < rows; ++r) {
        // Kept as an offset because resize may move the buffer; the sink is then pointed at the
        // same place in the new one.
        used = static_cast<size_t>(sink.Position() - out.data());
        if (out.size() - used < rowMost + 8) {
            out.resize(std::max(out.size() * 2, used + rowMost + 8));
            sink.MoveTo(out.data() + used);
        }
        FindChanges(firstRow + static_cast<ptrdiff_t>(r) * rowStride, m_width, current);
        CodeRow(sink, current, reference, m_width);
        // Swaps only the local pointers. The row just coded becomes the reference, and the older
        // list is overwritten by the next FindChanges.
        std::swap(current, reference);
    }
    // Two end-of-line codes in a row make up the EOFB that closes the strip.
    Put(sink, kEndOfLine);
    Put(sink, kEndOfLine);
    // Cuts off the room reserved ahead, leaving out's earlier content and the strip's own bytes.
    out.resize(static_cast<size_t>(sink.Finish() - out.data()));
}

}  // namespace imaging
