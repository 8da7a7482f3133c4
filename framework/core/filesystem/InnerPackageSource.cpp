/*
 * Answers the FileSource questions from the built-in package by passing each call on to
 * InnerPackage's static lookups, with no state of its own. Existence, open and read go through
 * unchanged. Size, real path and location add an existence check, so that a miss comes back as
 * none and not as 0 or as a path that leads nowhere.
 */
#include "framework/core/filesystem/InnerPackageSource.h"

#include "framework/core/filesystem/InnerPackage.h"
#include "framework/core/utility/PathUtil.h"

namespace Vorex::Core::FileSystem {

bool InnerPackageSource::ExistsFile(std::string_view virtualPath) const {
    return InnerPackage::ExistsFile(virtualPath);
}

bool InnerPackageSource::ExistsDirectory(std::string_view virtualPath) const {
    return InnerPackage::ExistsDirectory(virtualPath);
}

std::unique_ptr<Platform::Stream> InnerPackageSource::OpenRead(std::string_view virtualPath) const {
    return InnerPackage::OpenReadStream(virtualPath);
}

std::optional<std::vector<std::uint8_t>> InnerPackageSource::ReadAllBytes(std::string_view virtualPath) const {
    return InnerPackage::ReadAllBytes(virtualPath);
}

std::optional<std::int64_t> InnerPackageSource::GetFileSize(std::string_view virtualPath) const {
    const std::int64_t size = InnerPackage::GetFileSize(virtualPath);
    // InnerPackage answers 0 for a miss (logged) and for an empty file alike.
    if (size == 0 && !InnerPackage::ExistsFile(virtualPath))
        return std::nullopt;
    return size;
}

std::optional<std::string> InnerPackageSource::GetRealPath(std::string_view virtualPath) const {
    const std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    // GetFullPath only joins strings and would give a path for a missing file too, so existence is
    // settled first.
    if (!InnerPackage::ExistsFile(path))
        return std::nullopt;
    return InnerPackage::GetFullPath(path);
}

std::optional<FileSource::Location> InnerPackageSource::Locate(std::string_view virtualPath) const {
    const std::string path = Framework::PathUtil::FormatPathSeparator(virtualPath);
    if (!InnerPackage::ExistsFile(path))
        return std::nullopt;
    const std::string fullPath = InnerPackage::GetFullPath(path);
    Location location;
    // False covers two cases, a loose entry and a packed file whose content file was refused. The
    // index lookup that follows tells them apart, so the order of these steps matters.
    if (InnerPackage::TryGetFileEntry(fullPath, location.filePath, location.offset))
        return location;
    // Packed, but its content file was refused (TryGetFileEntry logged why): no place to read it from.
    if (InnerPackage::IndexContains(path))
        return std::nullopt;
    return Location{fullPath, 0};
}

} // namespace Vorex::Core::FileSystem
