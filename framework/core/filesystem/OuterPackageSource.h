// framework/core/filesystem/OuterPackageSource.h
//
// OuterPackageSource — the writable package (OuterPackage) as a FileSource. It holds what OuterPackage's
// folder holds on disk: a path maps to OuterPackage::GetRealPath (through the redirect table when there is
// one) and a file is there when a plain file exists at that real path. Before OuterPackage::Init it holds
// nothing. Misses are never logged.
// NOTE: GetRealPath asks OuterPackage::Exists, which answers from the redirect table without the disk when
// there is one; the other methods look at the disk. Without a table both agree.
// An escaping path ("..", NUL) raises VirtualPathRefused: a real folder must never be left.
// Threads: any thread; it keeps no state of its own.
#pragma once
#include "framework/core/filesystem/FileSource.h"

namespace Vorex::Core::FileSystem {

class OuterPackageSource final : public FileSource {
public:
    bool ExistsFile(std::string_view virtualPath) const override;
    bool ExistsDirectory(std::string_view virtualPath) const override;
    // A read-only FileStream (open mode, shared reading).
    std::unique_ptr<Platform::Stream> OpenRead(std::string_view virtualPath) const override;
    std::optional<std::vector<std::uint8_t>> ReadAllBytes(std::string_view virtualPath) const override;
    std::optional<std::int64_t> GetFileSize(std::string_view virtualPath) const override;
    std::optional<std::string> GetRealPath(std::string_view virtualPath) const override;
    // The real file, offset 0.
    std::optional<Location> Locate(std::string_view virtualPath) const override;
};

} // namespace Vorex::Core::FileSystem
