/*
 * Moves bytes in and out of one store through absolute 32-bit indices, keeping origin <= length <=
 * capacity, while position may stand past length after a seek. Public calls add or subtract origin
 * at the edge, so callers count from 0. The Write overloads and WriteByte end in CopyIn, which
 * grows the store through EnsureCapacity and SetCapacity; block reads end in one memcpy bounded by
 * length. Growth replaces the store with a new array, so pointers taken earlier no longer show the
 * stream. Closing only clears flags, and ChangeBuffer or Reset opens the stream again.
 */
#include "client/serialization/io/FlexibleStream.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "client/serialization/shared/Exceptions.h"
#include "client/serialization/shared/Logger.h"
#include "platform/io/IOException.h"

namespace Kavo::Shared::IO {
namespace {

// Below this many bytes a plain loop beats the call into memcpy.
constexpr std::int32_t kBlockCopyThreshold = 9;

// The offset is checked first, so the subtraction in the count check cannot wrap. For an array of
// 10 and offset 8, a count of 2 passes and 3 raises; offset 10 passes with count 0 only.
void CheckSegment(std::size_t arrayLength, std::int32_t offset, std::int32_t count) {
    if (offset < 0 || static_cast<std::size_t>(offset) > arrayLength)
        throw ArgumentOutOfRangeException(FlexibleStream::kOffsetArg);
    if (count < 0 || static_cast<std::size_t>(count) > arrayLength - static_cast<std::size_t>(offset))
        throw ArgumentOutOfRangeException(FlexibleStream::kCountArg);
}

} // namespace

FlexibleStream::FlexibleStream() = default;

FlexibleStream::FlexibleStream(std::vector<std::uint8_t> buffer) : ownedBuffer(std::move(buffer)) {
    // The pointer has to come from ownedBuffer, as the parameter has been moved from by now.
    internalBuffer = ownedBuffer.data();
    length = capacity = static_cast<std::int32_t>(ownedBuffer.size());
}

FlexibleStream::FlexibleStream(std::vector<std::uint8_t>* buffer) {
    if (buffer == nullptr)
        throw ArgumentNullException(kInternalBufferArg, kBufferIsNull);
    internalBuffer = buffer->data();
    // Only the pointer and the size at this moment are kept, so elements the caller adds to the
    // vector later are not seen.
    length = capacity = static_cast<std::int32_t>(buffer->size());
}

FlexibleStream::FlexibleStream(std::span<std::uint8_t> array, std::int32_t offset, std::int32_t count) {
    ChangeBuffer(array, offset, count);
}

void FlexibleStream::ChangeBuffer(std::span<std::uint8_t> data, std::int32_t offset, std::int32_t count) {
    CheckSegment(data.size(), offset, count);
    View(data.data(), offset, count);
}

void FlexibleStream::ChangeBuffer(std::span<std::uint8_t> segment) {
    ChangeBuffer(segment, 0, static_cast<std::int32_t>(segment.size()));
}

void FlexibleStream::View(std::uint8_t* store, std::int32_t offset, std::int32_t count) {
    // The stream's own array goes unless the new store lies inside it.
    const std::uint8_t* own = ownedBuffer.data();
    // std::less orders pointers into unrelated arrays, which the built-in < does not guarantee.
    const std::less<const std::uint8_t*> before;
    if (before(store, own) || !before(store, own + ownedBuffer.size()))
        ownedBuffer = std::vector<std::uint8_t>();
    internalBuffer = store;
    // Offset 4 and count 6 give origin and position 4 and an end of 10: Position() is 0, Length()
    // is 6, and store[4] is the first byte read.
    origin = position = offset;
    // The segment's end bounds both the data and the store: reading or decompressing a segment never runs on into
    // the bytes after it.
    length = capacity = offset + count;
    isOpen = expandable = true;
}

void FlexibleStream::Reset() {
    origin = position = length = 0;
    isOpen = expandable = true;
}

// Logs and returns, so the caller goes on with its fields. Dispose leaves the store and the
// indices in place, and they still describe the data.
void FlexibleStream::ReportIfClosed() const {
    if (!isOpen)
        Util::Logger::E(kStreamIsClosed);
}

std::int64_t FlexibleStream::Length() const {
    ReportIfClosed();
    return length - origin;
}

std::int64_t FlexibleStream::Position() const {
    ReportIfClosed();
    return position - origin;
}

void FlexibleStream::SetPosition(std::int64_t value) {
    if (value < 0)
        throw ArgumentOutOfRangeException(kValueArg, kPositionNegative);
    // Subtracting origin from the limit keeps origin + value within 32 bits. A position past
    // length is accepted; reads there give nothing and a write fills the gap.
    if (value > static_cast<std::int64_t>(MemStreamMaxLength) - origin)
        throw ArgumentOutOfRangeException(kValueArg, kPositionTooLarge);
    position = origin + static_cast<std::int32_t>(value);
}

std::int32_t FlexibleStream::Capacity() const {
    ReportIfClosed();
    return capacity - origin;
}

void FlexibleStream::SetCapacity(std::int32_t value) {
    // Held against the data's end in the store, not only its length from origin, so the copy below always fits.
    if (value < length)
        throw ArgumentOutOfRangeException(kValueArg, kCapacityBelowLength);
    ReportIfClosed();
    if (!expandable && value != capacity) {
        Util::Logger::E(kNotExpandable);
        return;
    }
    if (value == capacity)
        return;
    // The new store is filled before ownedBuffer is replaced, because internalBuffer may point
    // into ownedBuffer. Bytes before origin are copied too, so origin, position and length stay
    // right without adjustment. A viewed caller's array is left as it was.
    std::vector<std::uint8_t> store;
    if (value > 0) {
        store.assign(static_cast<std::size_t>(value), 0);
        if (length > 0)
            std::memcpy(store.data(), internalBuffer, static_cast<std::size_t>(length));
    }
    ownedBuffer = std::move(store);
    internalBuffer = ownedBuffer.data();
    capacity = value;
}

// Grows to the largest of the request, 256 and twice the capacity: capacity 100 asked for 101
// gives 256, and 200 asked for 201 gives 400. True means growth was attempted, not that it
// happened, since SetCapacity only logs when the stream is not expandable; callers must compare
// capacity again.
bool FlexibleStream::EnsureCapacity(std::int32_t value) {
    if (value < 0)
        throw Platform::IOException(kCapacityTooLong);
    if (value <= capacity)
        return false;
    std::int64_t grown = std::max<std::int64_t>({value, 256, 2 * static_cast<std::int64_t>(capacity)});
    // Twice a store near the largest length would not fit; take just what is asked.
    if (2 * static_cast<std::int64_t>(capacity) > static_cast<std::int64_t>(maxLength) || grown > MemStreamMaxLength)
        grown = value;
    SetCapacity(static_cast<std::int32_t>(grown));
    return true;
}

std::int32_t FlexibleStream::Read(std::span<std::uint8_t> buffer) {
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(buffer.size(), MemStreamMaxLength));
    return Read(buffer.data(), 0, count);
}

