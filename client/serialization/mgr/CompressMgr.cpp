#include "client/serialization/mgr/CompressMgr.h"

#include <memory>
#include <mutex>
#include <utility>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/mgr/BufferPool.h"
#include "client/serialization/mgr/ExtensibleBufferExtensions.h"
#include "client/serialization/shared/UncheckedStack.h"
#include "platform/process/ProcessReset.h"

namespace Kavo::Shared::Mgr {
namespace {

using IO::CompressionMode;
using IO::DeflateStream;
using IO::FlexibleStream;

constexpr std::int32_t kInitialStoreSize = 10240;

// A deflate stream with the memory stream under it; the memory stream goes last.
struct PooledStream {
    std::unique_ptr<FlexibleStream> memory;
    std::unique_ptr<DeflateStream> stream;

    PooledStream(std::unique_ptr<FlexibleStream> over, CompressionMode mode)
        : memory(std::move(over)), stream(std::make_unique<DeflateStream>(memory.get(), mode, true)) {}
};

using StreamStack = UncheckedStack<std::unique_ptr<PooledStream>>;

struct State {
    std::recursive_mutex CompressedLock;
    std::recursive_mutex DecompressedLock;
    StreamStack CompressStreams;   // under CompressedLock
    StreamStack DecompressStreams; // under DecompressedLock

    State() { Prepare(); }

    void Prepare() {
        CompressStreams.Clear();
        DecompressStreams.Clear();
        CompressStreams.Push(std::make_unique<PooledStream>(
            std::make_unique<FlexibleStream>(BufferPool::RequestBuffer(kInitialStoreSize)), CompressionMode::Compress));
        DecompressStreams.Push(std::make_unique<PooledStream>(
            std::make_unique<FlexibleStream>(BufferPool::RequestBuffer(kInitialStoreSize)),
            CompressionMode::Decompress));
    }
};

State& Shared() {
    static State state;
    return state;
}

[[maybe_unused]] const bool kResetRegistered =
    Platform::ProcessReset::Register(Platform::ProcessReset::Layer::ClientSerialization, "CompressMgr", [] {
        State& state = Shared();
        std::scoped_lock lock(state.CompressedLock, state.DecompressedLock);
        state.Prepare();
    });

// Runs `write` into a reset compressor under the compression lock; returns the finished stream's bytes.
template <class Write> std::vector<std::uint8_t> Deflate(Write write) {
    State& state = Shared();
    std::lock_guard lock(state.CompressedLock);
    std::unique_ptr<PooledStream> pooled;
    if (state.CompressStreams.Count() > 0) {
        pooled = state.CompressStreams.Pop();
        pooled->stream->Reset();
    } else {
        pooled = std::make_unique<PooledStream>(std::make_unique<FlexibleStream>(), CompressionMode::Compress);
    }
    write(*pooled->stream);
    pooled->stream->Finish();
    std::vector<std::uint8_t> compressed = pooled->memory->ToArray();
    state.CompressStreams.Push(std::move(pooled));
    return compressed;
}

} // namespace

std::vector<std::uint8_t> CompressMgr::Compress(IO::ExtensibleBuffer<std::uint8_t>& data, std::int32_t length) {
    return Deflate([&](DeflateStream& stream) { IO::WriteToStream(data, stream, length); });
}

std::vector<std::uint8_t> CompressMgr::Compress(std::span<const std::uint8_t> data) {
    return Deflate([&](DeflateStream& stream) { stream.Write(data); });
}

IO::UnmanagedBlock CompressMgr::Decompress(std::span<const std::uint8_t> data, std::int32_t& outputLength) {
    outputLength = 0;
    // A decompressor only ever reads its memory stream, so the caller's bytes are viewed in place, never written.
    const std::span<std::uint8_t> input(const_cast<std::uint8_t*>(data.data()), data.size());
    State& state = Shared();
    std::lock_guard lock(state.DecompressedLock);
    std::unique_ptr<PooledStream> pooled;
    if (state.DecompressStreams.Count() > 0) {
        pooled = state.DecompressStreams.Pop();
        pooled->stream->Reset();
        pooled->memory->ChangeBuffer(input);
    } else {
        pooled = std::make_unique<PooledStream>(
            std::make_unique<FlexibleStream>(input, 0, static_cast<std::int32_t>(input.size())),
            CompressionMode::Decompress);
    }
    // On failure `pooled` is dropped here with its zlib state: a failed decompressor is never reused.
    IO::UnmanagedBlock block =
        pooled->stream->GetDecompressedBytes(outputLength, static_cast<std::int32_t>(input.size()));
    pooled->memory->ChangeBuffer({}); // the idle stream keeps no view of the caller's bytes
    state.DecompressStreams.Push(std::move(pooled));
    return block;
}

std::vector<std::uint8_t> CompressMgr::Decompress(std::span<const std::uint8_t> data) {
    std::int32_t length = 0;
    IO::UnmanagedBlock block = Decompress(data, length);
    return std::vector<std::uint8_t>(block.get(), block.get() + length);
}

std::int32_t CompressMgr::IdleCompressStreams() {
    State& state = Shared();
    std::lock_guard lock(state.CompressedLock);
    return state.CompressStreams.Count();
}

std::int32_t CompressMgr::IdleDecompressStreams() {
    State& state = Shared();
    std::lock_guard lock(state.DecompressedLock);
    return state.DecompressStreams.Count();
}

} // namespace Kavo::Shared::Mgr
