// platform/io/FileStream.h
//
// A file opened for reading and/or writing, unbuffered: every Write goes straight to the file, so a
// full disk raises IOException(HResult::DiskFull) from the Write that hit it, never later or silently.
// Failures raise the IOException family through ThrowIOError; wrong mode/access pairs raise
// std::invalid_argument. One thread at a time (Stream contract).
#pragma once
#include <cstdint>
#include <string>

#include "platform/io/Stream.h"

namespace Platform {

enum class FileMode {
    CreateNew,    // create; an existing file is an error (HResult::FileExists)
    Create,       // create or truncate
    Open,         // must exist (FileNotFoundException / DirectoryNotFoundException)
    OpenOrCreate, // open, creating when missing
    Truncate,     // must exist; emptied (needs write access)
    Append,       // open or create, positioned at the end; write-only, no seeking before the old end
};

enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };

// Whether opening may follow a symbolic link at the path's last part. Refuse opens with O_NOFOLLOW, so a link
// planted after a confinement check cannot redirect the write (the open fails with an IOException).
enum class FileLinks { Follow, Refuse };

class FileStream : public Stream {
public:
    // Access defaults to Write for Append and ReadWrite otherwise.
    FileStream(const std::string& path, FileMode mode);
    FileStream(const std::string& path, FileMode mode, FileAccess access, FileLinks links = FileLinks::Follow);
    ~FileStream() override; // closes; a close error is swallowed here (call Close() to see it)
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool CanRead() const override;
    bool CanSeek() const override;
    bool CanWrite() const override;
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    // Up to buffer.size() bytes from `offset`, leaving the position where it is (pread). Since it shares no
    // position, several threads may call it at once on one open stream (and nothing else meanwhile).
    std::int32_t ReadAt(std::span<std::uint8_t> buffer, std::int64_t offset) const;
    // Writes all of `buffer` or raises; a short write is retried until the file system refuses.
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void Flush() override {} // unbuffered: nothing is held back
    // Raises if the kernel reports a failure on close. Further calls raise ObjectDisposedException.
    void Close() override;

    // Cuts or extends the file; the position is kept (clamped to the new length).
    void SetLength(std::int64_t length);
    // Forces the written data to the device (fsync).
    void Sync();
    const std::string& Name() const { return m_path; }
    bool IsClosed() const { return m_fd < 0; }

private:
    void CheckOpen() const;

    std::string m_path;
    int m_fd = -1;
    FileAccess m_access;
    std::int64_t m_appendStart = -1; // Append mode: no seeking before this offset
};

} // namespace Platform
