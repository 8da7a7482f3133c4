// framework/asset/catalogue/CatalogueFormat.h
//
// The file names of a build's bundle catalogues (all under the bundle folder, PathUtil::GetBundleRelativePath)
// and what the per-bundle and text manifests hold, shared by the catalogue reader and the build-side writer.
#pragma once

namespace Vorex::Framework::Asset::CatalogueFormat {

inline constexpr const char* kBundleManifestFile = "vorexBundleManifest.txt";
inline constexpr const char* kAssetMapFile = "assetMapName.txt";
inline constexpr const char* kUnloadableFile = "unloadableBundles.txt";
inline constexpr const char* kBundle2AtlasFile = "bundle2Atlas.txt";
// The engine's text manifest of the main bundle (the last fallback for dependencies).
inline constexpr const char* kTextManifestFile = "Android.manifest";
// The per-bundle manifest files: "<bundle>.manifest", the CRC on the second line ("CRC: <decimal>").
inline constexpr const char* kManifestExtension = ".manifest";
inline constexpr const char* kManifestPattern = "*.manifest";
inline constexpr const char* kManifestVersionLine = "ManifestFileVersion: 0";
inline constexpr const char* kCrcLinePrefix = "CRC: ";
// Text manifest lines, compared after trimming.
inline constexpr const char* kInfoPrefix = "Info_";
inline constexpr const char* kDependencyPrefix = "Dependency_";
// The sprite map's file name; nothing reads it.
inline constexpr const char* kSpriteAtlasMapFile = "SpriteAtlasMap.bytes";

} // namespace Vorex::Framework::Asset::CatalogueFormat
