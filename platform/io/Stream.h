// platform/io/Stream.h
//
// Byte streams as the framework uses them: files, memory, package entries and decompressing readers.
// A read may return fewer bytes than asked before the end; 0 means the end of the stream.
// Failures raise the errors of IOException.h. A stream is used by one thread at a time.
#pragma once
#include <cstdint>
#include <span>

namespace Platform {

enum class SeekOrigin { Begin, Current, End };

class Stream {
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;
    // Length in bytes. Raises IOException on a stream that cannot seek.
    virtual std::int64_t Length() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

    // Reads up to buffer.size() bytes; returns how many arrived, 0 at the end.
    virtual std::int32_t Read(std::span<std::uint8_t> buffer) = 0;
    virtual void Write(std::span<const std::uint8_t> buffer) = 0;
    // Returns the new position. Raises IOException on a stream that cannot seek.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void Flush() {}
    virtual void Close() {}
};

} // namespace Platform
