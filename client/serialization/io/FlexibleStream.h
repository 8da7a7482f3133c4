// client/serialization/io/FlexibleStream.h
//
// FlexibleStream — an in-memory byte stream whose store can be swapped in place (ChangeBuffer, Reset), so the
// compression manager reuses one stream for every call. The stream's data runs from `origin` to `length` in its
// store; Position and Length count from `origin`.
// - The store is the stream's own array, or the caller's bytes (a vector or a segment of an array) viewed in place:
//   writes land in the caller's bytes until the stream outgrows them and moves to an array of its own. The caller
//   keeps viewed bytes alive and unmoved while the stream uses them.
// - A segment (array, offset, count) is exactly those bytes: reads stop at offset + count and growing past them
//   moves the data to an array of the stream's own, so the bytes after the segment are never read or written.
// - After Close (Dispose), reads, ReadByte, Seek and the Length, Position and Capacity getters report "stream is
//   closed" to the error log and carry on; Write and WriteByte raise InvalidOperationException.
// - Array-form arguments name themselves in their errors; the pointer forms trust their pointer.
// Threads: one thread at a time (the compression manager's locks serialise its streams).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/io/Stream.h"

namespace Kavo::Shared::IO {

class FlexibleStream : public Platform::Stream {
public:
    static constexpr std::int32_t MemStreamMaxLength = 2147483647;

    // Log texts and error messages.
    static constexpr const char* kStreamIsClosed = "stream is closed";
    static constexpr const char* kNotExpandable = "FlexibleStream is not expandable";
    static constexpr const char* kThisStreamIsClosed = "this stream is closed";
    static constexpr const char* kBufferIsNull = "buffer == null";
    static constexpr const char* kNull = "null";
    static constexpr const char* kOffsetNegative = "offset < 0";
    static constexpr const char* kCountNegative = "count < 0";
    static constexpr const char* kInvalidBufferLength = "invalid buffer length";
    static constexpr const char* kCannotBeNegative = "cannot be negative";
    static constexpr const char* kInvalidLength = "invalid length";
    static constexpr const char* kStreamTooLong = "Stream Too Long";
    static constexpr const char* kCapacityTooLong = "Stream too long, value < capacity of stream is invalid";
    static constexpr const char* kCapacityBelowLength = "value < capcacity is invalid";
    static constexpr const char* kPositionNegative = "value < 0 is invalid";
    static constexpr const char* kPositionTooLarge = "value > stream length is invalid";
    static constexpr const char* kSeekTooLarge = "offset > stream length is invalid";
    static constexpr const char* kSeekBeforeBegin = "offset < 0 from the beginning of stream is invalid";
    static constexpr const char* kSeekBeforeOrigin = "offset is before the stream which is invalid";
    static constexpr const char* kInvalidSeekOrigin = "invalid seek origin";
    static constexpr const char* kLengthTooBig = "value is too big";
    static constexpr const char* kLengthOutOfRange = "value does not fit the length (out of range)";
    static constexpr const char* kBufferNotExposable = "UnauthorizedAccess to get member buffer";
    // Names of the arguments that errors blame.
    static constexpr const char* kInternalBufferArg = "internalBuffer";
    static constexpr const char* kBufferArg = "buffer";
    static constexpr const char* kOffsetArg = "offset";
    static constexpr const char* kCountArg = "count";
    static constexpr const char* kValueArg = "value";
    static constexpr const char* kLocArg = "loc";

    // Over the shared empty array.
    FlexibleStream();
    // Over an array of the stream's own.
    explicit FlexibleStream(std::vector<std::uint8_t> internalBuffer);
    // Over the caller's array; a null one raises ArgumentNullException("internalBuffer", "buffer == null").
    explicit FlexibleStream(std::vector<std::uint8_t>* internalBuffer);
    // Over the segment [offset, offset + count) of the caller's array, positioned at its start. A segment outside
    // the array raises ArgumentOutOfRangeException("offset" or "count").
    FlexibleStream(std::span<std::uint8_t> array, std::int32_t offset, std::int32_t count);
    FlexibleStream(const FlexibleStream&) = delete;
    FlexibleStream& operator=(const FlexibleStream&) = delete;

    // Switch the store in place to a segment of the caller's array (as the segment constructor) and reopen.
    void ChangeBuffer(std::span<std::uint8_t> data, std::int32_t offset, std::int32_t count);
    void ChangeBuffer(std::span<std::uint8_t> segment);
    // Empty again at origin 0, the store kept, reopened.
    void Reset();

    bool CanRead() const override { return isOpen; }
    bool CanSeek() const override { return isOpen; }
    bool CanWrite() const override { return isOpen; }
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    // 0 <= value, and origin + value within MemStreamMaxLength, else ArgumentOutOfRangeException("value").
    void SetPosition(std::int64_t value) override;
    std::int32_t Capacity() const;
    // A value below the data's end raises ArgumentOutOfRangeException("value"); a stream that is not expandable
    // logs kNotExpandable and keeps its store.
    void SetCapacity(std::int32_t value);

    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    std::int32_t Read(std::vector<std::uint8_t>* buffer, std::int32_t offset, std::int32_t count);
    std::int32_t Read(std::uint8_t* buffer, std::int32_t offset, std::int32_t count);
    // The next byte, or -1 at the end.
    std::int32_t ReadByte();
    void Write(std::span<const std::uint8_t> buffer) override;
    void Write(const std::vector<std::uint8_t>* buffer, std::int32_t offset, std::int32_t count);
    // `count` must not be negative (ArgumentOutOfRangeException("count")).
    void Write(const std::uint8_t* buffer, std::int32_t offset, std::int32_t count);
    void WriteByte(std::uint8_t value);
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin loc) override;
    // Grows or cuts the data to `value` bytes; new bytes are zero; a position beyond the new end moves to it.
    void SetLength(std::int64_t value);
    void Flush() override {}
    void Close() override { Dispose(true); }
    void Dispose(bool disposing);

    // The data, origin to length.
    std::vector<std::uint8_t> ToArray() const;
    // The whole store; UnauthorizedAccessException when the stream does not expose it.
    std::span<std::uint8_t> GetBuffer() const;
    // The data in place, origin to length, when exposable.
    bool TryGetBuffer(std::span<std::uint8_t>& buffer) const;

private:
    void View(std::uint8_t* store, std::int32_t offset, std::int32_t count);
    bool EnsureCapacity(std::int32_t value);
    void ReportIfClosed() const;
    void CopyIn(const std::uint8_t* source, std::int32_t count);

    std::uint8_t* internalBuffer = nullptr; // the store: ownedBuffer's bytes or the caller's
    std::vector<std::uint8_t> ownedBuffer;  // the store when the stream made or was given it
    std::int32_t origin = 0;                // where the data begins in the store
    std::int32_t position = 0;              // absolute index in the store
    std::int32_t length = 0;                // one past the last byte of data (absolute)
    std::int32_t capacity = 0;              // usable size of the store
    bool expandable = true;
    bool exposable = true;
    bool isOpen = true;
    std::uint32_t maxLength = 2147483648u;
};

} // namespace Kavo::Shared::IO
