// tools/content-builder/BundleBuilder.h
//
// BundleBuilder — writes a build's asset bundles and their catalogues as a release build lays them out in the
// bundle folder ("Bundles/<platform>/"): one container file per bundle (platform/bundles/BundleFormat.h), the
// bundle manifest "vorexBundleManifest.txt" (names sorted by their UTF-8 bytes, dependency indices computed after
// the sort), the asset map "assetMapName.txt", the unloadable list, a "<bundle>.manifest" per bundle with the CRC
// line, the engine's own manifest in the main bundle named after the platform, and the engine's text manifest.
// Input is a bundle description (assets with their kind and bytes per bundle, dependencies); output is the list
// of files, by name relative to the bundle folder, ready for a PackageDescription or a folder.
// Errors: std::invalid_argument for a description that cannot be built (a bundle named twice, an unknown
// dependency), the platform's IOException family from writing a folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content-builder/PackageBuilder.h"

namespace Vorex::Tools::ContentBuilder {

struct BundleAssetDescription {
    // The path the game asks for ("Assets/UI/Icons/Sword.png"); the asset's name in the bundle and its key in
    // the asset map is the lower-cased file name. A scene keeps its whole path, case kept, as its name in the
    // bundle ("Assets/Scenes/Login.scene"), the name the engine lists.
    std::string path;
    std::vector<std::uint8_t> bytes;
    // An asset kind of the engine (Platform::BundleFormat::kTextAsset, ...).
    std::string type = "TextAsset";
};

struct BundleDescription {
    std::string name;
    std::vector<BundleAssetDescription> assets;
    // Direct dependencies, by bundle name.
    std::vector<std::string> dependencies;
};

struct BundleBuildDescription {
    // Names the main bundle that holds the engine's manifest.
    std::string platformName = "Android";
    std::vector<BundleDescription> bundles;
    std::vector<std::string> unloadableBundles;
    bool recordHashes = true;
    // Also list every asset by its lower-cased path (the asset map's P2b).
    bool writePathMap = false;
    // Which catalogues to write; a test leaves one out to reach a reader's fallback.
    bool writeBundleManifest = true;
    bool writeAssetMap = true;
    bool writeUnloadableList = true;
    bool writeEngineManifest = true;
    bool writeTextManifest = true;
    bool writeBundleManifestFiles = true;
};

struct BuiltBundleFile {
    std::string name; // relative to the bundle folder
    std::vector<std::uint8_t> bytes;
    bool isBundle = false; // a container file (what obfuscation applies to)
};

class BundleBuilder {
public:
    static std::vector<BuiltBundleFile> Build(const BundleBuildDescription& description);

    // Writes the files into `folder` (created as needed). With `obfuscate`, every container file is written as
    // the obfuscated copy (AssetUtils::ObfuscateCopyBundle), replacing what was there.
    static void WriteFolder(const std::vector<BuiltBundleFile>& files, const std::string& folder, bool obfuscate);

    // The files as package files under `bundleFolder` ("Bundles/Android/"), packed into content file 0 when
    // `packed` (as a release build packs its bundles), else loose entries.
    static std::vector<PackageFile> ToPackageFiles(const std::vector<BuiltBundleFile>& files,
                                                   const std::string& bundleFolder, bool packed);

    // A bundle description from a folder: each folder of `folder` is a bundle holding every file below it (the
    // asset's path is its path relative to the bundle's folder; JSON descriptions of templates, scenes, sprites,
    // atlases, materials, meshes and shaders become those kinds, tools/content-builder/AssetJson.h); a
    // "dependencies.txt" in a bundle's folder lists its dependencies one per line; "unloadable.txt" in `folder` lists
    // the unloadable bundles. Folders in name order.
    static constexpr const char* kDependenciesFile = "dependencies.txt";
    static constexpr const char* kUnloadableFile = "unloadable.txt";
    static BundleBuildDescription ReadBundleFolder(const std::string& folder, const std::string& platformName);

    // The text of a per-bundle manifest file: "ManifestFileVersion: 0", then "CRC: <crc>".
    static std::string ManifestFileText(std::uint32_t crc);
    // CRC-32 (zlib's) of a bundle file.
    static std::uint32_t Crc(const std::vector<std::uint8_t>& bytes);
};

} // namespace Vorex::Tools::ContentBuilder
