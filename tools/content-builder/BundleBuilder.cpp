#include "tools/content-builder/BundleBuilder.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "framework/asset/catalogue/AssetMapBundleFB_generated.h"
#include "framework/asset/catalogue/AssetUtils.h"
#include "framework/asset/catalogue/BundleManifestBuild.h"
#include "framework/asset/catalogue/CatalogueFormat.h"
#include "framework/asset/catalogue/CatalogueText.h"
#include "framework/asset/catalogue/UnloadbleAssetBundle_generated.h"
#include "framework/core/utility/TextEncoding.h"
#include "platform/bundles/AssetFormat.h"
#include "platform/bundles/BundleFormat.h"
#include "platform/io/FileSystem.h"
#include "tools/content-builder/AssetJson.h"

namespace Vorex::Tools::ContentBuilder {

namespace {

namespace Asset = Framework::Asset;
namespace Format = Asset::CatalogueFormat;

Platform::Hash128 Md5(const std::vector<std::uint8_t>& bytes) {
    Platform::Hash128 hash;
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), hash.bytes.data(), &size, EVP_md5(), nullptr);
    return hash;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Finished(flatbuffers::FlatBufferBuilder& builder) {
    return {builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize()};
}

// The main bundle's own manifest file: its CRC line, then every bundle with its dependencies.
std::string TextManifest(const BundleBuildDescription& d, std::uint32_t mainCrc) {
    std::string text = std::string(Format::kManifestVersionLine) + "\n" + Format::kCrcLinePrefix +
                       std::to_string(mainCrc) + "\nAssetBundleManifest:\n  AssetBundleInfos:\n";
    for (std::size_t i = 0; i < d.bundles.size(); ++i) {
        const auto& b = d.bundles[i];
        text += "    " + std::string(Format::kInfoPrefix) + std::to_string(i) + ":\n";
        text += "      Name: " + b.name + "\n";
        if (b.dependencies.empty()) {
            text += "      Dependencies: {}\n";
            continue;
        }
        text += "      Dependencies:\n";
        for (std::size_t j = 0; j < b.dependencies.size(); ++j)
            text += "        " + std::string(Format::kDependencyPrefix) + std::to_string(j) + ": " + b.dependencies[j] +
                    "\n";
    }
    return text;
}

} // namespace

