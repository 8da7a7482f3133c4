/*
 * Checks arguments and state for a reusable DEFLATE stream and leaves the zlib work to
 * DeflateStreamNative, which reads from or writes to the same base stream. A compressor takes
 * writes, then Finish, and needs Reset before the next stream; CompressWhole replaces the writes
 * and Finish together. A decompressor is read until a read gives 0, which GetDecompressedBytes
 * does in a loop under a process-wide size limit.
 */
#include "client/serialization/io/DeflateStream.h"

#include <algorithm>
#include <atomic>
#include <limits>

#include "client/serialization/io/DeflateStreamNative.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/shared/Exceptions.h"
#include "platform/io/IOException.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Shared::IO {
namespace {

std::atomic<std::int32_t> g_maxInflatedLength{DeflateStream::kDefaultMaxInflatedLength};

// The constant exists for its initializer, which registers the callback that puts the limit back
// to its default.
[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "DeflateStream",
                                     [] { g_maxInflatedLength.store(DeflateStream::kDefaultMaxInflatedLength); });

// Caps a 64-bit size at the largest count the 32-bit calls can take.
std::int32_t Clamp(std::int64_t value) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

DeflateStream::DeflateStream(FlexibleStream* compressedStream, CompressionMode mode, bool leaveOpen, bool gzip)
    : baseStream(compressedStream), mode(mode), leaveOpen(leaveOpen) {
    // An enum can hold any cast integer, and the native layer would treat whatever is not Compress
    // as decompression.
    if (mode != CompressionMode::Decompress && mode != CompressionMode::Compress)
        throw ArgumentException(ArgumentException::DefaultMessage, kModeArg);
    if (compressedStream == nullptr)
        throw ArgumentNullException(kCompressedStreamArg);
    native = DeflateStreamNative::Create(compressedStream, mode, gzip);
    if (!native)
        throw NotImplementedException(DeflateStreamNative::kInitFailed);
}

DeflateStream::~DeflateStream() {
    Dispose(true);
}

bool DeflateStream::CanRead() const {
    // Testing disposed first keeps a disposed stream from touching the base stream, which may be
    // gone by then.
    return !disposed && mode == CompressionMode::Decompress && baseStream->CanRead();
}

bool DeflateStream::CanWrite() const {
    return !disposed && mode == CompressionMode::Compress && baseStream->CanWrite();
}

std::int64_t DeflateStream::Length() const {
    throw Platform::NotSupportedException(kNotSupported);
}
std::int64_t DeflateStream::Position() const {
    throw Platform::NotSupportedException(kNotSupported);
}
void DeflateStream::SetPosition(std::int64_t) {
    throw Platform::NotSupportedException(kNotSupported);
}
std::int64_t DeflateStream::Seek(std::int64_t, Platform::SeekOrigin) {
    throw Platform::NotSupportedException(kNotSupported);
}
void DeflateStream::SetLength(std::int64_t) {
    throw Platform::NotSupportedException(kNotSupported);
}

void DeflateStream::CheckNotDisposed() const {
    if (disposed)
        throw Platform::ObjectDisposedException(kDisposed);
}

void DeflateStream::CheckRead(const void* array, std::int32_t offset, std::int32_t count) const {
    CheckNotDisposed();
    if (array == nullptr)
        throw ArgumentNullException(kArrayArg);
    if (!CanRead())
        throw InvalidOperationException(kCannotRead);
    // Must come before the vector overload casts these to size_t, where a negative number would
    // turn huge.
    if (offset < 0 || count < 0)
        throw ArgumentException(kDestOrCountNegative);
}

std::int32_t DeflateStream::Read(std::vector<std::uint8_t>* array, std::int32_t offset, std::int32_t count) {
    CheckRead(array, offset, count);
    if (static_cast<std::size_t>(offset) > array->size())
        throw ArgumentException(kOffsetBeyondArray);
    // Added as size_t, so the sum cannot overflow 32 bits. With 10 bytes, offset 8 and count 3
    // give 11 and are refused; offset 10 with count 0 passes.
    if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > array->size())
        throw ArgumentException(kReadOverrun);
    return native->ReadZStream(array->data() + offset, count);
}

std::int32_t DeflateStream::Read(std::uint8_t* array, std::int32_t offset, std::int32_t count) {
    CheckRead(array, offset, count);
    // No array size is known here, so the caller must guarantee count writable bytes from the
    // offset.
    return native->ReadZStream(array + offset, count);
}

std::int32_t DeflateStream::Read(std::span<std::uint8_t> buffer) {
    // A span longer than the 32-bit maximum is filled only in part; the returned count tells how
    // far.
    return Read(buffer.data(), 0, Clamp(static_cast<std::int64_t>(buffer.size())));
}

