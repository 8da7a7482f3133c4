/*
 * Wraps one POSIX file descriptor: the constructor checks the arguments, opens the file and
 * settles the append limit, and the other methods work on that descriptor until it is closed. A
 * non-negative m_fd means open, and CheckOpen turns use after Close into an exception. The current
 * position is held by the kernel, not by the object, so Read, Write and Seek all move the same
 * offset while ReadAt leaves it alone. m_appendStart stays -1 outside Append mode, which switches
 * off the append checks in Seek and SetLength.
 */
#include "platform/io/FileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/io/IOException.h"

namespace Platform {

namespace {

FileAccess DefaultAccess(FileMode mode) {
    return mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite;
}

// The enum values act as bits: ReadWrite is 3, so masking with Write (2) or Read (1) is non-zero
// for both.
bool HasWrite(FileAccess a) {
    return (static_cast<int>(a) & static_cast<int>(FileAccess::Write)) != 0;
}
bool HasRead(FileAccess a) {
    return (static_cast<int>(a) & static_cast<int>(FileAccess::Read)) != 0;
}

// ENOENT on open means either the file or a folder on the way is missing; the caller tells them apart.
bool ParentExists(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    // For "/a.txt" the slash is at 0 and substr would give an empty string, so the root is named
    // explicitly.
    std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FileStream::FileStream(const std::string& path, FileMode mode) : FileStream(path, mode, DefaultAccess(mode)) {}

FileStream::FileStream(const std::string& path, FileMode mode, FileAccess access, FileLinks links)
    : m_path(path), m_access(access) {
    if (path.empty())
        throw std::invalid_argument("FileStream: empty path");
    // The pairs are checked before open, so a refused call has not created or emptied a file.
    const bool write = HasWrite(access);
    if (!write && (mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate ||
                   mode == FileMode::Append))
        throw std::invalid_argument("FileStream: mode needs write access: " + path);
    if (mode == FileMode::Append && HasRead(access))
        throw std::invalid_argument("FileStream: Append is write-only: " + path);

    int flags = O_CLOEXEC | (links == FileLinks::Refuse ? O_NOFOLLOW : 0);
    // The access modes are alternatives rather than bits to combine: O_RDONLY with O_WRONLY does
    // not make O_RDWR.
    flags |= access == FileAccess::ReadWrite ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
    switch (mode) {
    case FileMode::CreateNew:
        // O_EXCL makes the existence test and the creation one step, so two creators cannot both
        // succeed.
        flags |= O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileMode::Open:
        break;
    case FileMode::OpenOrCreate:
    case FileMode::Append:
        flags |= O_CREAT;
        break;
    case FileMode::Truncate:
        flags |= O_TRUNC;
        break;
    }
    do {
        m_fd = ::open(path.c_str(), flags, 0666);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) {
        // Saved first, because the stat in ParentExists can overwrite errno.
        int err = errno;
        ThrowIOError(err, "Open", path, err == ENOENT && !ParentExists(path));
    }
    struct stat st {};
    // The kernel lets a folder be opened read-only, so that case has to be caught after the open.
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        // A constructor that throws never reaches its own destructor, so each failure after the
        // open closes the descriptor by hand.
        m_fd = -1;
        ThrowIOError(EISDIR, "Open", path);
    }
    if (mode == FileMode::Append) {
        // For a file of 100 bytes this gives 100, both the starting position and the lowest one
        // Seek accepts later.
        m_appendStart = ::lseek(m_fd, 0, SEEK_END);
        if (m_appendStart < 0) {
            int err = errno;
            ::close(m_fd);
            m_fd = -1;
            ThrowIOError(err, "Seek", path);
        }
    }
}

FileStream::~FileStream() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void FileStream::CheckOpen() const {
    if (m_fd < 0)
        throw ObjectDisposedException("FileStream is closed: " + m_path);
}

bool FileStream::CanRead() const {
    return m_fd >= 0 && HasRead(m_access);
}
bool FileStream::CanSeek() const {
    return m_fd >= 0;
}
bool FileStream::CanWrite() const {
    return m_fd >= 0 && HasWrite(m_access);
}

std::int64_t FileStream::Length() const {
    CheckOpen();
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowIOError(errno, "Stat", m_path);
    return st.st_size;
}

std::int64_t FileStream::Position() const {
    CheckOpen();
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowIOError(errno, "Seek", m_path);
    return pos;
}

std::int32_t FileStream::Read(std::span<std::uint8_t> buffer) {
    CheckOpen();
    if (!HasRead(m_access))
        throw NotSupportedException("FileStream opened without read access: " + m_path);
    // Capped so the count fits the 32-bit result; a larger buffer is filled only in part. A result
    // of 0 for a non-empty buffer means end of file.
    std::size_t want = buffer.size() > 0x7fffffffu ? 0x7fffffffu : buffer.size();
    for (;;) {
        ssize_t n = ::read(m_fd, buffer.data(), want);
        if (n >= 0)
            return static_cast<std::int32_t>(n);
        if (errno != EINTR)
            ThrowIOError(errno, "Read", m_path);
    }
}

std::int32_t FileStream::ReadAt(std::span<std::uint8_t> buffer, std::int64_t offset) const {
    CheckOpen();
    if (!HasRead(m_access))
        throw NotSupportedException("FileStream opened without read access: " + m_path);
    std::size_t want = buffer.size() > 0x7fffffffu ? 0x7fffffffu : buffer.size();
    for (;;) {
        ssize_t n = ::pread(m_fd, buffer.data(), want, static_cast<off_t>(offset));
        if (n >= 0)
            return static_cast<std::int32_t>(n);
        if (errno != EINTR)
            ThrowIOError(errno, "Read", m_path);
    }
}

void FileStream::Write(std::span<const std::uint8_t> buffer) {
    CheckOpen();
    if (!HasWrite(m_access))
        throw NotSupportedException("FileStream opened without write access: " + m_path);
    const std::uint8_t* p = buffer.data();
    std::size_t left = buffer.size();
    // If 10 bytes are asked for and the kernel takes 6, the next round offers the remaining 4.
    // When a later round raises, the bytes already taken stay in the file.
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowIOError(errno, "Write", m_path);
        }
        if (n == 0) // a file system that takes nothing and reports no error: treat as full
            ThrowIOError(ENOSPC, "Write", m_path);
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    CheckOpen();
    int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    // The absolute target serves only the checks below; lseek still gets the original offset and
    // origin. With an append start of 100 and a length of 150, -50 from the end gives 100 and
    // passes, while -60 gives 90 and is refused.
    std::int64_t target = offset;
    if (origin == SeekOrigin::Current)
        target = Position() + offset;
    else if (origin == SeekOrigin::End)
        target = Length() + offset;
    if (target < 0)
        throw IOException("Seek before the beginning of '" + m_path + "'");
    if (m_appendStart >= 0 && target < m_appendStart)
        throw IOException("Seek before the appended data of '" + m_path + "'");
    off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0)
        ThrowIOError(errno, "Seek", m_path);
    return pos;
}

