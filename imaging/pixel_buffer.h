// The rows of a picture: one block from the C allocator, so that a block made elsewhere (the
// rasteriser's page bitmap) can be taken over instead of copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace imaging {

class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { std::free(m_data); }
    PixelBuffer(PixelBuffer&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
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
        std::free(m_data);
        m_data = data;
        m_size = size;
        return true;
    }
    // Gives the block up to the caller, who frees it with free().
    uint8_t* Release()
    {
        m_size = 0;
        return std::exchange(m_data, nullptr);
    }
    void Reset() { PixelBuffer().swap(*this); }
    void swap(PixelBuffer& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
    }

    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint8_t* begin() { return m_data; }
    uint8_t* end() { return m_data + m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace imaging
