// platform/bundles/detail/ByteCodec.h
//
// The little-endian writer and the bounds-checked reader that the bundle container and the asset formats share.
// Texts are u16 length + UTF-8 bytes; long texts (a whole JSON document) u32 length + UTF-8 bytes. Every read checks
// the bytes left and answers false instead of reading past the end, so a damaged buffer never steers a read.
#pragma once
#include <bit>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform::BundleFormat::detail {

template <class T> void Put(std::vector<std::uint8_t>& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

inline void PutFloat(std::vector<std::uint8_t>& out, float value) {
    Put<std::uint32_t>(out, std::bit_cast<std::uint32_t>(value));
}

inline void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    if (text.size() > 0xFFFF)
        throw std::invalid_argument("asset bundle text longer than 65535 bytes: " + text.substr(0, 64));
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

inline void PutLongText(std::vector<std::uint8_t>& out, const std::string& text) {
    if (text.size() > 0xFFFFFFFFu)
        throw std::invalid_argument("asset bundle text longer than 4 GiB");
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    template <class T> bool Get(T& value) {
        if (m_bytes.size() - m_pos < sizeof(T))
            return false;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<std::uint64_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
        value = static_cast<T>(v);
        return true;
    }
    bool GetFloat(float& value) {
        std::uint32_t bits = 0;
        if (!Get(bits))
            return false;
        value = std::bit_cast<float>(bits);
        return true;
    }
    bool GetText(std::string& text) { return GetSized<std::uint16_t>(text); }
    bool GetLongText(std::string& text) { return GetSized<std::uint32_t>(text); }
    // A count of records of at least `minRecord` bytes each: false when that many cannot fit in what is left
    // (so a damaged count never sizes an allocation).
    bool GetCount(std::uint32_t& count, std::size_t minRecord) {
        return Get(count) && (minRecord == 0 || count <= Left() / minRecord);
    }
    std::size_t Left() const { return m_bytes.size() - m_pos; }

private:
    // A text of a `Length` byte count, then that many bytes.
    template <class Length> bool GetSized(std::string& text) {
        Length length = 0;
        if (!Get(length) || m_bytes.size() - m_pos < length)
            return false;
        text.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), length);
        m_pos += length;
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

} // namespace Platform::BundleFormat::detail