std::int32_t FlexibleStream::Read(std::vector<std::uint8_t>* buffer, std::int32_t offset, std::int32_t count) {
    if (buffer == nullptr)
        throw ArgumentNullException(kBufferArg, kBufferIsNull);
    if (offset < 0)
        throw ArgumentOutOfRangeException(kOffsetArg, kOffsetNegative);
    if (count < 0)
        throw ArgumentOutOfRangeException(kCountArg, kCountNegative);
    // Compared in 64 bits after both signs are checked. With 10 bytes and offset 8, two remain, so
    // a count of 3 raises.
    if (static_cast<std::int64_t>(buffer->size()) - offset < count)
        throw ArgumentException(kInvalidBufferLength);
    return Read(buffer->data(), offset, count);
}

std::int32_t FlexibleStream::Read(std::uint8_t* buffer, std::int32_t offset, std::int32_t count) {
    ReportIfClosed();
    // Negative when position is past the end, which the test below turns into a read of 0 bytes,
    // as it does a count of 0 or less.
    const std::int32_t n = std::min(length - position, count);
    if (n < 1)
        return 0;
    std::memcpy(buffer + offset, internalBuffer + position, static_cast<std::size_t>(n));
    position += n;
    return n;
}

std::int32_t FlexibleStream::ReadByte() {
    ReportIfClosed();
    if (position >= length)
        return -1;
    return internalBuffer[position++];
}

void FlexibleStream::Write(std::span<const std::uint8_t> buffer) {
    if (buffer.size() > static_cast<std::size_t>(MemStreamMaxLength))
        throw Platform::IOException(kStreamTooLong);
    Write(buffer.data(), 0, static_cast<std::int32_t>(buffer.size()));
}

void FlexibleStream::Write(const std::vector<std::uint8_t>* buffer, std::int32_t offset, std::int32_t count) {
    if (buffer == nullptr)
        throw ArgumentNullException(kBufferArg, kNull);
    if (offset < 0)
        throw ArgumentOutOfRangeException(kOffsetArg, kCannotBeNegative);
    if (count < 0)
        throw ArgumentOutOfRangeException(kCountArg, kCannotBeNegative);
    if (static_cast<std::int64_t>(buffer->size()) - offset < count)
        throw ArgumentException(kInvalidLength);
    Write(buffer->data(), offset, count);
}

void FlexibleStream::Write(const std::uint8_t* buffer, std::int32_t offset, std::int32_t count) {
    if (count < 0)
        throw ArgumentOutOfRangeException(kCountArg, kCannotBeNegative);
    if (!isOpen)
        throw InvalidOperationException(kThisStreamIsClosed);
    CopyIn(buffer + offset, count);
}

