// Octree colour quantiser: builds a palette of at most maxColours colours for the picture.
//
// Colours go into a tree whose depth is the number of colour bits; whenever
// there are more leaves than colours allowed, the most recently split node of
// the deepest level is folded into a leaf. Runs of equal pixels are inserted
// once with their count, so a mostly white page costs little.
#include "imaging/ximage.h"

#include "imaging/ximage_pixels.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

using imaging::RGBQuad;

namespace {

// Boils a picture's colours down by growing a tree of weighted colour sums and averaging each leaf
// that remains. QuantizeOctree feeds pixel runs or palette entries to Insert, which follows one
// bit of red, green and blue per level down to a leaf, then calls ReduceOnce until the leaf count
// is back within the limit. Palette runs last and turns the leaves into entries. Nodes sit in one
// vector and refer to each other by index, because growth moves them; index 0 is the root, so a 0
// in a child slot means no child.
class Octree {
public:
    Octree(int maxColours, int levels) : m_maxColours(maxColours), m_levels(levels)
    {
        m_nodes.reserve(4096);
        m_nodes.emplace_back();  // root
    }

    void Insert(int r, int g, int b, uint64_t count)
    {
        int32_t node = 0;
        for (int level = 0;; ++level) {
            Node& n = m_nodes[node];
            if (n.leaf) {
                // A leaf enters m_leaves with its first pixels, so count has to be at least 1 for
                // the tally to hold.
                if (n.pixels == 0)
                    ++m_leaves;
                n.pixels += count;
                n.red += static_cast<uint64_t>(r) * count;
                n.green += static_cast<uint64_t>(g) * count;
                n.blue += static_cast<uint64_t>(b) * count;
                break;
            }
            const int shift = 7 - level;
            // The child number takes one bit from each channel, highest bit first. For (200, 100,
            // 50) level 0 reads the bits 1, 0, 0 and picks child 4; level 1 reads 1, 1, 0 and
            // picks child 6.
            const int child = (((r >> shift) & 1) << 2) | (((g >> shift) & 1) << 1) | ((b >> shift) & 1);
            int32_t next = n.children[child];
            if (next == 0) {
                next = NewNode(level + 1);
                // NewNode may have grown the vector and left n dangling, so the node is looked up
                // by index again.
                m_nodes[node].children[child] = next;
                if (!m_nodes[node].linked) {
                    // First child: the node becomes reducible at its level.
                    m_nodes[node].linked = true;
                    m_nodes[node].nextReducible = m_reducible[level];
                    m_reducible[level] = node;
                }
            }
            node = next;
        }
        // Folding a node with a single child removes one leaf and adds one, so several folds may
        // be needed before the count drops.
        while (m_leaves > m_maxColours && ReduceOnce()) {
        }
    }

    int Palette(RGBQuad* palette, int room) const
    {
        int count = 0;
        CollectLeaves(0, palette, room, count);
        return count;
    }

private:
    struct Node {
        uint64_t pixels = 0, red = 0, green = 0, blue = 0;
        int32_t children[8] = {};
        int32_t nextReducible = -1;
        bool leaf = false;
        bool linked = false;
    };

    int32_t NewNode(int level)
    {
        int32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
            // A recycled slot still holds the sums, links and flags of its former use.
            m_nodes[index] = Node();
        } else {
            m_nodes.emplace_back();
            index = static_cast<int32_t>(m_nodes.size() - 1);
        }
        m_nodes[index].leaf = (level >= m_levels);
        return index;
    }