void FileStream::Close() {
    CheckOpen();
    int fd = m_fd;
    // Cleared before the close, so that even when it fails the destructor cannot close the same
    // number again, by then perhaps another file's.
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowIOError(errno, "Close", m_path);
}

void FileStream::SetLength(std::int64_t length) {
    CheckOpen();
    if (!HasWrite(m_access))
        throw NotSupportedException("FileStream opened without write access: " + m_path);
    if (length < 0)
        throw std::invalid_argument("FileStream::SetLength: negative length");
    if (m_appendStart >= 0 && length < m_appendStart)
        throw IOException("SetLength would cut the appended data of '" + m_path + "'");
    // Read before the cut, so a failure here leaves the file unchanged.
    std::int64_t pos = Position();
    if (::ftruncate(m_fd, length) != 0)
        ThrowIOError(errno, "SetLength", m_path);
    // ftruncate does not move the offset. Cutting to 50 with the position at 80 would make the
    // next write leave a 30-byte gap of zeros. The append check in Seek passes, since length was
    // already tested against the same limit.
    if (pos > length)
        Seek(length, SeekOrigin::Begin);
}

void FileStream::Sync() {
    CheckOpen();
    if (::fsync(m_fd) != 0)
        ThrowIOError(errno, "Sync", m_path);
}

} // namespace Platform
