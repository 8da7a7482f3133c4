// framework/asset/catalogue/AssetUtils.h
//
// AssetUtils — the 31-bit name hash that keys the asset map and the sprite lookups, the byte offset at which an
// obfuscated bundle file holds its bundle, and the build-side copy that writes such a file. Pure functions over
// the format; the build-side tools and the runtime share this one implementation.
// Threads: stateless.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Vorex::Framework::Asset {

class AssetUtils {
public:
    static constexpr const char* kObfuscateFailed = "vorex Obfuscate bundle failed";
    static constexpr std::size_t kCopyBufferSize = 1024;

    // h = h * 131 + unit over the UTF-16 code units of `content` (32-bit, wrapping), the top bit cleared at the
    // end. Callers hold UTF-8: each invalid sequence counts as one U+FFFD unit (the framework's decoding rule).
    // No case folding: callers that want case-insensitive keys lower-case first. "" gives 0.
    static std::uint32_t GetHashCode(std::string_view content);

    // GetHashCode(bundleName) mod 32 + 8: always 8..39.
    static std::int32_t GetBundleObuscateOffset(std::string_view bundleName);

    // Writes to `destFilePath` the first `offset` bytes of the source (zero-padded when the source is shorter)
    // followed by the whole source, `offset` being GetBundleObuscateOffset of the destination's file name. An
    // existing destination is cut first, so no stale tail follows. Raises the platform's IOException family
    // for a missing source or an unwritable destination, std::runtime_error(kObfuscateFailed) when the source
    // ends early; a partial destination is left in place.
    static void ObfuscateCopyBundle(const std::string& originalFilePath, const std::string& destFilePath);
};

} // namespace Vorex::Framework::Asset
