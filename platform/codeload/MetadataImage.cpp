#include "platform/codeload/MetadataImage.h"

#include <cstring>

namespace Platform::CodeLoad {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads forward through the bytes; every read checks what is left.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool U32(std::uint32_t& value) {
        if (Left() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += 4;
        return true;
    }
    bool Take(std::size_t length, std::span<const std::uint8_t>& part) {
        if (Left() < length)
            return false;
        part = m_bytes.subspan(m_at, length);
        m_at += length;
        return true;
    }
    std::size_t Left() const { return m_bytes.size() - m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

} // namespace

std::vector<std::uint8_t> MetadataImage::Write() const {
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    PutU32(out, kFormatVersion);
    PutU32(out, static_cast<std::uint32_t>(assemblyName.size()));
    out.insert(out.end(), assemblyName.begin(), assemblyName.end());
    PutU32(out, static_cast<std::uint32_t>(sections.size()));
    for (const auto& section : sections) {
        PutU32(out, section.kind);
        PutU32(out, static_cast<std::uint32_t>(section.bytes.size()));
        out.insert(out.end(), section.bytes.begin(), section.bytes.end());
    }
    return out;
}

LoadImageErrorCode MetadataImage::CheckShape(std::span<const std::uint8_t> bytes, MetadataImage* out) {
    Cursor cursor(bytes);
    std::span<const std::uint8_t> magic;
    if (!cursor.Take(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
        return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    std::uint32_t version = 0;
    if (!cursor.U32(version))
        return LoadImageErrorCode::BAD_IMAGE_FORMAT;
    if (version != kFormatVersion)
        return LoadImageErrorCode::UNSUPPORT_FORMAT_VERSION;
    std::uint32_t nameLength = 0;
    std::span<const std::uint8_t> name;
    if (!cursor.U32(nameLength) || !cursor.Take(nameLength, name))
        return LoadImageErrorCode::INVALID_METADATA;
    if (name.empty())
        return LoadImageErrorCode::HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY;
    std::uint32_t count = 0;
    // Each section needs at least its 8 header bytes: a count beyond what is left is refused before any work.
    if (!cursor.U32(count) || count > kMaxSections || count > cursor.Left() / 8)
        return LoadImageErrorCode::INVALID_METADATA;
    MetadataImage image;
    image.assemblyName.assign(name.begin(), name.end());
    for (std::uint32_t i = 0; i < count; ++i) {
        MetadataSection section;
        std::uint32_t length = 0;
        std::span<const std::uint8_t> body;
        if (!cursor.U32(section.kind) || !cursor.U32(length) || !cursor.Take(length, body))
            return LoadImageErrorCode::INVALID_METADATA;
        if (out)
            section.bytes.assign(body.begin(), body.end());
        image.sections.push_back(std::move(section));
    }
    if (cursor.Left() != 0)
        return LoadImageErrorCode::INVALID_METADATA;
    if (out)
        *out = std::move(image);
    return LoadImageErrorCode::OK;
}

} // namespace Platform::CodeLoad
