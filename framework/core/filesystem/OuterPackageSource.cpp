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
// link inside the root leads it out.
std::optional<std::string> WritablePath(std::string_view virtualPath) {
    VirtualPath::RefuseEscape(virtualPath);
    if (!OuterPackage::IsInitialized())
        return std::nullopt;
    return VirtualPath::Confine(OuterPackage::GetRootPath(),
                                OuterPackage::GetRealPath(Framework::PathUtil::FormatPathSeparator(virtualPath)));
}

std::optional<std::string> ExistingFile(std::string_view virtualPath) {
    auto path = WritablePath(virtualPath);
    if (path && Platform::FileSystem::Exists(*path))
        return path;
    return std::nullopt;
}

} // namespace

bool OuterPackageSource::ExistsFile(std::string_view virtualPath) const {
    return ExistingFile(virtualPath).has_value();
}

bool OuterPackageSource::ExistsDirectory(std::string_view virtualPath) const {
    const auto path = WritablePath(virtualPath);
    return path && Platform::FileSystem::DirectoryExists(*path);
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
