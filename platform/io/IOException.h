// platform/io/IOException.h
//
// The I/O errors that file and stream operations raise. Each carries the numeric error code
// (an HRESULT-style value) that callers such as the disk-full test read, and the errno it came from.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Platform {

// HRESULT-style codes of the failures the framework tells apart.
namespace HResult {
constexpr std::int32_t FileNotFound = static_cast<std::int32_t>(0x80070002);
constexpr std::int32_t PathNotFound = static_cast<std::int32_t>(0x80070003);
constexpr std::int32_t AccessDenied = static_cast<std::int32_t>(0x80070005);
constexpr std::int32_t HandleDiskFull = static_cast<std::int32_t>(0x80070027);
constexpr std::int32_t FileExists = static_cast<std::int32_t>(0x80070050);
constexpr std::int32_t DiskFull = static_cast<std::int32_t>(0x80070070);
constexpr std::int32_t EndOfStream = static_cast<std::int32_t>(0x80070026);
constexpr std::int32_t IOError = static_cast<std::int32_t>(0x80131620);
constexpr std::int32_t NotSupported = static_cast<std::int32_t>(0x80131515);
constexpr std::int32_t ObjectDisposed = static_cast<std::int32_t>(0x80131622);
} // namespace HResult

class IOException : public std::runtime_error {
public:
    explicit IOException(const std::string& message, std::int32_t hresult = HResult::IOError, int errnoValue = 0)
        : std::runtime_error(message), m_hresult(hresult), m_errno(errnoValue) {}
    std::int32_t HResult() const noexcept { return m_hresult; }
    int Errno() const noexcept { return m_errno; }

private:
    std::int32_t m_hresult;
    int m_errno;
};

class FileNotFoundException : public IOException {
public:
    explicit FileNotFoundException(const std::string& message, int errnoValue = 2)
        : IOException(message, HResult::FileNotFound, errnoValue) {}
};

class DirectoryNotFoundException : public IOException {
public:
    explicit DirectoryNotFoundException(const std::string& message, int errnoValue = 2)
        : IOException(message, HResult::PathNotFound, errnoValue) {}
};

class EndOfStreamException : public IOException {
public:
    explicit EndOfStreamException(const std::string& message) : IOException(message, HResult::EndOfStream) {}
};

// An operation the stream does not offer (seeking or Length on a forward-only reader, writing a
// read-only stream). An IOException, so callers that catch I/O failures catch it too.
class NotSupportedException : public IOException {
public:
    explicit NotSupportedException(const std::string& message) : IOException(message, HResult::NotSupported) {}
};

// A call on a stream after Close().
class ObjectDisposedException : public IOException {
public:
    explicit ObjectDisposedException(const std::string& message) : IOException(message, HResult::ObjectDisposed) {}
};

// Denied access. Not an IOException, as callers catch it apart (FileUtil.EnsureFolder does).
class UnauthorizedAccessException : public std::runtime_error {
public:
    explicit UnauthorizedAccessException(const std::string& message, int errnoValue = 13)
        : std::runtime_error(message), m_errno(errnoValue) {}
    std::int32_t HResult() const noexcept { return HResult::AccessDenied; }
    int Errno() const noexcept { return m_errno; }

private:
    int m_errno;
};

// Raises the exception that matches `errnoValue` for an operation on `path`:
// ENOENT -> FileNotFound/DirectoryNotFound (by `isDirectory`), EACCES/EPERM/EROFS -> UnauthorizedAccess,
// ENOSPC -> IOException(DiskFull), EDQUOT -> IOException(HandleDiskFull), else IOException(IOError).
[[noreturn]] void ThrowIOError(int errnoValue, const std::string& operation, const std::string& path,
                               bool isDirectory = false);

} // namespace Platform
