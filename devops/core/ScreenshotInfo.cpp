#include "devops/core/ScreenshotInfo.h"

#include <openssl/evp.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/render/ImageConversion.h"
#include "platform/render/Texture2D.h"

namespace Devops::Core {
namespace {

void Put16(std::uint8_t* at, std::uint16_t v) {
    static_assert(std::endian::native == std::endian::little, "the BMP writer packs pixels little-endian");
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

bool ScreenshotInfo::HasGet() const {
    return texture || jpgBuffer || bmpBuffer || !base64.empty();
}

void ScreenshotInfo::AddSendPath(const std::string& path) {
    if (std::find(sendPaths.begin(), sendPaths.end(), path) == sendPaths.end())
        sendPaths.push_back(path);
}

std::shared_ptr<Platform::Texture2D> ScreenshotInfo::GetTexture() {
    if (!texture && jpgBuffer) {
        auto decoded = Platform::ImageConversion::LoadImage(*jpgBuffer);
        texture = decoded.texture;
    }
    return texture;
}

const std::vector<std::uint8_t>* ScreenshotInfo::GetJPGBuffer() {
    if (!jpgBuffer) {
        if (texture)
            jpgBuffer = Platform::ImageConversion::EncodeToJPG(*texture);
        else if (!base64.empty())
            jpgBuffer = Base64Decode(base64);
    }
    return jpgBuffer ? &*jpgBuffer : nullptr;
}

namespace {
void WriteBmpHeader(std::uint8_t* h, std::int32_t width, std::int32_t height, std::uint32_t pixelBytes) {
    std::memset(h, 0, ScreenshotInfo::kBmpHeaderBytes);
    Put16(h + 0, 0x4D42);
    Put32(h + 2, pixelBytes + static_cast<std::uint32_t>(ScreenshotInfo::kBmpHeaderBytes));
    Put32(h + 10, static_cast<std::uint32_t>(ScreenshotInfo::kBmpHeaderBytes));
    Put32(h + 14, 40);
    Put32(h + 18, static_cast<std::uint32_t>(width));
    Put32(h + 22, static_cast<std::uint32_t>(-height));
    Put16(h + 26, 1);
    Put16(h + 28, 32);
    Put32(h + 34, pixelBytes);
}
} // namespace

std::vector<std::uint8_t> ScreenshotInfo::BuildBmp(std::int32_t width, std::int32_t height,
                                                   std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> bmp(kBmpHeaderBytes + pixels.size());
    WriteBmpHeader(bmp.data(), width, height, static_cast<std::uint32_t>(pixels.size()));
    if (!pixels.empty())
        std::memcpy(bmp.data() + kBmpHeaderBytes, pixels.data(), pixels.size());
    return bmp;
}

void ScreenshotInfo::BuildBmpFromArgb(std::int32_t width, std::int32_t height, std::span<const std::uint8_t> argb,
                                      std::vector<std::uint8_t>& out) {
    out.resize(kBmpHeaderBytes + argb.size());
    WriteBmpHeader(out.data(), width, height, static_cast<std::uint32_t>(argb.size()));
    std::uint8_t* to = out.data() + kBmpHeaderBytes;
    const std::size_t pixels = argb.size() / 4;
    std::size_t i = 0;
    // Two pixels a step: the eight bytes reversed and their halves swapped reverse each pixel (A, R, G, B to
    // B, G, R, A); the alpha bytes then become the BMP's 0.
    for (; i + 2 <= pixels; i += 2) {
        std::uint64_t v;
        std::memcpy(&v, argb.data() + i * 4, 8);
        v = std::rotl(__builtin_bswap64(v), 32) & 0x00FFFFFF00FFFFFFull;
        std::memcpy(to + i * 4, &v, 8);
    }
    for (; i < pixels; ++i) {
        std::uint32_t v;
        std::memcpy(&v, argb.data() + i * 4, 4);
        v = __builtin_bswap32(v) & 0x00FFFFFFu;
        std::memcpy(to + i * 4, &v, 4);
    }
}

void ScreenshotInfo::SetColorBuffer(std::span<const std::uint8_t> buffer) {
    bmpBuffer = BuildBmp(screenshotWidth, screenshotHeight, buffer);
}

const std::string& ScreenshotInfo::GetBase64() {
    if (base64.empty()) {
        if (bmpBuffer)
            base64 = Base64Encode(*bmpBuffer);
        else if (jpgBuffer)
            base64 = Base64Encode(*jpgBuffer);
    }
    return base64;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(std::max(0, n)));
    return text;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(const std::string& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(n);
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '=' && size > 0; --i)
        --size;
    bytes.resize(size);
    return bytes;
}

} // namespace Devops::Core
