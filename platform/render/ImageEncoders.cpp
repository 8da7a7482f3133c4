// The TGA and EXR writers of ImageConversion.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

namespace Platform {

namespace {
// Puts the value in the red channel and reads it back, so that the float-to-byte conversion is the
// one Color32 uses.
std::uint8_t Byte(float v) {
    return Color32::From({v, 0, 0, 0}).r;
}

// The encoder's output stream, into memory.
class MemoryOut : public Imf::OStream {
public:
    MemoryOut() : Imf::OStream("memory") {}
    // OpenEXR seeks back to fill in its line offset table after the pixels, so a write can land
    // inside what is already held. With 100 bytes held, 8 bytes at position 40 leave the size at
    // 100, and at position 96 they make it 104.
    void write(const char c[], int n) override {
        const std::size_t end = m_pos + static_cast<std::size_t>(n);
        if (m_bytes.size() < end)
            m_bytes.resize(end);
        std::memcpy(m_bytes.data() + m_pos, c, static_cast<std::size_t>(n));
        m_pos = end;
    }
    uint64_t tellp() override { return m_pos; }
    void seekp(uint64_t pos) override { m_pos = static_cast<std::size_t>(pos); }
    // Moves the buffer out, so call it once, after the OutputFile on this stream is gone.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};
} // namespace

std::vector<std::uint8_t> ImageConversion::EncodeToTGA(const Texture2D& texture) {
    const int w = texture.Width(), h = texture.Height();
    // An 18-byte header, then 4 bytes a pixel: 2 x 2 pixels take 34. The vector starts zeroed,
    // which is what the header fields not set below rely on.
    std::vector<std::uint8_t> out(18 + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    out[2] = 2; // uncompressed true colour
    // Sizes are 16 bits, low byte first: a width of 300 is stored as 44, 1.
    out[12] = static_cast<std::uint8_t>(w & 0xff);
    out[13] = static_cast<std::uint8_t>(w >> 8);
    out[14] = static_cast<std::uint8_t>(h & 0xff);
    out[15] = static_cast<std::uint8_t>(h >> 8);
    out[16] = 32;
    out[17] = 8 | 0x20; // 8 alpha bits, rows top first (the origin flag readers agree on)
    std::size_t at = 18;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            // Texture rows count from the bottom and file rows from the top: with h = 4, row 0
            // reads y = 3.
            const Color c = texture.GetPixel(x, h - 1 - row);
            // TGA stores a pixel as blue, green, red, alpha.
            out[at++] = Byte(c.b);
            out[at++] = Byte(c.g);
            out[at++] = Byte(c.r);
            out[at++] = Byte(c.a);
        }
    return out;
}

std::vector<std::uint8_t> ImageConversion::EncodeToEXR(const Texture2D& texture) {
    const int w = texture.Width(), h = texture.Height();
    std::vector<float> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const Color c = texture.GetPixel(x, h - 1 - row);
            float* p =
                &rgba[(static_cast<std::size_t>(row) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    try {
        Imf::Header header(w, h);
        const char* names[4] = {"R", "G", "B", "A"};
        for (const char* name : names)
            header.channels().insert(name, Imf::Channel(Imf::FLOAT));
        Imf::FrameBuffer frame;
        // Channels are interleaved, so each slice starts i floats in and shares the strides: for w
        // = 4, 16 bytes to the next pixel and 64 to the next row.
        const std::size_t xStride = sizeof(float) * 4, yStride = xStride * static_cast<std::size_t>(w);
        for (int i = 0; i < 4; ++i)
            frame.insert(names[i], Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(rgba.data() + i), xStride, yStride));
        MemoryOut out;
        {
            // The inner scope matters: the destructor of OutputFile writes the line offsets, which
            // must reach `out` before Take empties it.
            Imf::OutputFile file(out, header);
            file.setFrameBuffer(frame);
            file.writePixels(h);
        }
        return out.Take();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("EXR encode failed: ") + e.what());
    }
}

} // namespace Platform
