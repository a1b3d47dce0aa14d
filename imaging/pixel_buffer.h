// The rows of a picture: one block from the C allocator, so that a block made elsewhere (the
// rasteriser's page bitmap) can be taken over instead of copied, or a private mapping of a file
// that already holds the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace imaging {

class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { Free(); }
    PixelBuffer(PixelBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_map(std::exchange(other.m_map, nullptr)), m_mapSize(std::exchange(other.m_mapSize, 0))
    {
    }
    PixelBuffer& operator=(PixelBuffer&& other) noexcept
    {
        PixelBuffer(std::move(other)).swap(*this);
        return *this;
    }
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Takes over a block that malloc gave, of size bytes.
    static PixelBuffer Adopt(uint8_t* data, size_t size)
    {
        PixelBuffer b;
        b.m_data = data;
        b.m_size = data ? size : 0;
        return b;
    }
    // size bytes of the file from offset on, mapped copy-on-write: reading them costs no copy,
    // and changes stay in memory. Empty when the file cannot be mapped.
    static PixelBuffer MapFile(int fd, size_t offset, size_t size)
    {
        PixelBuffer b;
        const long page = sysconf(_SC_PAGESIZE);
        if (fd < 0 || size == 0 || page <= 0)
            return b;
        const size_t start = offset - offset % static_cast<size_t>(page);
        const size_t length = offset - start + size;
        void* map = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, static_cast<off_t>(start));
        if (map == MAP_FAILED)
            return b;
        // Read once from start to end.
        madvise(map, length, MADV_SEQUENTIAL);
        b.m_map = map;
        b.m_mapSize = length;
        b.m_data = static_cast<uint8_t*>(map) + (offset - start);
        b.m_size = size;
        return b;
    }
    // size bytes, zero-filled when asked (fresh pages from the kernel are zero already, so calloc
    // costs no pass over them); false when memory runs out.
    bool Allocate(size_t size, bool zero)
    {
        uint8_t* data = nullptr;
        if (size > 0) {
            data = static_cast<uint8_t*>(zero ? std::calloc(size, 1) : std::malloc(size));
            if (!data)
                return false;
        }
        Free();
        m_data = data;
        m_size = size;
        return true;
    }
    // Keeps the first size bytes (no more than there are) and gives the rest back where it can.
    void Shrink(size_t size)
    {
        if (size >= m_size)
            return;
        if (size == 0) {
            Reset();
            return;
        }
        if (!m_map) {
            if (void* smaller = std::realloc(m_data, size))
                m_data = static_cast<uint8_t*>(smaller);
        }
        m_size = size;
    }
    void Reset() { PixelBuffer().swap(*this); }
    void swap(PixelBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_map, other.m_map);
        std::swap(m_mapSize, other.m_mapSize);
    }

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint8_t* begin() { return m_data; }
    uint8_t* end() { return m_data + m_size; }

private:
    void Free()
    {
        if (m_map)
            munmap(m_map, m_mapSize);
        else
            std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_map = nullptr;
        m_mapSize = 0;
    }

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    void* m_map = nullptr;  // the mapping m_data lies in, when mapped
    size_t m_mapSize = 0;
};

}  // namespace imaging
