/*
 * Writes and reads the bundle container and the manifest that lists bundles with their
 * dependencies. A bundle is a fixed prefix, a header with one record per asset, then the asset
 * bytes back to back. Reading goes in two steps: ReadHeaderSize tells from the prefix how many
 * bytes the header takes, and Parse then reads that header against the size of the whole bundle.
 * Asset contents are neither read nor checked here, only their ranges.
 */
#include "platform/bundles/BundleFormat.h"

#include <cstring>
#include <stdexcept>

#include "platform/bundles/detail/ByteCodec.h"

namespace Platform::BundleFormat {

namespace {

using detail::Cursor;
using detail::Put;
using detail::PutText;

// The smallest record an asset takes in the header: two empty texts and two offsets.
constexpr std::size_t kMinAssetRecord = 2 + 2 + 8 + 8;

} // namespace

// Record offsets count from the start of the bundle, so the header's full size has to be known
// before the first record is written. With a 60-byte header and assets of 10 and 5 bytes, the
// offsets are 60 and 70.
std::vector<std::uint8_t> Write(const std::string& bundleName, const std::vector<AssetContent>& assets) {
    std::vector<std::uint8_t> body;
    PutText(body, bundleName);
    Put<std::uint32_t>(body, static_cast<std::uint32_t>(assets.size()));
    std::size_t recordsSize = 0;
    // Must add up exactly what the record loop below writes; a field added there but not here
    // would shift every offset.
    for (const auto& a : assets)
        recordsSize += 2 + a.name.size() + 2 + a.type.size() + 8 + 8;
    const std::uint64_t headerSize = kPrefixSize + body.size() + recordsSize;
    if (headerSize > kMaxHeaderSize)
        throw std::invalid_argument("asset bundle header too large: " + bundleName);
    std::uint64_t dataOffset = headerSize;
    for (const auto& a : assets) {
        PutText(body, a.name);
        PutText(body, a.type);
        Put<std::uint64_t>(body, dataOffset);
        Put<std::uint64_t>(body, a.bytes.size());
        dataOffset += a.bytes.size();
    }
    std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
    Put<std::uint32_t>(out, kVersion);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(headerSize));
    out.insert(out.end(), body.begin(), body.end());
    // Same order as the records, with no padding, because the offsets were summed that way.
    for (const auto& a : assets)
        out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    return out;
}

// On success the error text is left as it was, so callers should test the returned value and not
// the text.
std::optional<std::uint32_t> ReadHeaderSize(std::span<const std::uint8_t> prefix, std::string& error) {
    if (prefix.size() < kPrefixSize || std::memcmp(prefix.data(), kMagic, sizeof(kMagic)) != 0) {
        error = kNotABundle;
        return std::nullopt;
    }
    Cursor c(prefix.subspan(sizeof(kMagic)));
    std::uint32_t version = 0, headerSize = 0;
    // The results can be ignored because the prefix length was checked above.
    c.Get(version);
    c.Get(headerSize);
    if (version != kVersion) {
        error = kUnknownVersion;
        return std::nullopt;
    }
    if (headerSize < kPrefixSize || headerSize > kMaxHeaderSize) {
        error = kTruncatedHeader;
        return std::nullopt;
    }
    return headerSize;
}

std::optional<Header> Parse(std::span<const std::uint8_t> header, std::uint64_t bundleSize, std::string& error) {
    const auto size = ReadHeaderSize(header, error);
    if (!size)
        return std::nullopt;
    // The header span may be longer than the stated size; the surplus is ignored. A shorter one
    // cannot be parsed yet.
    if (header.size() < *size || *size > bundleSize) {
        error = kTruncatedHeader;
        return std::nullopt;
    }
    Header h;
    h.headerSize = *size;
    Cursor c(header.subspan(kPrefixSize, *size - kPrefixSize));
    std::uint32_t count = 0;
    // Dividing the bytes left, instead of multiplying the count, avoids overflow and bounds the
    // reserve below.
    if (!c.GetText(h.bundleName) || !c.Get(count) || count > c.Left() / kMinAssetRecord) {
        error = kTruncatedHeader;
        return std::nullopt;
    }
    h.assets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        AssetEntry e;
        if (!c.GetText(e.name) || !c.GetText(e.type) || !c.Get(e.dataOffset) || !c.Get(e.dataSize)) {
            error = kTruncatedHeader;
            return std::nullopt;
        }
        // Subtracting after the offset check avoids the overflow that offset plus size could have.
        // For a bundle of 100 bytes, offset 90 with size 20 fails since 20 > 10; an empty asset at
        // offset 100 passes.
        if (e.dataOffset < *size || e.dataOffset > bundleSize || e.dataSize > bundleSize - e.dataOffset) {
            error = kAssetOutOfRange;
            return std::nullopt;
        }
        h.assets.push_back(std::move(e));
    }
    return h;
}

// Dependencies are written as the numbers given, each an index into this same list, so reordering
// the bundles means renumbering them.
std::vector<std::uint8_t> WriteManifest(const std::vector<ManifestEntry>& bundles) {
    std::vector<std::uint8_t> out(std::begin(kManifestMagic), std::end(kManifestMagic));
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(bundles.size()));
    for (const auto& b : bundles) {
        PutText(out, b.name);
        out.insert(out.end(), b.hash.bytes.begin(), b.hash.bytes.end());
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(b.dependencies.size()));
        for (auto d : b.dependencies)
            Put<std::uint32_t>(out, d);
    }
    return out;
}

std::optional<std::vector<ManifestEntry>> ParseManifest(std::span<const std::uint8_t> bytes, std::string& error) {
    error = kBadManifest;
    if (bytes.size() < sizeof(kManifestMagic) || std::memcmp(bytes.data(), kManifestMagic, sizeof(kManifestMagic)) != 0)
        return std::nullopt;
    Cursor c(bytes.subspan(sizeof(kManifestMagic)));
    std::uint32_t count = 0;
    // A bundle takes at least its name length, hash and dependency count.
    if (!c.Get(count) || count > c.Left() / (2 + 16 + 4))
        return std::nullopt;
    std::vector<ManifestEntry> bundles(count);
    for (auto& b : bundles) {
        std::uint32_t deps = 0;
        if (!c.GetText(b.name) || c.Left() < 16)
            return std::nullopt;
        // The results are not tested, as the check above made sure 16 bytes are left.
        for (auto& byte : b.hash.bytes)
            c.Get(byte);
        if (!c.Get(deps) || deps > c.Left() / 4)
            return std::nullopt;
        b.dependencies.resize(deps);
        // An index may point forward to a bundle not read yet, so it is compared with the total
        // count and not with the current position.
        for (auto& d : b.dependencies)
            if (!c.Get(d) || d >= count)
                return std::nullopt;
    }
    error.clear();
    return bundles;
}

} // namespace Platform::BundleFormat
