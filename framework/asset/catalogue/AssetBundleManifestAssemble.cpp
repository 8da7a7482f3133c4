/*
 * Merges several engine manifests into one lookup table. The constructor derives the manifest
 * bundle's name from the path and calls Take once for each build folder, newest first; Take parses
 * the file and maps the names not yet known. After that the object only answers queries, each
 * resolved through a pair of manifest pointer and entry index.
 */
#include "framework/asset/catalogue/AssetBundleManifestAssemble.h"

#include <algorithm>

#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/VorexAssetException.h"
#include "platform/io/FileSystem.h"
#include "platform/text/Utf.h"

namespace Vorex::Framework::Asset {

namespace {

namespace Format = Platform::BundleFormat;

} // namespace

AssetBundleManifestAssemble::AssetBundleManifestAssemble(const std::string& infoPath) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const auto slash = infoPath.find('/', start);
        parts.push_back(infoPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // "Bundles" gives one part and "Bundles/" an empty second one; both are refused before any
    // file is read.
    if (parts.size() < 2 || parts[1].empty())
        throw VorexAssetException(Platform::FormatText(kNoBundleName, {infoPath}));
    m_bundleName = parts[1];
    Take(infoPath + "/" + kNewFolder + "/" + m_bundleName);
    // The count is made signed so that the subtraction may go below zero: with only "New" present,
    // 1 - 2 = -1 and the loop is skipped. With "New", "0", "1" and "2" it reads 2, 1, 0.
    const auto folders = static_cast<int>(Platform::FileSystem::GetDirectories(infoPath, "*", false).size());
    for (int n = folders - 2; n >= 0; --n)
        Take(infoPath + "/" + std::to_string(n) + "/" + m_bundleName);
}

void AssetBundleManifestAssemble::Take(const std::string& path) {
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    std::string error;
    const auto header = Format::Parse(bytes, bytes.size(), error);
    if (!header)
        throw VorexAssetException(Platform::FormatText(kBadManifestBundle, {path, error}));
    // Name and type must both match; an asset that shares only the name is not parsed as a
    // manifest.
    const auto asset = std::find_if(header->assets.begin(), header->assets.end(), [](const auto& a) {
        return a.name == Format::kManifestAssetName && a.type == Format::kManifestAsset;
    });
    if (asset == header->assets.end())
        throw VorexAssetException(Platform::FormatText(kBadManifestBundle, {path, Format::kManifestAssetName}));
    // Parse checked that the asset's data lies inside the bytes.
    auto manifest = Format::ParseManifest(std::span(bytes).subspan(static_cast<std::size_t>(asset->dataOffset),
                                                                   static_cast<std::size_t>(asset->dataSize)),
                                          error);
    if (!manifest)
        throw VorexAssetException(Platform::FormatText(kBadManifestBundle, {path, error}));
    // The manifest lives on the heap, so the raw pointers in m_byName stay valid when m_manifests
    // grows, and in a copy of this object, which shares the manifests.
    auto held = std::make_shared<const Manifest>(std::move(*manifest));
    // try_emplace leaves an existing name alone; this is what gives the folder taken earlier
    // precedence, so the order of the Take calls matters.
    for (std::size_t i = 0; i < held->size(); ++i)
        m_byName.try_emplace((*held)[i].name, held.get(), i);
    m_manifests.push_back(std::move(held));
}

std::vector<std::string> AssetBundleManifestAssemble::GetAllAssetBundles() const {
    std::vector<std::pair<std::u16string, std::string>> names;
    // Sorting the UTF-8 bytes would give another order: U+1F600 begins with the unit D83D and
    // sorts before U+FF21 in UTF-16, but after it in UTF-8.
    for (const auto& [name, where] : m_byName)
        names.emplace_back(Platform::Utf::ToUtf16(name), name); // invalid bytes read strictly
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    for (auto& [units, name] : names)
        out.push_back(std::move(name));
    return out;
}

Platform::Hash128 AssetBundleManifestAssemble::GetAssetBundleHash(const std::string& name) const {
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? Platform::Hash128{} : (*it->second.first)[it->second.second].hash;
}

std::vector<std::string> AssetBundleManifestAssemble::GetDirectDependencies(const std::string& name) const {
    std::vector<std::string> out;
    if (const auto it = m_byName.find(name); it != m_byName.end()) {
        const Manifest& manifest = *it->second.first;
        // Indices count within the manifest that answered for the name, so they must be resolved
        // there, even if another manifest answers for the dependency itself.
        for (auto index : manifest[it->second.second].dependencies)
            out.push_back(manifest[index].name); // in range: ParseManifest checked every index
    }
    return out;
}

} // namespace Vorex::Framework::Asset
