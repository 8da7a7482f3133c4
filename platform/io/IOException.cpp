/*
 * Builds one message from the operation, the path and the system's text for the errno value, then
 * throws the exception type that fits; each branch of the switch throws, so control never comes
 * back to the caller.
 */
#include "platform/io/IOException.h"

#include <cerrno>
#include <cstring>

namespace Platform {

void ThrowIOError(int errnoValue, const std::string& operation, const std::string& path, bool isDirectory) {
    std::string message = operation + " '" + path + "': " + std::strerror(errnoValue);
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        // ENOTDIR counts as a missing directory even when isDirectory is false; only ENOENT goes
        // by the flag.
        if (isDirectory || errnoValue == ENOTDIR)
            throw DirectoryNotFoundException(message, errnoValue);
        throw FileNotFoundException(message, errnoValue);
    case EACCES:
    case EPERM:
    case EROFS:
        throw UnauthorizedAccessException(message, errnoValue);
    case ENOSPC:
        throw IOException(message, HResult::DiskFull, errnoValue);
    case EDQUOT:
        throw IOException(message, HResult::HandleDiskFull, errnoValue);
    case EEXIST:
        throw IOException(message, HResult::FileExists, errnoValue);
    default:
        throw IOException(message, HResult::IOError, errnoValue);
    }
}

} // namespace Platform
