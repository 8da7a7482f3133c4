#include "framework/asset/catalogue/AssetUtils.h"

#include <array>
#include <span>
#include <stdexcept>

#include "platform/io/FileStream.h"
#include "platform/text/Utf.h"

namespace Vorex::Framework::Asset {

std::uint32_t AssetUtils::GetHashCode(std::string_view content) {
    // Unsigned arithmetic wraps exactly as the signed two's-complement accumulator does.
    std::uint32_t h = 0;
    for (std::size_t pos = 0; pos < content.size();) {
        // ASCII is its own UTF-16 unit: keys are nearly always ASCII, so they skip the decoder.
        if (const auto byte = static_cast<unsigned char>(content[pos]); byte < 0x80) {
            h = h * 131u + byte;
            ++pos;
            continue;
        }
        char16_t units[2];
        const std::size_t count = Platform::Utf::EncodeUtf16(Platform::Utf::NextUtf8(content, pos), units);
        for (std::size_t k = 0; k < count; ++k)
            h = h * 131u + units[k];
    }
    return h & 0x7FFFFFFFu;
}

std::int32_t AssetUtils::GetBundleObuscateOffset(std::string_view bundleName) {
    return static_cast<std::int32_t>(GetHashCode(bundleName) % 32u) + 8;
}

void AssetUtils::ObfuscateCopyBundle(const std::string& originalFilePath, const std::string& destFilePath) {
    const auto slash = destFilePath.find_last_of("/\\");
    const std::string_view fileName =
        slash == std::string::npos ? std::string_view(destFilePath) : std::string_view(destFilePath).substr(slash + 1);
    const auto offset = static_cast<std::size_t>(GetBundleObuscateOffset(fileName));

    Platform::FileStream source(originalFilePath, Platform::FileMode::Open, Platform::FileAccess::Read);
    Platform::FileStream dest(destFilePath, Platform::FileMode::Create, Platform::FileAccess::Write);
    std::array<std::uint8_t, kCopyBufferSize> buffer{};
    // One read for the prefix; what it does not fill goes out as zeros.
    source.Read(std::span<std::uint8_t>(buffer.data(), offset));
    dest.Write(std::span<const std::uint8_t>(buffer.data(), offset));
    source.Seek(0, Platform::SeekOrigin::Begin);
    std::int64_t remaining = source.Length();
    while (remaining > 0) {
        const std::int32_t read = source.Read(buffer);
        if (read <= 0)
            throw std::runtime_error(kObfuscateFailed);
        dest.Write(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(read)));
        remaining -= read;
    }
    dest.Close();
}

} // namespace Vorex::Framework::Asset