std::uint32_t BundleBuilder::Crc(const std::vector<std::uint8_t>& bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        crc = crc32(crc, bytes.data() + done, chunk);
        done += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string BundleBuilder::ManifestFileText(std::uint32_t crc) {
    return std::string(Format::kManifestVersionLine) + "\n" + Format::kCrcLinePrefix + std::to_string(crc) + "\n";
}

std::vector<BuiltBundleFile> BundleBuilder::Build(const BundleBuildDescription& d) {
    std::unordered_map<std::string, std::uint32_t> index;
    for (std::size_t i = 0; i < d.bundles.size(); ++i)
        if (!index.emplace(d.bundles[i].name, static_cast<std::uint32_t>(i)).second)
            throw std::invalid_argument("bundle named twice: " + d.bundles[i].name);

    std::vector<BuiltBundleFile> files;
    std::vector<Platform::BundleFormat::ManifestEntry> engineEntries;
    std::vector<Asset::BundleManifestSourceEntry> sourceEntries;
    std::map<std::string, std::uint32_t> crcs;
    flatbuffers::FlatBufferBuilder map(1024);
    std::vector<flatbuffers::Offset<Asset::AssetHashMapBundleFB>> h2b;
    std::vector<flatbuffers::Offset<Asset::AssetPathMapBundleFB>> p2b;

    for (const auto& b : d.bundles) {
        std::vector<Platform::BundleFormat::AssetContent> contents;
        for (const auto& a : b.assets) {
            const std::string key = Asset::CatalogueText::AssetKey(a.path);
            // The engine knows a scene by its path, case kept; other assets by their key.
            const bool scene = a.type == Platform::BundleFormat::kSceneAsset;
            contents.push_back({scene ? Asset::CatalogueText::Slashed(a.path) : key, a.type, a.bytes});
            h2b.push_back(
                Asset::CreateAssetHashMapBundleFBDirect(map, Asset::AssetUtils::GetHashCode(key), b.name.c_str()));
            if (d.writePathMap) {
                const std::string path = Asset::CatalogueText::LowerAscii(Asset::CatalogueText::Slashed(a.path));
                p2b.push_back(Asset::CreateAssetPathMapBundleFBDirect(map, path.c_str(), b.name.c_str()));
            }
        }
        auto bytes = Platform::BundleFormat::Write(b.name, contents);
        const auto hash = Md5(bytes);
        const auto crc = Crc(bytes);
        Platform::BundleFormat::ManifestEntry entry{b.name, hash, {}};
        for (const auto& dep : b.dependencies) {
            const auto it = index.find(dep);
            if (it == index.end())
                throw std::invalid_argument("bundle " + b.name + " depends on unknown bundle " + dep);
            entry.dependencies.push_back(it->second);
        }
        engineEntries.push_back(std::move(entry));
        sourceEntries.push_back({b.name, hash.ToString(), b.dependencies});
        crcs.emplace(b.name, crc);
        if (d.writeBundleManifestFiles)
            files.push_back({b.name + Format::kManifestExtension, Bytes(ManifestFileText(crc)), false});
        files.push_back({b.name, std::move(bytes), true});
    }

    if (d.writeBundleManifest)
        files.push_back({Format::kBundleManifestFile,
                         Asset::BundleManifestBuild::Build(sourceEntries, d.recordHashes, &crcs), false});
    if (d.writeAssetMap) {
        const auto h = map.CreateVector(h2b);
        const auto p =
            d.writePathMap
                ? map.CreateVector(p2b)
                : flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<Asset::AssetPathMapBundleFB>>>();
        map.Finish(Asset::CreateAssetMapBundleFB(map, h, p));
        files.push_back({Format::kAssetMapFile, Finished(map), false});
    }
    if (d.writeUnloadableList) {
        flatbuffers::FlatBufferBuilder list(256);
        std::vector<flatbuffers::Offset<flatbuffers::String>> names;
        for (const auto& n : d.unloadableBundles)
            names.push_back(list.CreateString(n));
        const auto v = list.CreateVector(names);
        list.Finish(Asset::CreateUnloadbleAssetBundle(list, v));
        files.push_back({Format::kUnloadableFile, Finished(list), false});
    }
    std::uint32_t mainCrc = 0;
    const std::string mainManifest = d.platformName + Format::kManifestExtension;
    if (d.writeEngineManifest) {
        auto main = Platform::BundleFormat::Write(
            d.platformName, {{Platform::BundleFormat::kManifestAssetName, Platform::BundleFormat::kManifestAsset,
                              Platform::BundleFormat::WriteManifest(engineEntries)}});
        mainCrc = Crc(main);
        // On Android the text manifest is the main bundle's own manifest file.
        if (d.writeBundleManifestFiles && mainManifest != Format::kTextManifestFile)
            files.push_back({mainManifest, Bytes(ManifestFileText(mainCrc)), false});
        files.push_back({d.platformName, std::move(main), true});
    }
    if (d.writeTextManifest)
        files.push_back({Format::kTextManifestFile, Bytes(TextManifest(d, mainCrc)), false});
    return files;
}

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    if (!Platform::FileSystem::Exists(path))
        return lines;
    const auto bytes = Platform::FileSystem::ReadAllBytes(path);
    for (auto& line : Core::SplitLines(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        if (!line.empty())
            lines.push_back(std::move(line));
    return lines;
}

} // namespace

BundleBuildDescription BundleBuilder::ReadBundleFolder(const std::string& folder, const std::string& platformName) {
    BundleBuildDescription d;
    d.platformName = platformName;
    d.unloadableBundles = Lines(folder + "/" + kUnloadableFile);
    auto bundleFolders = Platform::FileSystem::GetDirectories(folder, "*", false);
    std::sort(bundleFolders.begin(), bundleFolders.end());
    for (const auto& bundleFolder : bundleFolders) {
        BundleDescription b;
        b.name = bundleFolder.substr(bundleFolder.find_last_of('/') + 1);
        b.dependencies = Lines(bundleFolder + "/" + kDependenciesFile);
        auto files = Platform::FileSystem::GetFiles(bundleFolder, "*", true);
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string relative = file.substr(bundleFolder.size() + 1);
            if (relative == kDependenciesFile)
                continue;
            for (auto& asset : AssetJson::AssetsOfFile(relative, Platform::FileSystem::ReadAllBytes(file)))
                b.assets.push_back(std::move(asset));
        }
        d.bundles.push_back(std::move(b));
    }
    return d;
}

void BundleBuilder::WriteFolder(const std::vector<BuiltBundleFile>& files, const std::string& folder, bool obfuscate) {
    Platform::FileSystem::CreateDirectory(folder);
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.name;
        if (!obfuscate || !f.isBundle) {
            Platform::FileSystem::WriteAllBytes(path, f.bytes);
            continue;
        }
        const std::string plain = path + ".plain";
        Platform::FileSystem::WriteAllBytes(plain, f.bytes);
        Asset::AssetUtils::ObfuscateCopyBundle(plain, path);
        Platform::FileSystem::Delete(plain);
    }
}

std::vector<PackageFile> BundleBuilder::ToPackageFiles(const std::vector<BuiltBundleFile>& files,
                                                       const std::string& bundleFolder, bool packed) {
    std::vector<PackageFile> out;
    for (const auto& f : files) {
        PackageFile p;
        p.virtualPath = bundleFolder + f.name;
        p.bytes = f.bytes;
        p.packed = packed;
        p.deflate = !packed;
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace Vorex::Tools::ContentBuilder