void DeflateStream::Write(const std::vector<std::uint8_t>* array, std::int32_t offset, std::int32_t count) {
    CheckNotDisposed();
    if (array == nullptr)
        throw ArgumentNullException(kArrayArg);
    if (offset < 0)
        throw ArgumentOutOfRangeException(kOffsetArg);
    if (count < 0)
        throw ArgumentOutOfRangeException(kCountArg);
    if (!CanWrite())
        throw Platform::NotSupportedException(kCannotWrite);
    if (array->size() < static_cast<std::size_t>(offset) + static_cast<std::size_t>(count))
        throw ArgumentException(kBufferTooSmall);
    native->WriteZStream(array->data() + offset, count);
}

void DeflateStream::Write(const std::uint8_t* array, std::int32_t offset, std::int32_t count) {
    native->WriteZStream(array + offset, count);
}

void DeflateStream::Write(std::span<const std::uint8_t> buffer) {
    CheckNotDisposed();
    if (!CanWrite())
        throw Platform::NotSupportedException(kCannotWrite);
    // zlib's count is 32-bit here, so a longer span goes out in several pieces of one continuous
    // stream. An empty span writes nothing.
    for (std::size_t done = 0; done < buffer.size();) {
        const std::int32_t chunk = Clamp(static_cast<std::int64_t>(buffer.size() - done));
        native->WriteZStream(buffer.data() + done, chunk);
        done += static_cast<std::size_t>(chunk);
    }
}

void DeflateStream::Flush() {
    CheckNotDisposed();
    // There is no pending output when decompressing, so the call does nothing then.
    if (mode == CompressionMode::Compress)
        native->Flush();
}

void DeflateStream::Finish() {
    // The native state is gone afterwards: a further write fails until Reset, while a second
    // Finish does nothing.
    native->DisposeZStream();
}

std::vector<std::uint8_t> DeflateStream::CompressWhole(std::span<const std::uint8_t> data) {
    CheckNotDisposed();
    if (!CanWrite())
        throw Platform::NotSupportedException(kCannotWrite);
    // This also ends the native state, so Reset must come before the next stream.
    return native->DeflateWhole(data);
}

void DeflateStream::Reset() {
    // The base stream is emptied first, so the new state does not meet bytes of the previous
    // stream.
    baseStream->SetPosition(0);
    baseStream->SetLength(0);
    native->ResetZStream(mode, false);
    // ResetZStream reports a refused start only by leaving no state.
    if (!native->HasState())
        throw NotImplementedException(DeflateStreamNative::kInitFailed);
}

UnmanagedBlock DeflateStream::GetDecompressedBytes(std::int32_t& length, std::int32_t minLen) {
    length = 0;
    const std::int64_t chunk = 10 * static_cast<std::int64_t>(std::max(minLen, 0));
    // Growth starts once the block is half full. With minLen 100 the block has 1000 bytes and the
    // threshold is 500; after 1000 bytes are read, the threshold becomes 1500 and the block 2500.
    std::int64_t threshold = 5 * static_cast<std::int64_t>(std::max(minLen, 0));
    // The block never holds more than one byte past the allowed maximum: that byte tells that it was passed.
    const std::int32_t maximum = MaxInflatedLength();
    const std::int64_t limit = static_cast<std::int64_t>(maximum) + 1;
    std::int64_t blockSize = std::min(chunk, limit);
    UnmanagedBlock block(static_cast<std::uint8_t*>(Allocate(static_cast<std::size_t>(blockSize))));
    std::int64_t total = 0;
    while (true) {
        // Room stays above zero while the block can still grow or is one byte past the maximum, so
        // a read of 0 means the stream's end and not a full block.
        const std::int64_t room = std::min(chunk, blockSize - total);
        const std::int32_t read = Read(block.get(), static_cast<std::int32_t>(total), static_cast<std::int32_t>(room));
        if (read == 0)
            break;
        total += read;
        if (total > maximum)
            throw Platform::IOException(kInflatedTooLong); // `block` is freed on the way out
        if (total < threshold)
            continue;
        threshold += chunk;
        const std::int64_t grown = std::min(threshold + chunk, limit);
        if (grown > blockSize) {
            // A failed reallocation leaves the old block with `block`, which frees it.
            void* moved = Reallocate(block.get(), static_cast<std::size_t>(grown));
            // The old pointer is no longer valid after a successful reallocation, so it is let go
            // before reset could free it again.
            static_cast<void>(block.release());
            block.reset(static_cast<std::uint8_t*>(moved));
            blockSize = grown;
        }
    }
    length = static_cast<std::int32_t>(total);
    return block;
}

void DeflateStream::Dispose(bool) {
    if (disposed)
        return;
    // Frees zlib's state without writing the final block, so a compressor must call Finish first
    // or its output stays incomplete.
    native->Dispose();
    if (!leaveOpen)
        baseStream->Close();
    disposed = true;
}

std::int32_t DeflateStream::MaxInflatedLength() {
    // Relaxed order is enough because the limit guards no other data; a decompression already
    // running keeps the value it read at its start.
    return g_maxInflatedLength.load(std::memory_order_relaxed);
}

void DeflateStream::SetMaxInflatedLength(std::int32_t value) {
    if (value < 0)
        throw ArgumentOutOfRangeException("value");
    g_maxInflatedLength.store(value, std::memory_order_relaxed);
}

} // namespace Kavo::Shared::IO
