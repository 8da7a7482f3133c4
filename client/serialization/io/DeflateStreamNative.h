// client/serialization/io/DeflateStreamNative.h
//
// DeflateStreamNative — the zlib state under a DeflateStream. zlib is called directly: raw DEFLATE (window bits -15)
// by default, the gzip wrapper (31) on request; compression at the default level, memory level 8, default strategy.
// Compression writes its output into the FlexibleStream through a 4096-byte work buffer; decompression inflates the
// FlexibleStream's unread bytes in place, with no copy and no 4096-byte feed, and moves its position past them.
// Every zlib failure is raised as Platform::IOException "<text> <where>" (ErrorText, then "ReadInternal",
// "WriteInternal" or "Flush"); an error raised by the base stream while zlib waited on it is rethrown unchanged.
// A read that runs out of compressed input before the stream's end is a failure (-5, no progress possible), so a
// truncated stream never passes for a short one.
// Threads: one thread at a time.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/serialization/io/CompressionMode.h"

namespace Kavo::Shared::IO {

class FlexibleStream;

class DeflateStreamNative {
public:
    // The work buffer of compression: the most bytes one write into the base stream carries.
    static constexpr std::int32_t BufferSize = 4096;
    // The most output DeflateWhole takes from zlib in one call; kept by the state between streams.
    static constexpr std::size_t kWholeBufferSize = 256 * 1024;
    // Where a failure happened, as its message ends.
    static constexpr const char* kReadInternal = "ReadInternal";
    static constexpr const char* kWriteInternal = "WriteInternal";
    static constexpr const char* kFlush = "Flush";
    // The texts of the native results.
    static constexpr const char* kInternalError = "Internal error";
    static constexpr const char* kCorruptedData = "Corrupted data";
    static constexpr const char* kNotEnoughMemory = "Not enough memory";
    static constexpr const char* kNoProgress = "Internal error (no progress possible)";
    static constexpr const char* kInvalidVersion = "Invalid version";
    static constexpr const char* kUnknownError = "Unknown error";
    static constexpr const char* kInvalidArguments = "Invalid argument(s)";
    static constexpr const char* kIOError = "IO error";
    // What DeflateStream raises when zlib refuses to start a state.
    static constexpr const char* kInitFailed =
        "Failed to initialize zlib. You probably have an old zlib installed. Version 1.2.0.4 or later is required.";

    // A state over `compressedStream` (which must outlive it), or null when zlib cannot start one.
    static std::unique_ptr<DeflateStreamNative> Create(FlexibleStream* compressedStream, CompressionMode mode,
                                                       bool gzip);
    ~DeflateStreamNative();
    DeflateStreamNative(const DeflateStreamNative&) = delete;
    DeflateStreamNative& operator=(const DeflateStreamNative&) = delete;

    // Inflates up to `length` bytes into `buffer`; returns how many, 0 after the stream's end.
    std::int32_t ReadZStream(std::uint8_t* buffer, std::int32_t length);
    // Deflates `length` bytes of `buffer` into the base stream.
    void WriteZStream(const std::uint8_t* buffer, std::int32_t length);
    // Writes out everything deflated so far, ending on a byte boundary.
    void Flush();
    // Ends the state; in compression this writes the final block into the base stream.
    void DisposeZStream();
    // Compression on a state nothing was written to yet: deflates all of `data` and ends the stream, returning its
    // bytes instead of writing them into the base stream; the same bytes as WriteZStream and DisposeZStream give,
    // in one zlib call whenever the output fits the state's whole-stream buffer (kWholeBufferSize). The state is
    // then ended as by DisposeZStream. Failures are raised as by WriteZStream.
    std::vector<std::uint8_t> DeflateWhole(std::span<const std::uint8_t> data);
    // A fresh state in place of the current one, over the same base stream (the last cleanly ended one, reset, when
    // its kind matches: the same output as a new one).
    void ResetZStream(CompressionMode mode, bool gzip);
    // Frees the state without writing anything more.
    void Dispose();
    // Whether a zlib state is there (Create and ResetZStream make one unless zlib refuses).
    bool HasState() const;

    // The text of a native result: "Corrupted data" for -3 and so on; "Unknown error" for unknown codes.
    static const char* ErrorText(int result);

private:
    struct ZState;
    explicit DeflateStreamNative(FlexibleStream* compressedStream);
    // The base stream's bytes from its position to its end.
    std::span<const std::uint8_t> UnreadInput() const;
    // The feeder of compression: zlib's output into the base stream.
    std::int32_t UnmanagedWrite(const std::uint8_t* buffer, std::int32_t length);
    int Drain(int flush);
    void CheckResult(int result, const char* where);

    FlexibleStream* baseStream;
    std::unique_ptr<ZState> zStream;
    std::unique_ptr<ZState> spent; // ended cleanly by DisposeZStream; reset and reused by ResetZStream
    bool disposed = false;
    std::exception_ptr lastError; // raised by the base stream inside the feeder, rethrown by CheckResult
};

} // namespace Kavo::Shared::IO
