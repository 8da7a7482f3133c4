// client/serialization/mgr/CompressMgr.h
//
// CompressMgr — whole-buffer raw DEFLATE compression and inflation through pooled deflate streams (no zlib or gzip
// header, default level, window 2^15, memory level 8, default strategy). One compressor and one decompressor are
// made before first use; each call takes an idle one (or makes one), resets it and gives it back when it succeeds.
// A compressor or decompressor that failed is dropped, never reused. A compression is one zlib call for outputs up
// to DeflateStreamNative::kWholeBufferSize, with the same bytes as a stream written in pieces.
// - Corrupt, truncated or oversized input raises Platform::IOException (DeflateStreamNative.h, DeflateStream.h);
//   nothing is returned and no block is left behind.
// Threads: any thread; calls run in parallel. Each thread keeps the compressor and the decompressor of its last call
// for its next one, so a call takes no lock; a thread's first call takes them from the shared pools (a lock held
// for a pop), and they go back to the pools when the thread ends. The kept ones count as idle.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "client/serialization/io/ExtensibleBuffer.h"
#include "client/serialization/io/UnmanagedMemory.h"

namespace Kavo::Shared::Mgr {

class CompressMgr {
public:
    // The raw DEFLATE stream of the first `length` bytes of `data`, deflated straight from its unmanaged block.
    static std::vector<std::uint8_t> Compress(IO::ExtensibleBuffer<std::uint8_t>& data, std::int32_t length);
    static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data);
    // The inflated bytes of the raw DEFLATE stream `data` in a new unmanaged block, their count in outputLength.
    static IO::UnmanagedBlock Decompress(std::span<const std::uint8_t> data, std::int32_t& outputLength);
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data);

    // Idle compressors and decompressors in the pools, for inspection.
    static std::int32_t IdleCompressStreams();
    static std::int32_t IdleDecompressStreams();
};

} // namespace Kavo::Shared::Mgr
