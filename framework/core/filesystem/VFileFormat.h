// framework/core/filesystem/VFileFormat.h
//
// The names that lay out a built-in package with combined content files: its writer (the content builder)
// and its reader (InnerPackage, VFileIndex) share them. Format only: no runtime code.
#pragma once

namespace Vorex::Core::FileSystem::VFileFormat {

// The index of the combined content files (schema VFileIndex.fbs), under the assets folder.
inline constexpr const char* kIndexFileName = "_vfileIndexV2.fb";
// Content file n is named this prefix followed by n.
inline constexpr const char* kContentFilePrefix = "_vfileContent";
// The archive folder that holds the package's assets.
inline constexpr const char* kArchiveAssetsPrefix = "assets/";

} // namespace Vorex::Core::FileSystem::VFileFormat
