// platform/bundles/BundleFormat.h
//
// The asset-bundle container as the headless engine stores it, written by the build-side tools and read by
// Platform::AssetBundle. One file may hold the bundle at a byte offset (packed in a content file, or after an
// obfuscation prefix); every offset below is relative to the bundle's first byte. Little-endian throughout:
//
//   "VXAB"  u32 version (1)  u32 headerSize (bytes from the magic to the first asset byte)
//   u16 nameLength, the bundle's name (UTF-8)
//   u32 assetCount, then per asset:
//     u16 nameLength, name   u16 typeLength, type   u64 dataOffset   u64 dataSize
//   asset data, back to back
//
// Asset names are stored as the build gives them (lower-case file names); the type is one of the kinds the
// engine can make an object of (kTextAsset, kManifestAsset, ...). Parsing is bounds-checked: a header that
// runs past the bytes given, or an asset whose data lies outside the bundle, is refused with a reason.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bundles/Hash128.h"

namespace Platform::BundleFormat {

inline constexpr std::uint8_t kMagic[4] = {'V', 'X', 'A', 'B'};
inline constexpr std::uint32_t kVersion = 1;
// Magic, version and header size: what a reader reads before it knows the header's length.
inline constexpr std::size_t kPrefixSize = 12;
// A header larger than this is refused before it is read (a damaged size field must not size a read).
inline constexpr std::uint32_t kMaxHeaderSize = 64u << 20;

// Asset kinds.
inline constexpr const char* kTextAsset = "TextAsset";
inline constexpr const char* kManifestAsset = "AssetBundleManifest";
// A sound: AudioClip's bytes (frames until its data is loaded, whether that fails, the data).
inline constexpr const char* kAudioClipAsset = "AudioClip";
// A texture: u16 width, u16 height, then RGBA bytes per pixel, row 0 first (one level; loaded with the full chain
// of blank smaller levels); or, opening with "VXT2", the explicit form with its stored levels (AssetFormat.h).
inline constexpr const char* kTexture2DAsset = "Texture2D";
// The name of the engine's manifest asset in the main bundle.
inline constexpr const char* kManifestAssetName = "assetbundlemanifest";

// Reasons a header is refused.
inline constexpr const char* kNotABundle = "not an asset bundle";
inline constexpr const char* kUnknownVersion = "unknown asset bundle version";
inline constexpr const char* kTruncatedHeader = "asset bundle header truncated";
inline constexpr const char* kAssetOutOfRange = "asset data outside the bundle";

struct AssetEntry {
    std::string name;
    std::string type;
    std::uint64_t dataOffset = 0;
    std::uint64_t dataSize = 0;
};

struct Header {
    std::string bundleName;
    std::vector<AssetEntry> assets;
    std::uint32_t headerSize = 0;
};

struct AssetContent {
    std::string name;
    std::string type;
    std::vector<std::uint8_t> bytes;
};

// The whole bundle file: header, then the assets' bytes in the given order.
std::vector<std::uint8_t> Write(const std::string& bundleName, const std::vector<AssetContent>& assets);

// The header size announced by the first kPrefixSize bytes, or none (with `error`) when they are no bundle
// prefix or announce a size below the prefix or above kMaxHeaderSize.
std::optional<std::uint32_t> ReadHeaderSize(std::span<const std::uint8_t> prefix, std::string& error);

// Parses `header` (the first headerSize bytes of a bundle of `bundleSize` bytes). None, with `error`, for a
// damaged header or an asset whose data would lie outside the bundle.
std::optional<Header> Parse(std::span<const std::uint8_t> header, std::uint64_t bundleSize, std::string& error);

// The engine's own bundle manifest, the asset kManifestAsset of the main bundle (named after the platform):
//   "VXMF"  u32 bundleCount, then per bundle:
//     u16 nameLength, name   16 bytes content hash   u32 dependencyCount, u32 index per direct dependency
// Indices point into the bundle list; ParseManifest refuses one that does not.
inline constexpr std::uint8_t kManifestMagic[4] = {'V', 'X', 'M', 'F'};
inline constexpr const char* kBadManifest = "asset bundle manifest damaged";

struct ManifestEntry {
    std::string name;
    Hash128 hash;
    std::vector<std::uint32_t> dependencies;
};

std::vector<std::uint8_t> WriteManifest(const std::vector<ManifestEntry>& bundles);
std::optional<std::vector<ManifestEntry>> ParseManifest(std::span<const std::uint8_t> bytes, std::string& error);

} // namespace Platform::BundleFormat
