#include "framework/core/filesystem/OuterPackageSource.h"

#include "framework/core/filesystem/OuterPackage.h"
#include "framework/core/filesystem/VirtualPath.h"
#include "framework/core/utility/FileUtil.h"
#include "framework/core/utility/PathUtil.h"
#include "platform/io/FileStream.h"
#include "platform/io/FileSystem.h"

namespace Vorex::Core::FileSystem {

namespace {

// The real path of a virtual path, or none before the writable package has a root. Refused when a symbolic
// link inside the root leads it out. `seen` gets what the confinement's walk found of the path (untouched when
// there is no path).
std::optional<std::string> WritablePath(std::string_view virtualPath, VirtualPath::Seen* seen = nullptr) {
    VirtualPath::RefuseEscape(virtualPath);
    if (!OuterPackage::IsInitialized())
        return std::nullopt;
    const std::string real = OuterPackage::GetRealPath(Framework::PathUtil::FormatPathSeparator(virtualPath));
    VirtualPath::Seen unused;
    return VirtualPath::Confine(OuterPackage::GetRootPath(), real, seen ? *seen : unused);
}

// The walk has already looked at every part of the path, so the file's own stat is only needed when a link lies
// on the way.
std::optional<std::string> ExistingFile(std::string_view virtualPath) {
    VirtualPath::Seen seen;
    auto path = WritablePath(virtualPath, &seen);
    if (!path)
        return std::nullopt;
    const bool exists = seen == VirtualPath::Seen::Unknown ? Platform::FileSystem::Exists(*path)
                                                           : seen == VirtualPath::Seen::NotDirectory;
    if (exists)
        return path;
    return std::nullopt;
}

} // namespace

bool OuterPackageSource::ExistsFile(std::string_view virtualPath) const {
    return ExistingFile(virtualPath).has_value();
}

bool OuterPackageSource::ExistsDirectory(std::string_view virtualPath) const {
    VirtualPath::Seen seen;
    const auto path = WritablePath(virtualPath, &seen);
    if (!path)
        return false;
    return seen == VirtualPath::Seen::Unknown ? Platform::FileSystem::DirectoryExists(*path)
                                              : seen == VirtualPath::Seen::Directory;
}

std::unique_ptr<Platform::Stream> OuterPackageSource::OpenRead(std::string_view virtualPath) const {
    const auto file = ExistingFile(virtualPath);
    if (!file)
        return nullptr;
    return std::make_unique<Platform::FileStream>(*file, Platform::FileMode::Open, Platform::FileAccess::Read);
}

std::optional<std::vector<std::uint8_t>> OuterPackageSource::ReadAllBytes(std::string_view virtualPath) const {
    const auto file = ExistingFile(virtualPath);
    if (!file)
        return std::nullopt;
    return FileUtil::LoadFileBytes(*file);
}

std::optional<std::int64_t> OuterPackageSource::GetFileSize(std::string_view virtualPath) const {
    const auto file = ExistingFile(virtualPath);
    if (!file)
        return std::nullopt;
    return Platform::FileStream(*file, Platform::FileMode::Open, Platform::FileAccess::Read).Length();
}

std::optional<std::string> OuterPackageSource::GetRealPath(std::string_view virtualPath) const {
    // OuterPackage::Exists follows its own file table when it has one: what the walk saw is not asked for.
    const auto real = WritablePath(virtualPath);
    if (!real || !OuterPackage::Exists(Framework::PathUtil::FormatPathSeparator(virtualPath)))
        return std::nullopt;
    return real;
}

std::optional<FileSource::Location> OuterPackageSource::Locate(std::string_view virtualPath) const {
    auto file = ExistingFile(virtualPath);
    if (!file)
        return std::nullopt;
    return Location{std::move(*file), 0};
}

} // namespace Vorex::Core::FileSystem