void FlexibleStream::WriteByte(std::uint8_t value) {
    if (!isOpen)
        throw InvalidOperationException(kThisStreamIsClosed);
    CopyIn(&value, 1);
}

// Every write comes through here. The end is worked out in 64 bits so the limit check sees the
// true sum, and position and length change only once the store is known to hold it.
void FlexibleStream::CopyIn(const std::uint8_t* source, std::int32_t count) {
    const std::int64_t end64 = static_cast<std::int64_t>(position) + count;
    if (end64 > MemStreamMaxLength)
        throw Platform::IOException(kStreamTooLong);
    const auto end = static_cast<std::int32_t>(end64);
    if (end > length) {
        if (end > capacity) {
            EnsureCapacity(end);
            if (end > capacity) // a store that may not grow: nothing is written past it
                throw Platform::NotSupportedException(kNotExpandable);
        }
        // With length 4, position 10 and count 2, bytes 4 to 11 are cleared and the copy then
        // overwrites 10 and 11. Without this, bytes left from earlier use of the store would show
        // up as data.
        if (position > length) // the gap left by a seek past the end reads as zeros
            std::memset(internalBuffer + length, 0, static_cast<std::size_t>(end - length));
        length = end;
    }
    std::uint8_t* target = internalBuffer + position;
    if (count >= kBlockCopyThreshold) {
        std::memcpy(target, source, static_cast<std::size_t>(count));
    } else {
        for (std::int32_t i = 0; i < count; ++i)
            target[i] = source[i];
    }
    position = end;
}

// Each case works out an absolute 64-bit target, and position is assigned only after the checks
// pass, so a failed seek leaves it where it was. With origin 4 and position 10, moving by -6 from
// Current returns 0, and -7 raises.
std::int64_t FlexibleStream::Seek(std::int64_t offset, Platform::SeekOrigin loc) {
    ReportIfClosed();
    if (offset > MemStreamMaxLength)
        throw ArgumentOutOfRangeException(kOffsetArg, kSeekTooLarge);
    std::int64_t target;
    switch (loc) {
    case Platform::SeekOrigin::Begin:
        if (offset < 0)
            throw Platform::IOException(kSeekBeforeBegin);
        target = origin + offset;
        break;
    case Platform::SeekOrigin::Current:
        target = position + offset;
        if (target < origin)
            throw Platform::IOException(kSeekBeforeOrigin);
        break;
    case Platform::SeekOrigin::End:
        target = length + offset;
        if (target < origin)
            throw Platform::IOException(kSeekBeforeOrigin);
        break;
    default:
        throw ArgumentException(kInvalidSeekOrigin, kLocArg);
    }
    // The earlier check bounds the offset alone; adding origin, position or length can still pass
    // the limit.
    if (target > MemStreamMaxLength)
        throw ArgumentOutOfRangeException(kOffsetArg, kSeekTooLarge);
    position = static_cast<std::int32_t>(target);
    return position - origin;
}

void FlexibleStream::SetLength(std::int64_t value) {
    if (value < 0 || value > MemStreamMaxLength)
        throw ArgumentOutOfRangeException(kValueArg, kLengthOutOfRange);
    if (value > static_cast<std::int64_t>(MemStreamMaxLength) - origin)
        throw ArgumentOutOfRangeException(kValueArg, kLengthTooBig);
    const auto newLength = static_cast<std::int32_t>(origin + value);
    const bool grew = EnsureCapacity(newLength);
    if (newLength > capacity) // a closed stream's store may not grow: it is left as it is
        throw Platform::NotSupportedException(kNotExpandable);
    // A grown store arrives zeroed beyond the copied data, so only growth within the existing
    // capacity needs clearing, where bytes from a longer past length may remain.
    if (!grew && newLength > length)
        std::memset(internalBuffer + length, 0, static_cast<std::size_t>(newLength - length));
    length = newLength;
    if (position > newLength)
        position = newLength;
}

// The store is not released, so ToArray and the buffer getters still work after closing.
void FlexibleStream::Dispose(bool disposing) {
    if (disposing)
        isOpen = expandable = false;
}

std::vector<std::uint8_t> FlexibleStream::ToArray() const {
    if (length <= origin)
        return {};
    return std::vector<std::uint8_t>(internalBuffer + origin, internalBuffer + length);
}

std::span<std::uint8_t> FlexibleStream::GetBuffer() const {
    if (!exposable)
        throw Platform::UnauthorizedAccessException(kBufferNotExposable);
    // Starts at index 0 of the store and runs to capacity, so it can include bytes before origin
    // and past the data; TryGetBuffer gives the data alone.
    return {internalBuffer, static_cast<std::size_t>(capacity)};
}

bool FlexibleStream::TryGetBuffer(std::span<std::uint8_t>& buffer) const {
    if (!exposable) {
        buffer = {};
        return false;
    }
    buffer = {internalBuffer + origin, static_cast<std::size_t>(length - origin)};
    return true;
}

} // namespace Kavo::Shared::IO
