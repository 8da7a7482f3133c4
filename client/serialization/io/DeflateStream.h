// client/serialization/io/DeflateStream.h
//
// DeflateStream — a raw DEFLATE compressor or decompressor over a FlexibleStream, built to be reused: Reset empties
// the base stream and starts a fresh zlib state, so the compression manager keeps one per direction.
// - Compress mode: writes are deflated into the base stream; Finish ends the stream (the final block goes out).
// - Decompress mode: reads inflate what the base stream holds; GetDecompressedBytes inflates all of it into one
//   unmanaged block, refusing (Platform::IOException kInflatedTooLong, the block freed) to grow beyond
//   MaxInflatedLength() bytes, so a small hostile stream cannot take all memory.
// - zlib failures are Platform::IOException (see DeflateStreamNative.h); misuse raises the errors each member names.
// - The base stream is not owned and must outlive the deflate stream; unless leaveOpen, disposing the deflate
//   stream closes it.
// Threads: one thread at a time; MaxInflatedLength may be set from any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "client/serialization/io/CompressionMode.h"
#include "client/serialization/io/UnmanagedMemory.h"
#include "platform/io/Stream.h"

namespace Kavo::Shared::IO {

class DeflateStreamNative;
class FlexibleStream;

class DeflateStream : public Platform::Stream {
public:
    static constexpr std::int32_t kDefaultMaxInflatedLength = 256 * 1024 * 1024;
    // Error messages.
    static constexpr const char* kInflatedTooLong = "Inflated data exceeds the maximum length";
    static constexpr const char* kDisposed = "Cannot access a disposed DeflateStream.";
    static constexpr const char* kNotSupported = "Not supported by a DeflateStream.";
    static constexpr const char* kCannotRead = "Stream does not support reading.";
    static constexpr const char* kDestOrCountNegative = "Dest or count is negative.";
    static constexpr const char* kOffsetBeyondArray = "destination offset is beyond array size";
    static constexpr const char* kReadOverrun = "Reading would overrun buffer";
    static constexpr const char* kCannotWrite = "Stream does not support writing";
    static constexpr const char* kBufferTooSmall = "Buffer too small. count/offset wrong.";
    // Names of the arguments that errors blame.
    static constexpr const char* kModeArg = "mode";
    static constexpr const char* kCompressedStreamArg = "compressedStream";
    static constexpr const char* kArrayArg = "array";
    static constexpr const char* kOffsetArg = "offset";
    static constexpr const char* kCountArg = "count";

    // A mode other than Decompress or Compress raises ArgumentException("mode"); a null stream
    // ArgumentNullException("compressedStream"); zlib refusing to start NotImplementedException
    // (DeflateStreamNative::kInitFailed). `gzip` wraps the stream in gzip's header and trailer.
    DeflateStream(FlexibleStream* compressedStream, CompressionMode mode, bool leaveOpen = false, bool gzip = false);
    ~DeflateStream() override;
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    FlexibleStream* BaseStream() const { return baseStream; }
    bool CanRead() const override;
    bool CanWrite() const override;
    bool CanSeek() const override { return false; }
    // Not supported: each raises Platform::NotSupportedException.
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, Platform::SeekOrigin origin) override;
    void SetLength(std::int64_t value);

    // Inflates up to `count` bytes into array[offset...]; returns how many, 0 at the stream's end.
    std::int32_t Read(std::vector<std::uint8_t>* array, std::int32_t offset, std::int32_t count);
    std::int32_t Read(std::uint8_t* array, std::int32_t offset, std::int32_t count);
    std::int32_t Read(std::span<std::uint8_t> buffer) override;
    void Write(const std::vector<std::uint8_t>* array, std::int32_t offset, std::int32_t count);
    // Straight to zlib: nothing is checked but the zlib state.
    void Write(const std::uint8_t* array, std::int32_t offset, std::int32_t count);
    void Write(std::span<const std::uint8_t> buffer) override;
    void Flush() override;
    // Ends the compressed stream: its final block goes into the base stream.
    void Finish();
    // Compress mode, after Reset or construction with nothing written: the whole raw stream of `data`, ended, as
    // Write and Finish would put it into the base stream, but returned and in as few zlib calls as the output
    // allows (one for up to DeflateStreamNative::kWholeBufferSize bytes). The base stream is not written.
    std::vector<std::uint8_t> CompressWhole(std::span<const std::uint8_t> data);
    // Base stream back to position and length 0, and a fresh zlib state (raw DEFLATE).
    void Reset();
    // Inflates everything into a new unmanaged block and its length. `minLen` is the compressed size: the block
    // starts at 10 x minLen bytes and grows by that much as it fills.
    UnmanagedBlock GetDecompressedBytes(std::int32_t& length, std::int32_t minLen);
    void Close() override { Dispose(true); }
    void Dispose(bool disposing);

    // The most bytes GetDecompressedBytes hands out (default 256 MiB); a negative value raises
    // ArgumentOutOfRangeException("value").
    static std::int32_t MaxInflatedLength();
    static void SetMaxInflatedLength(std::int32_t value);

private:
    void CheckNotDisposed() const;
    // What both read forms check: disposal, a null array, the mode, negative offset or count.
    void CheckRead(const void* array, std::int32_t offset, std::int32_t count) const;

    FlexibleStream* baseStream;
    CompressionMode mode;
    bool leaveOpen;
    bool disposed = false;
    std::unique_ptr<DeflateStreamNative> native;
};

} // namespace Kavo::Shared::IO
