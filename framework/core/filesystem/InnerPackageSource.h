// framework/core/filesystem/InnerPackageSource.h
//
// InnerPackageSource — the built-in package (InnerPackage) as a FileSource, in whatever form the package stores a
// file: packed into a combined content file, a loose entry of the base or the split archive, or packed into
// the patch expansion file. Each method is InnerPackage's own lookup, so a miss is logged exactly as
// InnerPackage logs it (open, read and size log kCantFindFile; the existence checks log nothing).
// Location: a packed file lies in its content file (or the patch expansion file) at its offset; a loose
// entry is its own built-in full path at offset 0; a packed file whose content file is missing or too short
// has none (logged).
// Threads: as InnerPackage: any thread once Init has run.
#pragma once
#include "framework/core/filesystem/FileSource.h"

namespace Vorex::Core::FileSystem {

class InnerPackageSource final : public FileSource {
public:
    bool ExistsFile(std::string_view virtualPath) const override;
    bool ExistsDirectory(std::string_view virtualPath) const override;
    // A packed file comes as a SubStream of its content file.
    std::unique_ptr<Platform::Stream> OpenRead(std::string_view virtualPath) const override;
    std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath) const override;
    std::optional<std::int64_t> GetFileSize(std::string_view virtualPath) const override;
    // InnerPackage::GetFullPath.
    std::optional<std::string> GetRealPath(std::string_view virtualPath) const override;
    std::optional<Location> Locate(std::string_view virtualPath) const override;
};

} // namespace Vorex::Core::FileSystem
