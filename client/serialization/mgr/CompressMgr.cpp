#include "client/serialization/mgr/CompressMgr.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "client/serialization/io/DeflateStream.h"
#include "client/serialization/io/FlexibleStream.h"
#include "client/serialization/mgr/BufferPool.h"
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

enum Kind { kCompress, kDecompress, kKinds };

struct State {
    std::mutex lock;
    StreamStack pools[kKinds]; // idle streams no thread keeps, under lock
    // Streams a thread keeps between its calls (ThreadStreams), not in a call: idle too.
    std::atomic<std::int32_t> kept[kKinds] = {};
    // Bumped by a process reset: a thread's kept streams from before it are dropped on its next call.
    std::atomic<std::uint64_t> generation{0};

    State() { Prepare(); }

    void Prepare() {
        for (StreamStack& pool : pools)
            pool.Clear();
        for (auto& count : kept)
            count.store(0);
        generation.fetch_add(1);
        pools[kCompress].Push(std::make_unique<PooledStream>(
            std::make_unique<FlexibleStream>(BufferPool::RequestBuffer(kInitialStoreSize)), CompressionMode::Compress));
        pools[kDecompress].Push(std::make_unique<PooledStream>(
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
        std::lock_guard lock(state.lock);
        state.Prepare();
    });

// The compressor and decompressor one thread keeps between its calls, so that a call takes no lock and shares no
// cache line with other threads; the shared pools serve a thread's first call and take a thread's streams back
// when it ends.
struct ThreadStreams {
    std::unique_ptr<PooledStream> streams[kKinds];
    std::uint64_t generation = 0;

    ~ThreadStreams() {
        State& state = Shared();
        std::lock_guard lock(state.lock);
        if (generation != state.generation.load())
            return;
        for (int kind = 0; kind < kKinds; ++kind) {
            if (streams[kind]) {
                state.kept[kind].fetch_sub(1);
                state.pools[kind].Push(std::move(streams[kind]));
            }
        }
    }

    // Drops what was kept before a process reset.
    void Refresh(State& state) {
        const std::uint64_t now = state.generation.load(std::memory_order_acquire);
        if (generation == now)
            return;
        for (auto& stream : streams)
            stream.reset();
        generation = now;
    }
};

ThreadStreams& Mine() {
    thread_local ThreadStreams mine;
    return mine;
}

// An idle stream of `kind`, not reset: the calling thread's own, else one from the pool, else null.
std::unique_ptr<PooledStream> Take(Kind kind) {
    State& state = Shared();
    ThreadStreams& mine = Mine();
    mine.Refresh(state);
    if (mine.streams[kind]) {
        state.kept[kind].fetch_sub(1, std::memory_order_relaxed);
        return std::move(mine.streams[kind]);
    }
    std::lock_guard lock(state.lock);
    return state.pools[kind].Count() > 0 ? state.pools[kind].Pop() : nullptr;
}

// A stream whose call succeeded goes back to the calling thread (to the pool when the thread already keeps one).
void GiveBack(Kind kind, std::unique_ptr<PooledStream> stream) {
    State& state = Shared();
    ThreadStreams& mine = Mine();
    mine.Refresh(state);
    if (!mine.streams[kind]) {
        mine.streams[kind] = std::move(stream);
        state.kept[kind].fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard lock(state.lock);
    state.pools[kind].Push(std::move(stream));
}

// The whole raw stream of `data` through a reset compressor.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data) {
    std::unique_ptr<PooledStream> pooled = Take(kCompress);
    if (pooled)
        pooled->stream->Reset();
    else
        pooled = std::make_unique<PooledStream>(std::make_unique<FlexibleStream>(), CompressionMode::Compress);
    // On failure `pooled` is dropped here with its zlib state.
    std::vector<std::uint8_t> compressed = pooled->stream->CompressWhole(data);
    GiveBack(kCompress, std::move(pooled));
    return compressed;
}

std::int32_t IdleStreams(Kind kind) {
    State& state = Shared();
    std::lock_guard lock(state.lock);
    return state.pools[kind].Count() + state.kept[kind].load();
}

} // namespace

std::vector<std::uint8_t> CompressMgr::Compress(IO::ExtensibleBuffer<std::uint8_t>& data, std::int32_t length) {
    // Straight from the unmanaged block, as one input.
    return Deflate(std::span<const std::uint8_t>(data.Data(), static_cast<std::size_t>(std::max(length, 0))));
}

std::vector<std::uint8_t> CompressMgr::Compress(std::span<const std::uint8_t> data) {
    return Deflate(data);
}

IO::UnmanagedBlock CompressMgr::Decompress(std::span<const std::uint8_t> data, std::int32_t& outputLength) {
    outputLength = 0;
    // A decompressor only ever reads its memory stream, so the caller's bytes are viewed in place, never written.
    const std::span<std::uint8_t> input(const_cast<std::uint8_t*>(data.data()), data.size());
    std::unique_ptr<PooledStream> pooled = Take(kDecompress);
    if (pooled) {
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
    GiveBack(kDecompress, std::move(pooled));
    return block;
}

std::vector<std::uint8_t> CompressMgr::Decompress(std::span<const std::uint8_t> data) {
    std::int32_t length = 0;
    IO::UnmanagedBlock block = Decompress(data, length);
    return std::vector<std::uint8_t>(block.get(), block.get() + length);
}

std::int32_t CompressMgr::IdleCompressStreams() {
    return IdleStreams(kCompress);
}

std::int32_t CompressMgr::IdleDecompressStreams() {
    return IdleStreams(kDecompress);
}

} // namespace Kavo::Shared::Mgr