    bool ReduceOnce()
    {
        // The deepest level goes first: nodes there cover the smallest colour range, and their
        // children are sure to be leaves that can be summed directly.
        int level = m_levels - 1;
        while (level >= 0 && m_reducible[level] < 0)
            --level;
        if (level < 0)
            return false;
        const int32_t index = m_reducible[level];
        Node& n = m_nodes[index];
        m_reducible[level] = n.nextReducible;
        int folded = 0;
        for (int32_t& c : n.children) {
            if (c == 0)
                continue;
            const Node& child = m_nodes[c];  // a leaf: deeper levels have no reducible node left
            if (child.pixels != 0) {
                n.pixels += child.pixels;
                n.red += child.red;
                n.green += child.green;
                n.blue += child.blue;
                ++folded;
            }
            m_free.push_back(c);
            c = 0;
        }
        n.leaf = true;
        // Three children folded into one node make the count fall by 3 and rise by 1, a net loss
        // of 2.
        m_leaves -= folded;
        if (n.pixels != 0)
            ++m_leaves;
        return true;
    }

    void CollectLeaves(int32_t index, RGBQuad* palette, int room, int& count) const
    {
        const Node& n = m_nodes[index];
        if (n.leaf) {
            if (n.pixels != 0 && count < room) {
                // Adding half the pixel count rounds the average to nearest: a blue sum of 5 over
                // 2 pixels gives (5 + 1) / 2 = 3.
                const uint64_t half = n.pixels / 2;
                palette[count++] = RGBQuad{static_cast<uint8_t>((n.blue + half) / n.pixels),
                                           static_cast<uint8_t>((n.green + half) / n.pixels),
                                           static_cast<uint8_t>((n.red + half) / n.pixels), 0};
            }
            return;
        }
        for (int32_t c : n.children)
            if (c != 0)
                CollectLeaves(c, palette, room, count);
    }

    std::vector<Node> m_nodes;
    std::vector<int32_t> m_free;  // folded nodes, reused so that the tree stays small
    // Head of a linked list for each level, joined through nextReducible and ended by -1. A node
    // joins when it gets its first child and leaves when it is folded.
    int32_t m_reducible[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int m_maxColours;
    int m_levels;
    int m_leaves = 0;
};

}  // namespace

// Writes up to maxColours entries to palette, which must have room for them, and returns how many
// were written. The picture itself is not changed. The clamp on colourBits keeps the levels within
// the 8 bits of a channel and the 8 list heads; with 5 bits, colours that agree in their top 5
// bits per channel share a leaf from the start.
int CxImage::QuantizeOctree(int maxColours, int colourBits, RGBQuad* palette)
{
    if (!IsValid() || !palette || maxColours < 1) {
        SetLastError("cannot quantise: no picture or no palette room");
        return 0;
    }
    try {
        Octree tree(maxColours, std::clamp(colourBits, 1, 8));
        if (m_bpp == 24) {
            for (int y = 0; y < m_height; ++y) {
                const uint8_t* p = GetRow(y);
                // The end is counted from the width, not the stride, so padding bytes never enter
                // the tree and a run stops at the end of its row.
                const uint8_t* end = p + static_cast<int64_t>(m_width) * 3;
                while (p < end) {
                    const uint8_t b = p[0], g = p[1], r = p[2];
                    uint64_t run = 1;
                    p += 3;
                    while (p < end && p[0] == b && p[1] == g && p[2] == r) {
                        ++run;
                        p += 3;
                    }
                    tree.Insert(r, g, b, run);
                }
            }
        } else {
            // A histogram of the indices, then each used palette colour once with its weight.
            std::vector<uint64_t> histogram(256, 0);
            for (int y = 0; y < m_height; ++y) {
                const uint8_t* row = GetRow(y);
                if (m_bpp == 8) {
                    for (int x = 0; x < m_width; ++x)
                        ++histogram[row[x]];
                } else {
                    for (int x = 0; x < m_width; ++x)
                        ++histogram[imaging::GetIndex(row, x, m_bpp)];
                }
            }
            // Indices beyond the end of the palette have no colour and are left out.
            for (size_t i = 0; i < 256 && i < m_palette.size(); ++i)
                if (histogram[i] != 0)
                    tree.Insert(m_palette[i].rgbRed, m_palette[i].rgbGreen, m_palette[i].rgbBlue,
                                histogram[i]);
        }
        return tree.Palette(palette, maxColours);
    } catch (const std::bad_alloc&) {
        SetLastError("not enough memory for the colour tree");
        return 0;
    }
}
